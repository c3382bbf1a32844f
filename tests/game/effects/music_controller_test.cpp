// The music controller against a recording audio player: which region's track plays,
// the fade at a region's edge, the calm factor near enemies, and the fade-out where
// no region holds the player.
#include "game/effects/music_controller.h"

#include "tests/support/recording_audio.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using glm::vec3;
using vessarine::level;
using vessarine::music_controller;

constexpr float no_enemy = 1e9f;

level::music_region region(const std::string& track, vec3 at, float radius, float volume = 1.0f)
{
    level::music_region r;
    r.id = track;
    r.track = track;
    r.position = at;
    r.radius = radius;
    r.fade_seconds = 2.0f;
    r.volume = volume;
    return r;
}

struct music_test : ::testing::Test {
    void enter(std::vector<level::music_region> regions)
    {
        level l;
        l.music = std::move(regions);
        music.set_regions(l, "assets");
    }
    // One frame at the point, with no enemy near and the setting at 1.
    float frame_at(vec3 at)
    {
        music.update(audio, at, no_enemy, 1.0f, 0.016f);
        return audio.music_volumes.empty() ? -1.0f : audio.music_volumes.back();
    }

    zorl::test::recording_audio audio;
    music_controller music;
};

TEST_F(music_test, the_smallest_holding_region_plays_and_fades_only_where_none_takes_over)
{
    enter({region("music/wide.ogg", vec3(0.0f), 0.0f), region("music/outer.ogg", vec3(0.0f), 40.0f),
           region("music/inner.ogg", vec3(5.0f, 0.0f, 0.0f), 10.0f)});
    struct row {
        vec3 at;
        const char* track;
        float volume;
    };
    const row rows[] = {
        {{5.0f, 30.0f, 9.9f}, "assets/music/inner.ogg", 0.3f}, // the height is ignored; no edge fade
        {{0.0f, 0.0f, 39.0f}, "assets/music/outer.ogg", 0.3f}, // the level-wide region takes over
        {{100.0f, 0.0f, 0.0f}, "assets/music/wide.ogg", 0.3f},
    };
    for (const row& r : rows) {
        EXPECT_FLOAT_EQ(frame_at(r.at), r.volume) << r.track;
        EXPECT_EQ(music.current_track(), r.track);
        EXPECT_EQ(audio.music.back().name, r.track);
        EXPECT_FLOAT_EQ(audio.music.back().fade, 2.0f);
    }
    const std::size_t requests = audio.music.size();
    frame_at(vec3(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(audio.music.size(), requests) << "the same track is not asked for again";
}

TEST_F(music_test, a_lone_circle_fades_over_its_outer_quarter_then_stops)
{
    enter({region("music/camp.ogg", vec3(10.0f, 0.0f, 10.0f), 40.0f)});
    struct row {
        float distance;
        float volume;
    };
    const row rows[] = {{0.0f, 0.3f}, {30.0f, 0.3f}, {35.0f, 0.15f}, {40.0f, 0.0f}};
    for (const row& r : rows)
        EXPECT_NEAR(frame_at(vec3(10.0f + r.distance, 0.0f, 10.0f)), r.volume, 1e-6f) << r.distance;
    EXPECT_EQ(audio.music.size(), 1u);

    const std::size_t volumes = audio.music_volumes.size();
    frame_at(vec3(10.0f + 40.5f, 0.0f, 10.0f));
    frame_at(vec3(10.0f + 41.0f, 0.0f, 10.0f));
    ASSERT_EQ(audio.music.size(), 2u) << "one stop, not one a frame";
    EXPECT_EQ(audio.music[1].name, "");
    EXPECT_FLOAT_EQ(audio.music[1].fade, 3.0f);
    EXPECT_EQ(audio.music_volumes.size(), volumes) << "no volume is set without a region";
    EXPECT_EQ(music.current_track(), "");
}

TEST_F(music_test, the_music_dips_fast_near_an_enemy_and_recovers_slowly)
{
    enter({region("music/wide.ogg", vec3(0.0f), 0.0f)});
    music.update(audio, vec3(0.0f), 21.0f, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(music.calm_factor(), 0.75f);
    music.update(audio, vec3(0.0f), no_enemy, 1.0f, 10.0f);
    ASSERT_FLOAT_EQ(music.calm_factor(), 1.0f);

    // An enemy at 5 m: 1.6 a second down to 0.5, reached after 0.3125 s.
    music.update(audio, vec3(0.0f), 5.0f, 1.0f, 0.3f);
    EXPECT_GT(music.calm_factor(), 0.5f);
    music.update(audio, vec3(0.0f), 5.0f, 1.0f, 0.0125f);
    EXPECT_FLOAT_EQ(music.calm_factor(), 0.5f);
    EXPECT_FLOAT_EQ(audio.music_volumes.back(), 0.15f);

    // Gone: 0.35 a second back up, about 1.43 s.
    music.update(audio, vec3(0.0f), no_enemy, 1.0f, 1.42f);
    EXPECT_LT(music.calm_factor(), 1.0f);
    music.update(audio, vec3(0.0f), no_enemy, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(music.calm_factor(), 1.0f);

    music.update(audio, vec3(0.0f), no_enemy, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(audio.music_volumes.back(), 0.15f) << "the setting scales it";
}

TEST_F(music_test, the_front_screen_music_and_its_return)
{
    // The front screen plays the title music and the controller forgets its track;
    // entering a level without music fades the title music out, once.
    music.forget_track();
    enter({});
    frame_at(vec3(0.0f));
    frame_at(vec3(0.0f));
    ASSERT_EQ(audio.music.size(), 1u);
    EXPECT_EQ(audio.music[0].name, "");
    EXPECT_FLOAT_EQ(audio.music[0].fade, 3.0f);

    // Back to the front screen and into a level with music: its track is asked for again.
    enter({region("music/wide.ogg", vec3(0.0f), 0.0f)});
    frame_at(vec3(0.0f));
    music.forget_track();
    frame_at(vec3(0.0f));
    ASSERT_EQ(audio.music.size(), 3u);
    EXPECT_EQ(audio.music[1].name, "assets/music/wide.ogg");
    EXPECT_EQ(audio.music[2].name, "assets/music/wide.ogg");

    // A track that is no safe path inside the assets takes no part.
    enter({region("../../etc/tune.ogg", vec3(0.0f), 0.0f), region("", vec3(0.0f), 5.0f)});
    EXPECT_EQ(music.find_region(vec3(0.0f)), nullptr);
}

} // namespace
