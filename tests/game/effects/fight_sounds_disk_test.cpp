// The fight sounds through the engine's real mixer on SDL's disk driver: what reaches
// the mix is read back and measured (the pan of a blow at the right, the quarter
// volume of one 24.5 m ahead, a land sound that waits for its delay, a cast loop that
// ends with its cast).
#include "engine/platform/audio.h"
#include "game/effects/fight_sounds.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr std::size_t chunk_bytes = 2048 * 4; // the mixer's buffer of 16-bit stereo frames
constexpr float chunk_seconds = 2048.0f / rate;
constexpr int level = 8000;

// 16-bit stereo PCM at one constant level: plateaus in the mix that are easy to read.
std::string constant_wav(int frames)
{
    auto put = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += char((v >> (8 * i)) & 255);
    };
    const auto data_size = std::uint32_t(frames) * 4;
    std::string wav = "RIFF";
    put(wav, 36 + data_size, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, 2, 2);
    put(wav, rate, 4);
    put(wav, rate * 4, 4);
    put(wav, 4, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, data_size, 4);
    for (int i = 0; i < frames * 2; ++i)
        put(wav, std::uint16_t(level), 2);
    return wav;
}

struct frame {
    std::int16_t left, right;
};

class fight_sounds_disk : public ::testing::Test {
protected:
    void SetUp() override
    {
        mix_file = (dir / "mix.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mix_file.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");
        dir.write("assets/sounds/sounds.json", R"({"sounds": {
            "blow.release": {"files": ["tone.wav"], "gap": 0},
            "blow.land": {"files": ["tone.wav"], "gap": 0},
            "hum.cast": {"files": ["loop.wav"], "loop": true}
        }})");
        dir.write("assets/sounds/tone.wav", constant_wav(rate / 5)); // 0.2 s
        dir.write("assets/sounds/loop.wav", constant_wav(441));      // 10 ms, looped
    }

    std::size_t mixed_bytes() const
    {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(mix_file, ignored);
        return ignored ? 0 : std::size_t(size);
    }
    // Waits (with a generous limit) until the mixer has written n more buffers.
    void wait_chunks(std::size_t n) const
    {
        const std::size_t goal = mixed_bytes() + n * chunk_bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mixed_bytes() < goal && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(mixed_bytes(), goal) << "the disk driver stopped writing";
    }
    // The mixed frames from the byte offset on.
    std::vector<frame> mixed(std::size_t from_byte = 0) const
    {
        std::ifstream in(mix_file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        from_byte = std::min(from_byte - from_byte % 4, bytes.size());
        std::vector<frame> frames((bytes.size() - from_byte) / 4);
        std::memcpy(frames.data(), bytes.data() + from_byte, frames.size() * 4);
        return frames;
    }
    static std::size_t count_near(const std::vector<frame>& frames, int left, int right)
    {
        std::size_t n = 0;
        for (const frame& f : frames)
            n += std::abs(f.left - left) <= 40 && std::abs(f.right - right) <= 40;
        return n;
    }
    static bool silent(const std::vector<frame>& frames)
    {
        for (const frame& f : frames)
            if (f.left != 0 || f.right != 0)
                return false;
        return true;
    }

    zorl::test::temp_dir dir;
    std::string mix_file;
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
    const std::size_t after_first = mixed_bytes();
    // 24.5 m ahead: a quarter of the volume on both sides.
    sounds.play_named("blow.land", glm::vec3(0.0f, 0.0f, 24.5f));
    wait_chunks(8);

    const auto first = mixed(0);
    EXPECT_GE(count_near(first, level * 63 / 255, level), 2048u) << "right-hand blow";
    const auto second = mixed(after_first);
    EXPECT_GE(count_near(second, level * 32 / 128, level * 32 / 128), 2048u) << "a quarter at 24.5 m";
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
        before_due = mixed_bytes();
        sounds.update(chunk_seconds);
    }
    wait_chunks(6);
    const auto all = mixed(0);
    const std::vector<frame> early(all.begin(), all.begin() + std::ptrdiff_t(std::min(before_due / 4, all.size())));
    EXPECT_FALSE(early.empty());
    EXPECT_TRUE(silent(early)) << "nothing before the delay ran out";
    EXPECT_GE(count_near(mixed(before_due), level, level), 2048u) << "the land sound after it";

    // The loop plays while the cast lasts and fades out when its time is up.
    wait_chunks(12); // the 0.2 s land sound is over
    sounds.start_cast(5, "hum", glm::vec3(0.0f), 0.2f);
    const std::size_t cast_start = mixed_bytes();
    while (!sounds.casting().empty()) {
        wait_chunks(1);
        sounds.update(chunk_seconds);
    }
    wait_chunks(8);
    const auto cast = mixed(cast_start);
    EXPECT_GE(count_near(cast, level, level), 2048u) << "the cast loop sounded";
    const std::vector<frame> tail(cast.end() - 2048, cast.end());
    EXPECT_TRUE(silent(tail)) << "and ended after its fade";
}

} // namespace
