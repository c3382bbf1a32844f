// The fight sounds through the engine's real mixer on SDL's disk driver: what reaches
// the mix is read back and measured (the pan of a blow at the right, the quarter
// volume of one 24.5 m ahead, a land sound that waits for its delay, a cast loop that
// ends with its cast).
#include "engine/platform/audio.h"
#include "game/effects/fight_sounds.h"
#include "tests/support/disk_mix.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zorl::test::constant_wav;
using zorl::test::disk_mix;

constexpr int rate = disk_mix::rate;
constexpr float chunk_seconds = disk_mix::chunk_seconds;
constexpr int level = 8000;

class fight_sounds_disk : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("assets/sounds/sounds.json", R"({"sounds": {
            "blow.release": {"files": ["tone.wav"], "gap": 0},
            "blow.land": {"files": ["tone.wav"], "gap": 0},
            "hum.cast": {"files": ["loop.wav"], "loop": true}
        }})");
        dir.write("assets/sounds/tone.wav", constant_wav(rate / 5, level)); // 0.2 s
        dir.write("assets/sounds/loop.wav", constant_wav(441, level));      // 10 ms, looped
    }

    void wait_chunks(std::size_t n) const { ASSERT_TRUE(mix.wait_chunks(n)) << "the disk driver stopped writing"; }

    zorl::test::temp_dir dir;
    disk_mix mix{(dir / "mix.raw").string()};
};

TEST_F(fight_sounds_disk, a_blow_is_panned_and_dimmed_in_the_mix)
{
    zorl::audio player;
    ASSERT_TRUE(player.ready());
    vessarine::fight_sounds sounds(player, (dir / "assets").string());
    sounds.set_listener(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f));

    // 4 m to the right: full volume, the left side at a quarter (pan 0.75).
    ASSERT_NE(sounds.play_cue("blow.release", sounds.catalogue().at("blow.release"), glm::vec3(4.0f, 0.0f, 0.0f)), 0u);
    wait_chunks(8);
    const std::size_t after_first = mix.bytes();
    // 24.5 m ahead: a quarter of the volume on both sides.
    sounds.play_named("blow.land", glm::vec3(0.0f, 0.0f, 24.5f));
    wait_chunks(8);

    const auto first = mix.frames(0);
    EXPECT_GE(disk_mix::count_near(first, level * 63 / 255, level), 2048u) << "right-hand blow";
    const auto second = mix.frames(after_first);
    EXPECT_GE(disk_mix::count_near(second, level * 32 / 128, level * 32 / 128), 2048u) << "a quarter at 24.5 m";
}

TEST_F(fight_sounds_disk, a_land_sound_waits_for_its_delay_and_a_cast_loop_ends_with_its_cast)
{
    zorl::audio player;
    ASSERT_TRUE(player.ready());
    vessarine::fight_sounds sounds(player, (dir / "assets").string());
    sounds.set_listener(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f));

    sounds.play_land("blow", glm::vec3(0.0f), 0.3f);
    std::size_t before_due = 0;
    while (!sounds.waiting().empty()) {
        wait_chunks(1);
        before_due = mix.bytes();
        sounds.update(chunk_seconds);
    }
    wait_chunks(6);
    const auto early = mix.frames(0, before_due);
    EXPECT_FALSE(early.empty());
    EXPECT_TRUE(disk_mix::silent(early)) << "nothing before the delay ran out";
    EXPECT_GE(disk_mix::count_near(mix.frames(before_due), level, level), 2048u) << "the land sound after it";

    // The loop plays while the cast lasts and fades out when its time is up.
    wait_chunks(12); // the 0.2 s land sound is over
    sounds.start_cast(5, "hum", glm::vec3(0.0f), 0.2f);
    const std::size_t cast_start = mix.bytes();
    while (!sounds.casting().empty()) {
        wait_chunks(1);
        sounds.update(chunk_seconds);
    }
    wait_chunks(8);
    const auto cast = mix.frames(cast_start);
    EXPECT_GE(disk_mix::count_near(cast, level, level), 2048u) << "the cast loop sounded";
    const std::vector<zorl::test::mix_frame> tail(cast.end() - 2048, cast.end());
    EXPECT_TRUE(disk_mix::silent(tail)) << "and ended after its fade";
}

} // namespace
