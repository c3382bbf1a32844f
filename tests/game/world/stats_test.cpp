/*
 * Checks the number rules for characters: attributes, health and mana, armour, experience, shares,
 * level differences, honour and stat points. The functions are called directly with tables of
 * inputs and expected results, and no fixture or loaded data is needed. Several rules build on one
 * another: class and level give base attributes, spent points are added up to a cap, and health,
 * mana and the right to raise an attribute follow from the sum. Many cases lie on a threshold or
 * outside the valid range, where a change is most likely to show.
 */
#include "game/world/stats.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using vessarine::attribute;
using vessarine::attributes;

// The argument order is the order inside values, so swapping two arguments would silently describe
// another character.
attributes stats_attributes(std::int32_t health, std::int32_t strength, std::int32_t dexterity,
                            std::int32_t intelligence)
{
    attributes a;
    a.values = {health, strength, dexterity, intelligence};
    return a;
}

TEST(stats, base_attributes_by_class_and_level)
{
    const struct {
        const char* class_name;
        std::int32_t level;
        attributes expected;
    } cases[] = {
        {"warrior", 1, stats_attributes(10, 8, 4, 2)},     {"rogue", 1, stats_attributes(6, 5, 8, 3)},
        {"priest", 1, stats_attributes(8, 3, 3, 7)},       {"magician", 1, stats_attributes(5, 2, 3, 8)},
        {"warrior", 40, stats_attributes(40, 48, 20, 12)}, {"rogue", 40, stats_attributes(28, 24, 48, 16)},
        {"priest", 40, stats_attributes(36, 16, 16, 48)},  {"magician", 40, stats_attributes(24, 10, 16, 48)},
        {"warrior", 41, stats_attributes(40, 48, 20, 12)}, {"magician", 99, stats_attributes(24, 10, 16, 48)},
        {"rogue", 20, stats_attributes(16, 14, 27, 9)},    {"priest", 0, stats_attributes(8, 3, 3, 7)},
        {"priest", -7, stats_attributes(8, 3, 3, 7)},      {"Warrior", 1, stats_attributes(7, 5, 5, 5)},
        {"", 40, stats_attributes(32, 24, 24, 24)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vessarine::base_attributes(c.class_name, c.level), c.expected) << c.class_name << " " << c.level;
    }
    // Spent points are added to the base and each sum is held within 0 to 64: strength 48 + 1000
    // becomes 64, and in the next check health 10 - 20 becomes 0.
    EXPECT_EQ(vessarine::attributes_at_level("warrior", 40, stats_attributes(100, 1000, 0, 0)),
              stats_attributes(64, 64, 20, 12));
    EXPECT_EQ(vessarine::attributes_at_level("warrior", 1, stats_attributes(-20, 0, 0, -1)),
              stats_attributes(0, 8, 4, 1));
}

TEST(stats, health_and_mana)
{
    // Each point of health is worth 8, plus an amount for the class: 10 x 8 + 60 is 140 for a
    // warrior, and an unknown class adds 40.
    EXPECT_FLOAT_EQ(vessarine::max_health_of(stats_attributes(10, 0, 0, 0), "warrior"), 140);
    EXPECT_FLOAT_EQ(vessarine::max_health_of(stats_attributes(10, 0, 0, 0), "priest"), 130);
    EXPECT_FLOAT_EQ(vessarine::max_health_of(stats_attributes(10, 0, 0, 0), ""), 120);
    // The results fit 40 plus 9 per point of intelligence for a priest and 6 per point otherwise:
    // 40 + 63 is 103, while the unmatched Priest gets 40 + 42.
    EXPECT_FLOAT_EQ(vessarine::max_mana_of("priest", stats_attributes(0, 0, 0, 7)), 103);
    EXPECT_FLOAT_EQ(vessarine::max_mana_of("magician", stats_attributes(0, 0, 0, 8)), 88);
    EXPECT_FLOAT_EQ(vessarine::max_mana_of("Priest", stats_attributes(0, 0, 0, 7)), 82);
    EXPECT_FLOAT_EQ(vessarine::max_health_at_level("warrior", 1), 140);
    // Base health 40 plus 30 spent would be 70, so the cap of 64 applies before the
    // multiplication.
    EXPECT_FLOAT_EQ(vessarine::max_health_at_level_with("warrior", 40, stats_attributes(30, 0, 0, 0)), 64 * 8 + 60);
    EXPECT_FLOAT_EQ(vessarine::max_mana_at_level_with("priest", 1, stats_attributes(0, 0, 0, 3)), 130);
}

