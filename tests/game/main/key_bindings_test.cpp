/*
 * Checks the key-binding functions by their results: the default table, the reserved keys,
 * rebinding and the key labels. A player's choices sit in a saved_bindings map from action id to
 * key, which rebind_key edits in place. bound_keys lays that map over the default table to give a
 * map from action number to key, and action_of_key and key_for look things up in it. handled_as
 * chains these calls, so a test can follow one press from the saved choices to the key it acts as.
 */
#include "game/main/key_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vessarine::saved_bindings;

// What the key listener does with a press: the action's default key when the
// pressed key is bound, nothing when it is a default key moved away, else itself.
std::optional<int> handled_as(const saved_bindings& saved, int pressed)
{
    // Bound keys are asked before the defaults, because a default key may have been taken over:
    // with slot_1 on 50, a press of 50 finds action 0 and gives 49, not slot_2's own key.
    const auto bindings = vessarine::bound_keys(saved);
    if (const auto action = vessarine::action_of_key(bindings, pressed))
        return vessarine::default_key(*action);
    // Reached only when no action holds the key, so a match is a default whose action has moved.
    // With slot_1 on 81, a press of 49 stops here; returned as itself it would still act as slot
    // 1.
    for (const auto& row : vessarine::key_bindings()) {
        if (row.key == pressed)
            return std::nullopt;
    }
    return pressed;
}

TEST(key_bindings, the_built_in_table)
{
    struct row {
        int action;
        const char* id;
        const char* label;
        int key;
    };
    // An action's number is also its row in the table. The ids are what saved choices are stored
    // under, so changing one turns a player's entry into an unknown id and puts the action back on
    // its default.
    const row expected[] = {
        {0, "slot_1", "Bar slot 1", 49},
        {1, "slot_2", "Bar slot 2", 50},
        {2, "slot_3", "Bar slot 3", 51},
        {3, "slot_4", "Bar slot 4", 52},
        {4, "slot_5", "Bar slot 5", 53},
        {5, "slot_6", "Bar slot 6", 54},
        {6, "slot_7", "Bar slot 7", 55},
        {7, "slot_8", "Bar slot 8", 56},
        {8, "page_1", "Bar page 1", 290},
        {9, "page_2", "Bar page 2", 291},
        {10, "page_3", "Bar page 3", 292},
        {11, "page_4", "Bar page 4", 293},
        {12, "target", "Target the enemy ahead", 258},
        {13, "interact", "Talk / open a chest", 69},
        {14, "rest", "Sit down / get up", 67},
        {15, "autorun", "Run on", 88},
    };
    const auto& table = vessarine::key_bindings();
    // Stops the test on a mismatch, since the loop runs to the table's size and would read past
    // the end of expected.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].action, expected[i].action) << i;
        EXPECT_EQ(table[i].id, expected[i].id) << i;
        EXPECT_EQ(table[i].label, expected[i].label) << i;
        EXPECT_EQ(table[i].key, expected[i].key) << i;
        EXPECT_FALSE(vessarine::is_reserved_key(table[i].key)) << i;
        EXPECT_EQ(vessarine::default_key(expected[i].action), expected[i].key) << i;
    }
    // One past the last action and one before the first both give -1, which is itself a reserved
    // key and so can't be mistaken for a usable one.
    EXPECT_EQ(vessarine::default_key(16), -1);
    EXPECT_EQ(vessarine::default_key(-1), -1);

    const auto defaults = vessarine::bound_keys({});
    ASSERT_EQ(defaults.size(), 16u);
    for (const auto& r : expected)
        EXPECT_EQ(defaults.at(r.action), r.key);
}

TEST(key_bindings, reserved_keys)
{
    const int reserved[] = {-1, 65, 66, 68, 71, 72, 75, 77, 83, 87, 256, 257, 298, 335, 340, 344};
    // The sweep catches keys reserved by mistake as well as missing ones. It starts at -2, which
    // is not reserved although -1 is.
    for (int key = -2; key < 400; ++key) {
        const bool listed = std::find(std::begin(reserved), std::end(reserved), key) != std::end(reserved);
        EXPECT_EQ(vessarine::is_reserved_key(key), listed) << key;
    }
}

