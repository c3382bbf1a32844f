/*
 * Holds the number rules of levels: attributes, health and mana, experience, shares of a party,
 * honour and the factors for level differences. The functions keep no state and work from their
 * arguments and constant tables, so they can be called in any order. Attributes come from a class
 * row and the level, and health and mana are derived from them. Experience is stored as one
 * running total, from which the level is worked out again by taking off the cost of each level in
 * turn.
 */
#include "game/world/stats.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

struct class_row {
    const char* name;
    // start, gain for health, strength, dexterity, intelligence
    std::int32_t start[4];
    // The whole gain from level 1 to level 40, not the gain per level.
    std::int32_t gain[4];
};

constexpr class_row class_rows[] = {
    {"warrior", {10, 8, 4, 2}, {30, 40, 16, 10}},
    {"rogue", {6, 5, 8, 3}, {22, 19, 40, 13}},
    {"priest", {8, 3, 3, 7}, {28, 13, 13, 41}},
    {"magician", {5, 2, 3, 8}, {19, 8, 13, 40}},
};
// Used for any class name that is not in the table, so an unknown class still gets usable
// attributes.
constexpr class_row fallback_row = {"", {7, 5, 5, 5}, {25, 19, 19, 19}};

const class_row& row_of(const std::string& class_name)
{
    for (const class_row& row : class_rows) {
        if (class_name == row.name)
            return row;
    }
    return fallback_row;
}

// Indexed by level - 1, for levels 1 to 39; the top level has no entry because nothing follows it.
constexpr std::int32_t kills_table[39] = {4,   4,   5,   6,   7,   8,   10,  11,  13,  15,  17,  19,  22,
                                          25,  28,  31,  35,  40,  44,  50,  55,  62,  68,  76,  84,  93,
                                          103, 114, 126, 140, 155, 171, 189, 209, 232, 257, 285, 316, 350};

constexpr std::int32_t top_level = 40;

} // namespace

attributes base_attributes(const std::string& class_name, std::int32_t level)
{
    const class_row& row = row_of(class_name);
    attributes result;
    // Levels below 1 count as 1 and levels above 40 as 40, which keeps steps within 0..39.
    const std::int32_t steps = level < 1 ? 0 : std::min(level, top_level) - 1;
    for (std::uint8_t index = 0; index < 4; ++index) {
        // Multiplied before dividing, so the fraction is lost only once: a warrior's health at
        // level 20 is 10 + 30 * 19 / 39 = 24. At level 40 the full gain is reached exactly. The
        // columns of the rows must stay in the order of the attribute enum's values.
        result.set(static_cast<attribute>(index), row.start[index] + (row.gain[index] * steps) / 39);
    }
    return result;
}

attributes attributes_at_level(const std::string& class_name, std::int32_t level, const attributes& bonus)
{
    // The cap comes after the bonus, so it holds for the sum of both.
    return base_attributes(class_name, level).add(bonus).capped();
}

float health_per_point(const std::string& class_name)
{
    if (class_name == "warrior")
        return 8;
    if (class_name == "priest")
        return 7;
    return 6;
}

float max_health_of(const attributes& values, const std::string& class_name)
{
    // A warrior at level 1 has 10 * 8 + 60 = 140 health, a rogue 6 * 6 + 60 = 96.
    return static_cast<float>(values.get(attribute::health)) * health_per_point(class_name) + 60;
}

float max_mana_of(const std::string& class_name, const attributes& values)
{
    // A priest at level 1 has 7 * 9 + 40 = 103 mana. Every class gets a pool, warriors and rogues
    // included.
    const float per_point = class_name == "priest" ? 9.0f : 6.0f;
    return static_cast<float>(values.get(attribute::intelligence)) * per_point + 40;
}

float max_health_at_level(const std::string& class_name, std::int32_t level)
{
    return max_health_of(base_attributes(class_name, level), class_name);
}

float max_health_at_level_with(const std::string& class_name, std::int32_t level, const attributes& bonus)
{
    return max_health_of(attributes_at_level(class_name, level, bonus), class_name);
}

float max_mana_at_level_with(const std::string& class_name, std::int32_t level, const attributes& bonus)
{
    return max_mana_of(class_name, attributes_at_level(class_name, level, bonus));
}

