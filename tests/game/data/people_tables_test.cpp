/*
 * Compares four small sources of game data with expectations written out by hand: the villager
 * model rows, the starting gear and default weapon of a class, the npc role rows and the
 * names_differ comparison. Each test holds its expected values in local arrays or literals, so a
 * changed order, spelling or row count in a table shows up as a failure here.
 */
#include "game/data/names_differ.h"
#include "game/data/npc_roles.h"
#include "game/data/starting_gear.h"
#include "game/data/villagers.h"

#include <gtest/gtest.h>

namespace {

TEST(villagers, table_and_exact_lookup)
{
    const auto& rows = vessarine::villager_models();
    // An ASSERT, because the loop below indexes rows 0 to 3 and a shorter table would be read past
    // its end.
    ASSERT_EQ(rows.size(), 4u);
    const char* names[] = {"villager_wizard", "villager_cleric", "villager_rogue", "villager_warrior"};
    const char* shown[] = {"Wizard", "Cleric", "Rogue", "Warrior"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].display_name, shown[i]);
        // The path comes from the display name, not the id: row 0 must give
        // "characters/Wizard.gltf".
        EXPECT_EQ(rows[i].model_path, std::string("characters/") + shown[i] + ".gltf");
        EXPECT_EQ(rows[i].scale, 0.62f);
        EXPECT_EQ(rows[i].idle_clip, "Idle");
    }
    // Compares addresses, so the lookup has to return a pointer to the table's own row. The three
    // misses after it differ by case, by a trailing space and by being empty.
    EXPECT_EQ(vessarine::find_villager_model("villager_rogue"), &rows[2]);
    EXPECT_EQ(vessarine::find_villager_model("Villager_Rogue"), nullptr);
    EXPECT_EQ(vessarine::find_villager_model("villager_rogue "), nullptr);
    EXPECT_EQ(vessarine::find_villager_model(""), nullptr);
}

TEST(starting_gear, each_class_and_unknown_names)
{
    using line = vessarine::starting_gear_item;
    // One name with the weapon and the gear lines expected for it, in order. An empty weapon with
    // no lines stands for a name that gets nothing.
    struct gear_case {
        const char* class_name;
        const char* weapon;
        std::vector<line> lines;
    };
    const gear_case cases[] = {
        {"magician",
         "staff_oak",
         {{"staff_oak", 1, true},
          {"ring_silver", 1, true},
          {"ring_silver", 1, true},
          {"pendant_scholar", 1, true},
          {"silks_1", 1, false}}},
        {"priest",
         "tome_novice",
         {{"tome_novice", 1, true},
          {"ring_silver", 1, true},
          {"ring_silver", 1, true},
          {"pendant_scholar", 1, true},
          {"vestments_1", 1, false}}},
        {"warrior",
         "sword_iron",
         {{"sword_iron", 1, true},
          {"shield_round", 1, true},
          {"ring_iron", 1, true},
          {"ring_iron", 1, true},
          {"chain_iron", 1, true},
          {"plate_1", 1, false}}},
        {"rogue",
         "dagger_iron",
         {{"dagger_iron", 1, true},
          {"dagger_iron", 1, true},
          {"bow_wooden", 1, false},
          {"arrow", 500, false},
          {"ring_braided", 1, true},
          {"ring_braided", 1, true},
          {"cord_hunter", 1, true},
          {"leather_1", 1, false}}},
        {"Warrior", "", {}},
        {"", "", {}},
        {"monsters", "", {}},
    };
    for (const gear_case& c : cases) {
        EXPECT_EQ(vessarine::default_weapon(c.class_name), c.weapon) << c.class_name;
        const auto got = vessarine::starting_gear(c.class_name);
        // The sizes must agree before both lists are indexed together. A pair of rings is two
        // lines of count 1, while the arrows are one line of count 500.
        ASSERT_EQ(got.size(), c.lines.size()) << c.class_name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].item, c.lines[i].item) << c.class_name << " line " << i;
            EXPECT_EQ(got[i].count, c.lines[i].count) << c.class_name << " line " << i;
            EXPECT_EQ(got[i].flag, c.lines[i].flag) << c.class_name << " line " << i;
        }
    }
}

TEST(npc_roles, table_in_order)
{
    const auto& roles = vessarine::npc_roles();
    const char* ids[] = {"",       "market", "merchant", "outfitter", "upgrade",
                         "respec", "guild",  "bulletin", "quest",     "appearance"};
    // Row 0 is the role with the empty id, so the description checks below use the same numbering:
    // 3 is "outfitter" and 8 is "quest".
    ASSERT_EQ(roles.size(), std::size(ids));
    for (std::size_t i = 0; i < roles.size(); ++i)
        EXPECT_EQ(roles[i].id, ids[i]);
    EXPECT_EQ(roles[0].description, "none -- just stands there");
    EXPECT_EQ(roles[3].description, "outfitter -- sells common and rare gear for every class, dear");
    EXPECT_EQ(roles[8].description, "quest giver -- gives the quest they are given, from quests.json");
}

TEST(names_differ, empty_first_name_never_matches)
{
    // Two equal but empty names still count as different, so the function cannot be swapped for a
    // plain inequality.
    EXPECT_TRUE(vessarine::names_differ("", ""));
    EXPECT_TRUE(vessarine::names_differ("", "a"));
    EXPECT_FALSE(vessarine::names_differ("a", "a"));
    EXPECT_TRUE(vessarine::names_differ("a", "ab"));
    EXPECT_TRUE(vessarine::names_differ("a", "A"));
}

} // namespace