TEST(key_bindings, rebinding_moves_and_swaps)
{
    struct row {
        const char* what;
        saved_bindings before;
        int action, key;
        saved_bindings after;
    };
    const row rows[] = {
        {"to a free key", {}, 0, 81, {{"slot_1", 81}}},
        {"onto another action's key swaps", {}, 0, 50, {{"slot_1", 50}, {"slot_2", 49}}},
        {"onto its own key swaps nothing", {}, 12, 258, {{"target", 258}}},
        {"a swap hands over the current key, not the default",
         {{"slot_1", 81}},
         1,
         81,
         {{"slot_1", 50}, {"slot_2", 81}}},
        {"unknown ids stay", {{"old_action", 49}}, 15, 90, {{"autorun", 90}, {"old_action", 49}}},
    };
    for (const auto& r : rows) {
        saved_bindings saved = r.before;
        EXPECT_TRUE(vessarine::rebind_key(saved, r.action, r.key)) << r.what;
        EXPECT_EQ(saved, r.after) << r.what;
    }

    // The reserved keys without -1. The map starts with an entry, so a refusal that cleared or
    // altered it would show.
    for (int key : {87, 65, 83, 68, 66, 71, 72, 75, 77, 256, 257, 298, 335, 340, 344}) {
        saved_bindings saved = {{"slot_3", 90}};
        EXPECT_FALSE(vessarine::rebind_key(saved, 0, key)) << key;
        EXPECT_EQ(saved, (saved_bindings{{"slot_3", 90}})) << key;
    }
}

TEST(key_bindings, presses_after_rebinding)
{
    saved_bindings saved;
    ASSERT_TRUE(vessarine::rebind_key(saved, 0, 81));
    EXPECT_EQ(handled_as(saved, 81), 49) << "Q acts as bar slot 1";
    EXPECT_EQ(handled_as(saved, 49), std::nullopt) << "1 now belongs to nobody";
    EXPECT_EQ(handled_as(saved, 90), 90) << "an unbound key is itself";

    // Without the clear, slot_1 would still be on 81 and the swap would hand slot_2 that key
    // instead of 49.
    saved.clear();
    ASSERT_TRUE(vessarine::rebind_key(saved, 0, 50));
    EXPECT_EQ(handled_as(saved, 49), 50) << "1 acts as slot 2";
    EXPECT_EQ(handled_as(saved, 50), 49) << "2 acts as slot 1";

    // Hand-edited files: a reserved key is ignored, a shared key reaches the lower action.
    const auto bindings = vessarine::bound_keys({{"target", 87}, {"rest", 81}, {"autorun", 81}, {"nobody", 70}});
    EXPECT_EQ(vessarine::key_for(bindings, 12), 258);
    EXPECT_EQ(vessarine::action_of_key(bindings, 81), 14);
    // 70 is saved under an id the table lacks, so it leads to no action.
    EXPECT_EQ(vessarine::action_of_key(bindings, 70), std::nullopt);
    EXPECT_EQ(vessarine::key_for({}, 13), 69) << "an action missing from the map has its default";
}

TEST(key_bindings, key_names)
{
    struct row {
        int key;
        const char* name;
    };
    // The rows probe the ends of each run and the keys just outside: 290 is F1, so 300 is F11 and
    // 314 is F25, while 315 has no label. Being reserved does not decide it: 87 is reserved and
    // still has a name.
    const row rows[] = {
        {32, "Space"},
        {39, "'"},
        {44, ","},
        {45, "-"},
        {46, "."},
        {47, "/"},
        {59, ";"},
        {61, "="},
        {91, "["},
        {92, "\\"},
        {93, "]"},
        {96, "`"},
        {48, "0"},
        {57, "9"},
        {65, "A"},
        {87, "W"},
        {90, "Z"},
        {258, "Tab"},
        {259, "Back"},
        {260, "Ins"},
        {261, "Del"},
        {262, "Right"},
        {263, "Left"},
        {264, "Down"},
        {265, "Up"},
        {266, "PgUp"},
        {267, "PgDn"},
        {268, "Home"},
        {269, "End"},
        {280, "Caps"},
        {282, "NumLk"},
        {290, "F1"},
        {300, "F11"},
        {314, "F25"},
        {320, "Num0"},
        {329, "Num9"},
        {330, "Num."},
        {331, "Num/"},
        {332, "Num*"},
        {333, "Num-"},
        {334, "Num+"},
        {341, "Ctrl"},
        {342, "Alt"},
        {345, "RCtrl"},
        {346, "AltGr"},
        // Keys without a label.
        {-1, "?"},
        {0, "?"},
        {33, "?"},
        {58, "?"},
        {97, "?"},
        {256, "?"},
        {257, "?"},
        {281, "?"},
        {315, "?"},
        {335, "?"},
        {340, "?"},
        {344, "?"},
        {347, "?"},
        {1000, "?"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(vessarine::key_name(r.key), r.name) << r.key;
}

} // namespace
