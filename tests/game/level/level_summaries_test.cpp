/*
 * Drives the level summary cache and the travel check that relies on it, with level files served
 * from memory. A test puts JSON into the fixture's file map, asks for a level by name and looks at
 * the entry that comes back. The text must be in the map before a name is first asked for, since
 * that first answer is kept for later calls.
 */
#include "game/level/level_summaries.h"

#include "tests/game/level/level_test_support.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

namespace {

using vessarine::travel_block_reason;

struct level_summaries_test : ::testing::Test {
    // Declared before the cache, so the memory source is installed before the cache is built and
    // removed after it is gone.
    vessarine::test::memory_files files;
    std::string folder = "assets/levels";
    vessarine::level_summaries cache{folder};
    std::vector<std::string> closed;
};

TEST_F(level_summaries_test, a_summary_is_read_once_and_kept)
{
    files["assets/levels/crypt.json"] = R"({"min_level": 12, "factions": ["smorcs"]})";
    const vessarine::level_summary& first = cache.get("crypt");
    EXPECT_TRUE(first.loaded);
    EXPECT_EQ(first.min_level, 12);
    EXPECT_FALSE(first.admits_side("humans"));
    EXPECT_TRUE(first.admits_side("smorcs"));
    files["assets/levels/crypt.json"] = R"({"min_level": 30})";
    EXPECT_EQ(&cache.get("crypt"), &first);
    EXPECT_EQ(cache.get("crypt").min_level, 12) << "a file that changes later is not read again";
    EXPECT_FALSE(cache.get("nowhere").loaded);
    EXPECT_EQ(cache.summaries.size(), 2u) << "a missing file is cached as not loaded";
}

TEST_F(level_summaries_test, a_name_that_is_no_level_name_never_becomes_a_path)
{
    files["assets/secret.json"] = R"({"min_level": 50})";
    zorl::test::console_capture console;
    EXPECT_FALSE(cache.get("../secret").loaded);
    EXPECT_FALSE(cache.get("a\x1b[31mb").loaded);
    const std::string said = console.text();
    // A refused name and a missing file both give an entry that is not loaded; only this message
    // tells them apart.
    EXPECT_NE(said.find("no level is called,../secret"), std::string::npos) << said;
    EXPECT_EQ(said.find("a\x1b[31mb"), std::string::npos) << "control characters are dropped";
}

TEST_F(level_summaries_test, travel_is_blocked_for_closed_levels_and_low_heroes_only_when_vevoze)
{
    files["assets/levels/crypt.json"] = R"({"min_level": 12})";
    files["assets/levels/town.json"] = R"({})";
    closed = {"town"};
    struct row {
        bool vevoze;
        int hero_level;
        const char* name;
        const char* reason;
    };
    // The town sets no minimum, so a hero of level 40 can only be stopped by the closed list. For
    // the crypt 9 is below 12 and 12 is enough.
    const row rows[] = {
        {false, 1, "crypt", ""},
        {false, 1, "town", ""},
        {true, 40, "town", "closed"},
        {true, 9, "crypt", "level 12"},
        {true, 12, "crypt", ""},
        {true, 1, "missing", ""},
        {true, 1, "", ""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(travel_block_reason(r.vevoze, closed, r.hero_level, cache, r.name), r.reason)
            << r.name << " vevoze " << r.vevoze << " level " << r.hero_level;
    }
}

} // namespace