TEST(stats, armour)
{
    const struct {
        // Damage is scaled by 110 / (110 + defence), so 33 against 220 leaves 33 x 110 / 330,
        // which is 11. Negative defence counts as 0 and does not add damage; negative damage gives
        // 0.
        float damage, defence, through;
    } cases[] = {{100, 110, 50}, {100, 0, 100}, {100, -40, 100}, {-5, 110, 0}, {-5, 0, 0}, {0, 50, 0}, {33, 220, 11}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(vessarine::armour_reduce(c.damage, c.defence), c.through) << c.damage << " vs " << c.defence;
    }
}

TEST(stats, experience_tables)
{
    EXPECT_EQ(vessarine::kills_per_level(0), 0);
    EXPECT_EQ(vessarine::kills_per_level(1), 4);
    EXPECT_EQ(vessarine::kills_per_level(39), 350);
    EXPECT_EQ(vessarine::kills_per_level(40), 0);
    // Level 0 is treated as level 1 here, though kills_per_level gives 0 for it. Level 40 is the
    // top, so nothing more is needed there.
    EXPECT_EQ(vessarine::experience_for_level(0), 80);
    EXPECT_EQ(vessarine::experience_for_level(1), 80);
    EXPECT_EQ(vessarine::experience_for_level(10), 1650);
    EXPECT_EQ(vessarine::experience_for_level(39), 140000);
    EXPECT_EQ(vessarine::experience_for_level(40), 0);

    // The sum of all 39 steps is the total at which level 40 begins; it serves below as the upper
    // threshold.
    std::int64_t to_top = 0;
    for (int level = 1; level <= 39; ++level)
        to_top += vessarine::experience_for_level(level);
    const struct {
        std::int64_t total;
        std::int32_t level;
    } levels[] = {{-50, 1},         {0, 1},       {79, 1},
                  {80, 2},          {199, 2},     {200, 3},
                  {to_top - 1, 39}, {to_top, 40}, {std::numeric_limits<std::int64_t>::max(), 40}};
    for (const auto& c : levels)
        EXPECT_EQ(vessarine::level_from_experience(c.total), c.level) << c.total;
    EXPECT_EQ(vessarine::experience_to_reach(1), 0);
    EXPECT_EQ(vessarine::experience_to_reach(-3), 0);
    EXPECT_EQ(vessarine::experience_to_reach(3), 200);
    EXPECT_EQ(vessarine::experience_to_reach(40), to_top);
    EXPECT_EQ(vessarine::experience_to_reach(90), to_top);

    // A death costs part of what the current level requires but never drops the character below
    // the start of that level. At 100 the level is 2 and its step 120, so the loss is 6, or 2 when
    // lighter; at 85 the loss stops at 80. At the top level the step is 0 and nothing is lost.
    const struct {
        std::int64_t total;
        bool lighter;
        std::int64_t left;
    } deaths[] = {{100, false, 94},
                  {100, true, 98},
                  {85, false, 80},
                  {to_top + 5, false, to_top + 5},
                  {-10, false, 0},
                  {3, false, 0},
                  {std::numeric_limits<std::int64_t>::min(), true, 0}};
    for (const auto& c : deaths) {
        EXPECT_EQ(vessarine::experience_after_death(c.total, c.lighter), c.left) << c.total << " " << c.lighter;
    }
}

