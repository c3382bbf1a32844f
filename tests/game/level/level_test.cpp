/*
 * Exercises the level record as a plain value and the questions it answers about itself: who may
 * enter, where a side arrives, whether a point is under water, which id is free. Levels are built
 * in code, with no file read. Answers come from the lists as they stand, so tests change a list
 * and ask again. Spawn lookups return pointers into the level's own list, which stop being valid
 * when that list is cleared or reallocated.
 */
#include "game/level/level.h"

#include "engine/console.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vessarine::level;

TEST(level_record, a_new_level_holds_the_defaults)
{
    const level l;
    EXPECT_EQ(l.name, "untitled");
    EXPECT_EQ(l.min_level, 1);
    ASSERT_EQ(l.spawns.size(), 1u);
    EXPECT_EQ(l.spawns[0].id, "start");
    EXPECT_EQ(l.spawns[0].position, glm::vec3(0.0f));
    EXPECT_EQ(l.spawns[0].facing, 180.0f);
    EXPECT_EQ(l.spawns[0].faction, "");
    EXPECT_EQ(l.terrain.noise.seed, 1337);
    EXPECT_EQ(l.terrain.resolution, 96);
    EXPECT_TRUE(l.props.empty() && l.monster_slots.empty() && l.npcs.empty() && l.statues.empty() && l.water.empty() &&
                l.blockers.empty() && l.lights.empty() && l.portals.empty() && l.music.empty() && l.fog_banks.empty() &&
                l.factions.empty() && l.load_problems.empty());
}

TEST(level_record, a_copy_is_equal_and_independent)
{
    level source;
    source.props.resize(3);
    source.monster_slots.resize(2);
    source.monster_slots[0].drops.push_back({"@rare", 0.5f, 1, 2, 0});
    source.monster_slots[1].drops.push_back({"sword", 1.0f, 1, 1, 3});
    source.terrain.heightmap = {1, 2, 3, 4};
    level copy = source;
    EXPECT_EQ(copy, source);
    // Each change goes one step deeper: a list, a string in a nested list, a height sample. A copy
    // that shared any of this storage would alter the source checked below.
    copy.props.pop_back();
    copy.monster_slots[0].drops[0].item = "@epic";
    copy.terrain.heightmap[0] = 9;
    EXPECT_EQ(source.props.size(), 3u);
    EXPECT_EQ(source.monster_slots[0].drops[0].item, "@rare");
    EXPECT_EQ(source.terrain.heightmap[0], 1.0f);
}

TEST(level_queries, sides_are_admitted_by_exact_name)
{
    level open;
    // An empty faction list admits everyone, even a side with no name.
    for (const char* side : {"humans", "smorcs", "monsters", ""})
        EXPECT_TRUE(open.admits_side(side)) << side;
    level humans_only;
    humans_only.factions = {"humans"};
    EXPECT_TRUE(humans_only.admits_side("humans"));
    EXPECT_FALSE(humans_only.admits_side("smorcs"));
    EXPECT_FALSE(humans_only.admits_side("Humans"));
}

TEST(level_queries, a_side_finds_its_own_spawn_then_a_neutral_one)
{
    level l;
    // The neutral spawn, with its empty faction, is neither first nor last, so "monsters" getting
    // "b" cannot come from simply taking an end of the list.
    l.spawns = {{"a", {}, 0, "smorcs"}, {"b", {}, 0, ""}, {"c", {}, 0, "humans"}};
    EXPECT_EQ(l.find_spawn("humans")->id, "c");
    EXPECT_EQ(l.find_spawn("smorcs")->id, "a");
    EXPECT_EQ(l.find_spawn("monsters")->id, "b");
    EXPECT_EQ(l.find_spawn_by_id("b"), &l.spawns[1]);
    EXPECT_EQ(l.find_spawn_by_id("B"), nullptr);
    // With no spawns there is nothing to fall back to, so callers must expect null.
    l.spawns.clear();
    EXPECT_EQ(l.find_spawn("humans"), nullptr);
    EXPECT_EQ(l.find_spawn_by_id("a"), nullptr);
}

TEST(level_queries, without_a_fitting_spawn_the_first_one_serves_with_a_red_line)
{
    level l;
    l.name = "arena";
    l.spawns = {{"s1", {}, 0, "smorcs"}, {"s2", {}, 0, "smorcs"}};
    struct row {
        std::string side;
        std::string said;
    };
    // Neither spawn is neutral, so an empty side finds no match either; the message calls it
    // "nobody".
    for (const row& r : {row{"humans", "humans"}, row{"", "nobody"}}) {
        zorl::test::console_capture console;
        EXPECT_EQ(l.find_spawn(r.side), &l.spawns[0]);
        EXPECT_EQ(console.text(),
                  zorl::console_format(zorl::console_colour::red,
                                       {"level:", "arena", "has no spawn for", r.said, "-- falling back to", "s1"}));
    }
}

TEST(level_queries, water_contains_points_below_its_surface)
{
    level::water_area circle;
    // The surface is at y = 2 and the arguments run x, z, height. The point at x = 13 is exactly
    // the radius of 3 from the centre, and height 1.5 gives a depth of 2 - 1.5 = 0.5.
    circle.position = {10, 2, 0};
    circle.radius = 3;
    float depth = -1;
    EXPECT_TRUE(circle.contains(13, 0, 1.5f, &depth)) << "on the rim, inclusive";
    EXPECT_FLOAT_EQ(depth, 0.5f);
    EXPECT_FALSE(circle.contains(10, 0, 2, &depth)) << "at the surface";
    EXPECT_FALSE(circle.contains(13.1f, 0, 1, nullptr));
    EXPECT_TRUE(circle.contains(10, 0, 1, nullptr)) << "no depth asked for";

    level::water_area box;
    box.shape = vessarine::area_shape::rectangle;
    // Sizes are full lengths, so the limits are 4 and 1 from the centre. Turned by 90 degrees, 3.9
    // along z is inside 4 while 3.9 along x is beyond 1.
    box.size = {8, 2};
    box.facing = 90; // the long side now runs along z
    EXPECT_TRUE(box.contains(0, 3.9f, -1, nullptr));
    EXPECT_FALSE(box.contains(3.9f, 0, -1, nullptr));
    box.facing = 0;
    EXPECT_TRUE(box.contains(4, 1, -1, nullptr)) << "both limits inclusive";
    EXPECT_FALSE(box.contains(0, 1.01f, -1, nullptr));
}

TEST(level_queries, unique_ids_take_the_first_free_number_across_every_list)
{
    level l;
    l.spawns.clear();
    EXPECT_EQ(l.make_unique_id("prop"), "prop_1");
    l.props.resize(2);
    l.props[0].id = "prop_1";
    // Leaves a gap at 2, which is filled before any number past 3. Once a blocker takes "prop_2",
    // the next free number is 4.
    l.props[1].id = "prop_3";
    EXPECT_EQ(l.make_unique_id("prop"), "prop_2");
    l.blockers.push_back({"prop_2", {}, glm::vec3(1.0f), 0});
    EXPECT_EQ(l.make_unique_id("prop"), "prop_4") << "ids of other kinds of things count too";
}

} // namespace
