// The numbers of a character: base attributes of a class at a level, maximum health
// and mana, damage after defence, experience per level and per kill, party and coin
// shares, honour and its ranks, stat points, and three level-based factors. Pure
// functions; classes are named by their texts ("magician", "rogue", "warrior",
// "priest"), compared exactly; any other text takes the fallback row. The server is
// the authority while connected; the client shows these and uses them offline.
// Levels run from 1 to 40.
#pragma once

#include "game/world/attributes.h"

#include <array>
#include <cstdint>
#include <string>

namespace vessarine {

struct honour_rank {
    const char* name;
    std::int64_t least_honour;
};

// The class's attributes at a level (levels below 1 give the level-1 values, above
// 40 the level-40 ones).
attributes base_attributes(const std::string& class_name, std::int32_t level);
// Base attributes plus the bonus, each then at most 64.
attributes attributes_at_level(const std::string& class_name, std::int32_t level, const attributes& bonus);
float health_per_point(const std::string& class_name);
float max_health_of(const attributes& values, const std::string& class_name);
float max_mana_of(const std::string& class_name, const attributes& values);
float max_health_at_level(const std::string& class_name, std::int32_t level);
float max_health_at_level_with(const std::string& class_name, std::int32_t level, const attributes& bonus);
float max_mana_at_level_with(const std::string& class_name, std::int32_t level, const attributes& bonus);

// The damage that gets through: damage x 110 / (defence + 110); defence 110 halves it.
// Damage or defence of 0 or less leaves the damage, with negative damage as 0.
float armour_reduce(float damage, float defence);

// Kills of one's own level that one level takes; 0 outside 1..39.
std::int32_t kills_per_level(std::int32_t level);
// Experience needed to pass the level; 0 from 40 on, levels below 1 count as 1.
std::int64_t experience_for_level(std::int32_t level);
std::int32_t level_from_experience(std::int64_t total);
// The total experience at which the level starts.
std::int64_t experience_to_reach(std::int32_t level);
// What is left after dying: 5 % of the level lost (about 1 % when lighter), never
// below the start of the level.
std::int64_t experience_after_death(std::int64_t total, bool lighter);
std::int64_t kill_experience(std::int32_t victim_level, std::int32_t killer_level, bool floor);
std::int64_t party_share(std::int64_t amount, std::int32_t members);
std::int64_t coin_share(std::int64_t amount, std::int32_t members);

// 0 grey .. 4 red, from their level against one's own.
std::int32_t level_difference_band(std::int32_t their_level, std::int32_t own_level);

// Ten ranks in ascending order of least honour, "Recruit" to "Legend".
const std::array<honour_rank, 10>& honour_ranks();
std::int32_t honour_rank_index(std::int64_t honour);
// Below 100: killing such a player earns nothing, and their kills earn half.
bool is_honour_protected(std::int64_t honour);
std::int64_t honour_for_kill(std::int64_t victim_honour);
std::int64_t honour_after_death(std::int64_t honour);
std::int64_t kill_honour(std::int64_t killer_honour, std::int64_t earned);

// 8 % more per level above 1; scales of 0.2 or less count as 0.2.
float level_scaled_value(std::int32_t level, float scale);
// Falls 0.08 a level that b is above a, to no less than 0.5.
float level_gap_factor(std::int32_t a, std::int32_t b);
// 0.12 more a level that a is above b (at most 2), 0.05 less a level below (at least 0.6).
float level_difference_factor(std::int32_t a, std::int32_t b);

// One point per level (1..40) less what was spent, never below 0.
std::int32_t stat_points_left(std::int32_t level, const attributes& spent);
// Points are left and the attribute is 63 or less at the level with the spent points.
bool can_raise_attribute(const std::string& class_name, std::int32_t level, const attributes& spent, attribute which);

} // namespace vessarine