// Defence has falling returns: 100 damage becomes 50 at defence 110 and 25 at 330. Negative damage
// gives 0, and a defence of 0 or less leaves the damage as it is.
float armour_reduce(float damage, float defence)
{
    if (damage <= 0 || defence <= 0)
        return damage < 0 ? 0.0f : damage;
    return damage * (110.0f / (defence + 110.0f));
}

std::int32_t kills_per_level(std::int32_t level) { return level >= 1 && level <= 39 ? kills_table[level - 1] : 0; }

// Experience needed to leave a level: 20 * 4 = 80 at level 1 and 400 * 350 = 140000 at level 39.
// The 0 at the top level means that there is no next one.
std::int64_t experience_for_level(std::int32_t level)
{
    if (level >= top_level)
        return 0;
    if (level <= 0)
        level = 1;
    return (10 * std::int64_t(level) + 10) * kills_per_level(level);
}

// Spends the total level by level: 79 is still level 1, 80 is level 2 and 200 level 3, since level
// 2 costs 120. A negative total counts as 0.
std::int32_t level_from_experience(std::int64_t total)
{
    std::int32_t level = 1;
    std::int64_t rest = std::max<std::int64_t>(total, 0);
    while (level < top_level) {
        const std::int64_t needed = experience_for_level(level);
        if (needed <= 0 || needed > rest)
            break;
        rest -= needed;
        ++level;
    }
    return level;
}

// The counterpart of level_from_experience: the smallest total that gives the level, 200 for level
// 3. It gives 0 for level 1 and below, and levels above 40 count as 40.
std::int64_t experience_to_reach(std::int32_t level)
{
    std::int64_t total = 0;
    for (std::int32_t passed = 1; passed < std::min(level, top_level); ++passed)
        total += experience_for_level(passed);
    return total;
}

std::int64_t experience_after_death(std::int64_t total, bool lighter)
{
    const std::int32_t level = level_from_experience(total);
    const std::int64_t needed = experience_for_level(level);
    // The loss is a twentieth of what the current level needs, or about a fifth of that when
    // lighter: level 10 needs 1650, so 82 or 82 - 65 = 17. At the top level nothing is needed and
    // nothing lost.
    const std::int64_t loss = lighter ? needed / 20 - (4 * (needed / 20)) / 5 : needed / 20;
    const std::int64_t start = experience_to_reach(level);
    // Compared before subtracting, so that no total can overflow.
    if (total < start || total - start < loss)
        return start;
    return total - loss;
}

std::int64_t kill_experience(std::int32_t victim_level, std::int32_t killer_level, bool floor)
{
    const std::int64_t v = std::max(victim_level, 1);
    const std::int64_t k = killer_level;
    const std::int64_t d = 10 * v + 10;
    if (k <= v) {
        // Each level the victim stands above the killer adds 10 %, up to 50 % at five levels: a
        // level 10 victim is worth 110, and 132 to a killer of level 8.
        const std::int64_t m = std::min<std::int64_t>(v - k, 5);
        const float factor = 1.0f + 0.1f * static_cast<float>(m);
        return std::llround(static_cast<double>(d) * static_cast<double>(factor));
    }
    const std::int64_t above = k - v;
    // Each level the killer stands above the victim takes off a seventh: at level 12 the same
    // victim gives 5 * 110 / 7 = 78, and from level 17 on nothing.
    const std::int64_t e = above <= 6 ? (7 - above) * d / 7 : 0;
    if (!floor)
        return e;
    // With floor set, a kill is worth at least a fifth of its base and never less than 1; for the
    // level 10 victim that is 22.
    const std::int64_t least = std::max<std::int64_t>(static_cast<std::int64_t>(static_cast<float>(d) * 0.2f), 1);
    return above <= 6 ? std::max(e, least) : least;
}

// Each further member adds a tenth to the pot before it is split: 100 gives two members 55 each
// and five members 28 each. Fractions are dropped, but a positive amount gives at least 1.
std::int64_t party_share(std::int64_t amount, std::int32_t members)
{
    if (amount <= 0)
        return 0;
    if (members <= 1)
        return amount;
    // Widened: amount x (members + 9) does not fit 64 bits for the largest amounts.
    const __int128 share = static_cast<__int128>(amount) * (std::int64_t(members) + 9) / (10 * std::int64_t(members));
    return std::max<std::int64_t>(static_cast<std::int64_t>(share), 1);
}

