/*
 * Checks that faction names and their parser agree in both directions, and which sides count as
 * people.
 */
#include "game/world/faction.h"

#include <gtest/gtest.h>

TEST(faction, names_parse_exactly_and_only_two_sides_are_people)
{
    using vessarine::faction;
    for (faction side : {faction::humans, faction::smorcs, faction::monsters}) {
        faction parsed = faction::monsters;
        ASSERT_TRUE(vessarine::parse_faction(vessarine::faction_name(side), parsed));
        EXPECT_EQ(parsed, side);
    }
    // A failed parse must leave the caller's value alone; wrong case, a missing letter and a
    // trailing space all fail.
    faction side = faction::smorcs;
    for (const char* text : {"Humans", "human", "", "monsters "}) {
        EXPECT_FALSE(vessarine::parse_faction(text, side)) << text;
        EXPECT_EQ(side, faction::smorcs);
    }
    // A value outside the enum reads as monsters.
    EXPECT_STREQ(vessarine::faction_name(static_cast<faction>(7)), "monsters");
    EXPECT_TRUE(vessarine::is_people(faction::humans) && vessarine::is_people(faction::smorcs));
    EXPECT_FALSE(vessarine::is_people(faction::monsters));
}