TEST(stats, kills_and_shares)
{
    // The victim is worth 10 + 10 x level, with level 0 counted as 1. A stronger victim adds a
    // tenth per level up to half: 12 against 10 gives 130 x 1.2, which is 156. A weaker one loses
    // a seventh per level, reaching 0 at seven levels, unless the floor keeps a fifth: 110 becomes
    // 22.
    const struct {
        std::int32_t victim, killer;
        bool floor;
        std::int64_t experience;
    } kills[] = {{10, 10, false, 110}, {12, 10, false, 156}, {20, 10, false, 315}, {30, 10, false, 465},
                 {10, 13, false, 62},  {10, 17, false, 0},   {10, 17, true, 22},   {10, 11, true, 94},
                 {0, 1, false, 20},    {1, 40, true, 4},     {11, 10, false, 132}};
    for (const auto& c : kills) {
        EXPECT_EQ(vessarine::kill_experience(c.victim, c.killer, c.floor), c.experience)
            << c.victim << " by " << c.killer << (c.floor ? " with the floor" : "");
    }
    // The party share carries a bonus of a tenth for each further member: 100 among 4 is 130 / 4,
    // cut to 32. Coins are divided without a bonus. A positive amount yields at least 1, and 0 or
    // 1 members leave it whole.
    const struct {
        std::int64_t amount;
        std::int32_t members;
        std::int64_t party, coins;
    } shares[] = {{100, 2, 55, 50},   {100, 4, 32, 25}, {5, 10, 1, 1}, {100, 1, 100, 100},
                  {100, 0, 100, 100}, {0, 3, 0, 0},     {-7, 3, 0, 0}, {1, 3, 1, 1}};
    for (const auto& c : shares) {
        EXPECT_EQ(vessarine::party_share(c.amount, c.members), c.party) << c.amount << "/" << c.members;
        EXPECT_EQ(vessarine::coin_share(c.amount, c.members), c.coins) << c.amount << "/" << c.members;
    }
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // For two members the share is 11 / 20 of the amount. Multiplying this value by 11 exceeds 64
    // bits, so the expectation is worked out in 128.
    EXPECT_EQ(vessarine::party_share(huge, 2), static_cast<std::int64_t>(static_cast<__int128>(huge) * 11 / 20))
        << "no overflow in the product";
}

TEST(stats, level_bands_and_factors)
{
    const struct {
        std::int32_t theirs;
        std::int32_t band;
    } bands[] = {{15, 4}, {14, 3}, {13, 3}, {12, 2}, {10, 2}, {8, 2}, {7, 1}, {4, 1}, {3, 0}};
    // The band depends on their level minus ours: 5 or more above is 4, 3 or 4 above is 3, within
    // 2 is the middle band 2, 3 to 6 below is 1, and lower still is 0.
    for (const auto& c : bands)
        EXPECT_EQ(vessarine::level_difference_band(c.theirs, 10), c.band) << c.theirs;
    // Subtracting 5 from the smallest 32-bit number would overflow, so the difference needs a
    // wider type.
    EXPECT_EQ(vessarine::level_difference_band(std::numeric_limits<std::int32_t>::min(), 5), 0);

    EXPECT_FLOAT_EQ(vessarine::level_scaled_value(1, 1), 5.5f);
    EXPECT_FLOAT_EQ(vessarine::level_scaled_value(-4, 1), 5.5f);
    // Level 11 is 10 levels above the first, and the factor 1.8 fits 0.08 for each of them.
    EXPECT_FLOAT_EQ(vessarine::level_scaled_value(11, 2), 2 * 5.5f * 1.8f);
    EXPECT_FLOAT_EQ(vessarine::level_scaled_value(1, 0), 1.1f);
    // A value of 0 is raised to 0.2, giving 0.2 x 5.5 = 1.1, and NaN must end there too.
    // Comparisons with NaN are false, so the way that minimum is written matters.
    EXPECT_FLOAT_EQ(vessarine::level_scaled_value(1, std::numeric_limits<float>::quiet_NaN()), 1.1f);
    EXPECT_FLOAT_EQ(vessarine::level_gap_factor(10, 9), 1);
    // Two levels of gap cost 0.08 each, and the factor stops falling at 0.5.
    EXPECT_FLOAT_EQ(vessarine::level_gap_factor(10, 12), 0.84f);
    EXPECT_FLOAT_EQ(vessarine::level_gap_factor(10, 30), 0.5f);
    // This factor works both ways: 0.05 less per level when the second number is higher, down to
    // 0.6, and 0.12 more per level when it is lower, up to 2.
    EXPECT_FLOAT_EQ(vessarine::level_difference_factor(10, 12), 0.9f);
    EXPECT_FLOAT_EQ(vessarine::level_difference_factor(10, 40), 0.6f);
    EXPECT_FLOAT_EQ(vessarine::level_difference_factor(12, 10), 1.24f);
    EXPECT_FLOAT_EQ(vessarine::level_difference_factor(40, 1), 2);
}

