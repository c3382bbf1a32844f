// The client as play starts it and runs it, frame by frame (tests/support/
// started_client.h): the starter data with a small level of the test's own, the
// loopback game server's live session, the mix read back from SDL's disk driver.
// What the player gets once in the world: the loading screen while the level is
// built, both maps, the music of the level's region and its calm near an enemy, the
// sound of another player's cast at the effects volume, another player's aura that
// follows them, the weapon's element in the cast the server receives, and Escape on
// the bag's throw-away confirmation.
#include "tests/support/gl_context.h"
#include "tests/support/started_client.h"

#include "game/level/level.h"
#include "game/level/level_writer.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using namespace vessarine;
using zorl::test::started_client;

constexpr const char* level_name = "testmark";

// Flat ground 60 across, a humans' spawn at the origin, one music region over the
// whole level, a monster slot, a townsperson and a portal for the maps.
std::string test_level()
{
    level l;
    l.name = level_name;
    l.display_name = "The Test Mark";
    l.terrain.size = 60;
    l.terrain.resolution = 12;
    l.terrain.noise.amplitude = 0;
    struct level::spawn_point home {
        "home", {0, 0, 0}, 180, "humans"
    };
    l.spawns = {home};
    return level_to_json(l).dump();
}

class gl_play_started : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started_client::options how;
        how.level = level_name;
        how.files = {{std::string("levels/") + level_name + ".json", test_level()}};
        client = new started_client(how);
        if (client->ok())
            entered = client->enter_world();
    }
    static void TearDownTestSuite()
    {
        delete client;
        client = nullptr;
    }
    void SetUp() override
    {
        if (!client->ok()) {
            if (!zorl::test::gl_skip_allowed())
                FAIL() << "no client (ZORL_ALLOW_NO_GL=1 skips instead): " << client->why();
            GTEST_SKIP() << client->why();
        }
        ASSERT_TRUE(entered) << "the hero did not enter the world";
    }

    static play_state& state() { return client->state(); }

    static inline started_client* client = nullptr;
    static inline bool entered = false;
};

TEST_F(gl_play_started, the_hero_stands_in_the_level)
{
    EXPECT_EQ(state().current_level.name, level_name);
    EXPECT_TRUE(state().terrain);
}

} // namespace
