/*
 * Checks the built-in monster tables, one giving health, size and level by name and the other a
 * model scale. Sample rows are compared value by value, and then the two tables are checked
 * against each other. The last test pins down that look-ups are exact and that each call returns
 * the same table.
 */
#include "game/data/monster_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(monster_kinds, tables_hold_the_built_in_rows)
{
    const auto& kinds = vessarine::monster_kinds();
    const auto& scales = vessarine::monster_model_scales();
    EXPECT_EQ(kinds.size(), 42u);
    EXPECT_EQ(scales.size(), 37u);

    struct row {
        const char* name;
        float max_health, size;
        int level;
        float scale; // 0: not in the scale table
    };
    const row rows[] = {
        {"plagueratling", 70, 0.9f, 1, 1.8f},
        {"goblinscavenger", 75, 1, 2, 1.75f},
        {"treant", 170, 7, 13, 0},
        {"kezarun", 200, 4, 20, 0},
        {"arizegos", 400, 4, 40, 0},
        {"kamuryen", 300, 4, 38, 0},
        {"anzuvar", 300, 4, 38, 0},
        {"ashforgedwarf", 315, 1.2f, 30, 1},
        {"glacierbornjotun", 390, 4, 39, 6},
        {"lakeshellcrawler", 245, 1.3f, 22, 2.8f},
    };
    for (const row& r : rows) {
        const auto kind = kinds.find(r.name);
        // Stops the test on a missing name, since the lines below dereference the iterator.
        ASSERT_NE(kind, kinds.end()) << r.name;
        EXPECT_EQ(kind->second.max_health, r.max_health) << r.name;
        EXPECT_EQ(kind->second.size, r.size) << r.name;
        EXPECT_EQ(kind->second.level, r.level) << r.name;
        const auto scale = scales.find(r.name);
        // Zero marks a row that must be absent from the scale table, not one stored with a scale
        // of 0.
        if (r.scale == 0) {
            EXPECT_EQ(scale, scales.end()) << r.name << " is drawn at its size";
        } else {
            ASSERT_NE(scale, scales.end()) << r.name;
            EXPECT_EQ(scale->second, r.scale) << r.name;
        }
    }
    // Only this direction is required. With 42 kinds and 37 scales, five kinds have no scale, and
    // they are the five zero rows above.
    for (const auto& [name, scale] : scales)
        EXPECT_EQ(kinds.count(name), 1u) << name << " has a scale but no kind";
}

TEST(monster_kinds, names_are_exact)
{
    const auto& kinds = vessarine::monster_kinds();
    EXPECT_EQ(kinds.count("zombie"), 1u);
    EXPECT_EQ(kinds.count("zombies"), 0u) << "the zombie models' folder is not a kind";
    EXPECT_EQ(kinds.count("Zombie"), 0u);
    // Compares addresses, so an equal copy would not pass.
    EXPECT_EQ(&kinds, &vessarine::monster_kinds()) << "one table for the process";
}

} // namespace