TEST(stats, honour)
{
    const auto& ranks = vessarine::honour_ranks();
    EXPECT_EQ(&ranks, &vessarine::honour_ranks()) << "one table for the run";
    EXPECT_STREQ(ranks[0].name, "Recruit");
    EXPECT_STREQ(ranks[9].name, "Legend");
    EXPECT_EQ(ranks[6].least_honour, 3500);
    // A rank begins exactly at its least honour. Protection covers rank 0, negative honour
    // included, and ends at 100.
    const struct {
        std::int64_t honour;
        std::int32_t rank;
        bool protected_;
    } cases[] = {{-5, 0, true},   {0, 0, true},     {99, 0, true},     {100, 1, false},
                 {249, 1, false}, {5500, 7, false}, {12000, 9, false}, {99999999, 9, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(vessarine::honour_rank_index(c.honour), c.rank) << c.honour;
        EXPECT_EQ(vessarine::is_honour_protected(c.honour), c.protected_) << c.honour;
    }
    EXPECT_EQ(vessarine::honour_for_kill(99), 0);
    EXPECT_EQ(vessarine::honour_for_kill(100), 20);
    EXPECT_EQ(vessarine::honour_after_death(4), 0);
    EXPECT_EQ(vessarine::honour_after_death(25), 15);
    // A death takes 10 honour but stops at 0; taking 10 from the smallest 64-bit number would
    // overflow, so this input has to be caught.
    EXPECT_EQ(vessarine::honour_after_death(std::numeric_limits<std::int64_t>::min()), 0);
    EXPECT_EQ(vessarine::kill_honour(50, 20), 10);
    EXPECT_EQ(vessarine::kill_honour(50, 21), 10);
    EXPECT_EQ(vessarine::kill_honour(100, 20), 20);
}

TEST(stats, stat_points)
{
    // One point comes with each level, counted from 1 to 40, less those spent: 5 - 4 leaves 1.
    // Overspending gives 0 instead of a negative number.
    EXPECT_EQ(vessarine::stat_points_left(5, stats_attributes(2, 1, 1, 0)), 1);
    EXPECT_EQ(vessarine::stat_points_left(5, stats_attributes(3, 1, 1, 0)), 0);
    EXPECT_EQ(vessarine::stat_points_left(5, stats_attributes(30, 1, 1, 0)), 0);
    EXPECT_EQ(vessarine::stat_points_left(0, attributes{}), 1);
    EXPECT_EQ(vessarine::stat_points_left(70, attributes{}), 40);
    // All five points are spent, so the answer must be no whichever attribute is asked for.
    for (std::uint8_t index = 0; index < 4; ++index) {
        EXPECT_FALSE(
            vessarine::can_raise_attribute("rogue", 5, stats_attributes(3, 1, 1, 0), static_cast<attribute>(index)));
    }
    EXPECT_TRUE(vessarine::can_raise_attribute("rogue", 5, stats_attributes(2, 1, 1, 0), attribute::dexterity));
    // Warrior strength at 40 is 48: 15 spent points make 63 (room for one), 16 make 64.
    EXPECT_TRUE(vessarine::can_raise_attribute("warrior", 40, stats_attributes(0, 15, 0, 0), attribute::strength));
    // 24 of the 40 points are still free here, so the refusal comes from the cap on strength;
    // health, at 40, can still be raised.
    EXPECT_FALSE(vessarine::can_raise_attribute("warrior", 40, stats_attributes(0, 16, 0, 0), attribute::strength));
    EXPECT_TRUE(vessarine::can_raise_attribute("warrior", 40, stats_attributes(0, 16, 0, 0), attribute::health));
}

} // namespace
