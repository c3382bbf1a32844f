// What entering a level derives from the level alone: the far plane and the world
// map's marks with their labels and kinds.
#include "game/data/catalogue.h"
#include "game/level/enter_level.h"

#include <gtest/gtest.h>

namespace {

TEST(enter_level_rules, far_plane_from_fog_and_horizon_wall)
{
    struct row {
        bool fog;
        float fog_far;
        bool wall;
        float size;
        float far_plane;
    };
    const row rows[] = {
        {true, 700, false, 180, 750},   // fog far + 50
        {true, 4100, false, 180, 4000}, // never past 4000
        {false, 700, true, 600, 690},   // 1.15 x the terrain with a wall
        {false, 0, false, 5000, 500},   // a large terrain without a wall changes nothing
        {true, 300, false, 180, 500},   // near fog never brings it under 500
        {true, 900, true, 600, 950},    // the larger of fog and wall
        {false, 0, true, 4000, 4000},
    };
    for (const row& r : rows) {
        vessarine::level l;
        l.fog.enabled = r.fog;
        l.fog.far = r.fog_far;
        l.horizon_wall.present = r.wall;
        l.terrain.size = r.size;
        EXPECT_FLOAT_EQ(vessarine::level_far_plane(l), r.far_plane) << r.fog_far << " " << r.size;
    }
}

TEST(enter_level_rules, marks_in_order_with_labels_levels_and_kinds)
{
    vessarine::catalogue_entry bee;
    bee.name = "bee";
    bee.display_name = "Giant bee";
    bee.level = 4;
    vessarine::catalogue_entry dummy;
    dummy.name = "dummy";
    dummy.display_name = "";
    dummy.level = 0;
    vessarine::catalogue() = {bee, dummy};

    vessarine::level l;
    l.monster_slots.resize(6);
    l.monster_slots[0].kind = "bee";
    l.monster_slots[0].name = "Rats";
    l.monster_slots[0].level = 3;
    l.monster_slots[1].kind = "bee"; // the kind's name and level
    l.monster_slots[1].boss = true;
    l.monster_slots[2].kind = "bee";
    l.monster_slots[2].boss = true;
    l.monster_slots[2].hover_height = 2;
    l.monster_slots[3].kind = "dummy";        // no display name, level 0: the kind, no suffix
    l.monster_slots[4].kind = "unknown_kind"; // not in the catalogue
    l.monster_slots[5].kind = "bee";
    l.monster_slots[5].boss = true;
    l.monster_slots[5].hover_height = -1;
    l.monster_slots[5].position = {1, 2, 3};
    l.npcs.resize(1);
    l.npcs[0].position = {4, 0, 4};
    l.portals.resize(2);
    l.portals[0].label = "To the town";
    l.portals[0].target_level = "town";
    l.portals[1].target_level = "dorazid";

    const std::vector<vessarine::world_map_mark> expected{
        {{0, 0, 0}, 0, "Rats  (level 3)"},
        {{0, 0, 0}, 1, "Giant bee  (level 4)"},
        {{0, 0, 0}, 2, "Giant bee  (level 4)"},
        {{0, 0, 0}, 0, "dummy"},
        {{0, 0, 0}, 0, "unknown_kind"},
        {{1, 2, 3}, 1, "Giant bee  (level 4)"},
        {{4, 0, 4}, 3, ""},
        {{0, 0, 0}, 4, "To the town"},
        {{0, 0, 0}, 4, "dorazid"},
    };
    EXPECT_EQ(vessarine::level_map_marks(l), expected);
    vessarine::catalogue().clear();
}

TEST(enter_level_rules, the_title_is_the_display_name_else_the_name)
{
    vessarine::level l;
    l.name = "moor";
    EXPECT_EQ(vessarine::level_title(l), "moor");
    l.display_name = "The Moor";
    EXPECT_EQ(vessarine::level_title(l), "The Moor");
}

} // namespace