// An even split without the party bonus: 10 coins among three give 3 each.
std::int64_t coin_share(std::int64_t amount, std::int32_t members)
{
    if (amount <= 0)
        return 0;
    return std::max<std::int64_t>(amount / std::max(members, 1), 1);
}

std::int32_t level_difference_band(std::int32_t their_level, std::int32_t own_level)
{
    // Widened before subtracting, so that extreme levels cannot overflow. The band is 2 for a gap
    // of up to two levels either way, 3 for three or four levels above one's own, and 1 for three
    // to six below.
    const std::int64_t d = std::int64_t(their_level) - own_level;
    if (d > 4)
        return 4;
    if (d >= 3)
        return 3;
    if (d >= -2)
        return 2;
    if (d >= -6)
        return 1;
    return 0;
}

// The rows must stay in rising order of least_honour, because honour_rank_index takes the last one
// that is reached.
const std::array<honour_rank, 10>& honour_ranks()
{
    static const std::array<honour_rank, 10> ranks = {{
        {"Recruit", 0},
        {"Footman", 100},
        {"Sergeant", 250},
        {"Lieutenant", 500},
        {"Captain", 1000},
        {"Knight", 2000},
        {"Commander", 3500},
        {"Champion", 5500},
        {"Warlord", 8000},
        {"Legend", 12000},
    }};
    return ranks;
}

std::int32_t honour_rank_index(std::int64_t honour)
{
    const auto& ranks = honour_ranks();
    // Starts at the first rank, so negative honour still gives a valid index. An honour of 600
    // ends at index 3, Lieutenant.
    std::int32_t index = 0;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(ranks.size()); ++row) {
        if (ranks[row].least_honour <= honour)
            index = row;
    }
    return index;
}

// The limit equals the least honour of the second rank, so exactly the holders of the first rank
// are protected.
bool is_honour_protected(std::int64_t honour) { return honour < 100; }

std::int64_t honour_for_kill(std::int64_t victim_honour) { return is_honour_protected(victim_honour) ? 0 : 20; }

std::int64_t honour_after_death(std::int64_t honour) { return honour <= 10 ? 0 : honour - 10; }

std::int64_t kill_honour(std::int64_t killer_honour, std::int64_t earned)
{
    return is_honour_protected(killer_honour) ? earned / 2 : earned;
}

float level_scaled_value(std::int32_t level, float scale)
{
    // Written as "not above", so that a NaN scale becomes 0.2 as well.
    if (!(scale > 0.2f))
        scale = 0.2f;
    const std::int32_t from_first = std::max(level, 1) - 1;
    // Grows by 8 % of the first level's value per level: scale 1 gives 5.5 at level 1 and 9.9 at
    // level 11.
    return scale * 5.5f * (1.0f + 0.08f * static_cast<float>(from_first));
}

// Only b standing above a lowers the factor: a gap of 3 gives 0.76, and from 7 levels on it stays
// at 0.5.
float level_gap_factor(std::int32_t a, std::int32_t b)
{
    const std::int64_t g = std::int64_t(b) - a;
    if (g <= 0)
        return 1;
    return std::max(1.0f - 0.08f * static_cast<float>(g), 0.5f);
}

// Works both ways around 1: a eight or more levels below b gives 0.6, five above gives 1.6, and
// from nine above it stays at 2.
float level_difference_factor(std::int32_t a, std::int32_t b)
{
    const std::int64_t g = std::int64_t(a) - b;
    if (g < 0)
        return std::max(1.0f + 0.05f * static_cast<float>(g), 0.6f);
    return std::min(1.0f + 0.12f * static_cast<float>(g), 2.0f);
}

// One point per level, the first included: level 10 with 7 points spent leaves 3. Overspending
// gives 0, not a negative number.
std::int32_t stat_points_left(std::int32_t level, const attributes& spent)
{
    std::int64_t left = std::clamp(level, 1, top_level);
    for (std::int32_t value : spent.values)
        left -= value;
    return static_cast<std::int32_t>(std::max<std::int64_t>(left, 0));
}

// The limit of 63 is tested on the class's own value plus the points spent, so a class that starts
// high in an attribute can put fewer points into it.
bool can_raise_attribute(const std::string& class_name, std::int32_t level, const attributes& spent, attribute which)
{
    return stat_points_left(level, spent) > 0 && attributes_at_level(class_name, level, spent).get(which) <= 63;
}

} // namespace vessarine
