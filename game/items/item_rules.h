// Rules about items that need no table: upgrade chances, glow strength and scaling
// by upgrade level, and which class may hold or use what. Class names are the lower
// case names "magician", "rogue", "warrior" and "priest", compared exactly.
#pragma once

#include "game/items/item_def.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

// The chance that combining three items makes one of this level: 0.7, 0.4, 0.2 for
// levels 1 to 3, else 0.
float upgrade_chance(std::uint8_t level);

// Kinds held in a hand: sword to shield.
bool is_held_kind(item_kind kind);

// 0 without an item, at level 0, for kinds not held and for common items; else
// min(level, 3) / 3.
float item_glow_strength(const item_def* item, std::uint8_t level);

// 1 + 0.5 x min(level, 3).
float item_level_factor(std::uint8_t level);

// (value x (min(level, 3) + 2) + 1) / 2, cut toward zero: a half goes up.
std::int32_t scale_by_item_level(std::int32_t value, std::uint8_t level);

// A rogue holds a one-handed dagger, a warrior a one-handed weapon other than a
// dagger, in the off hand; nobody else holds a weapon there.
bool can_hold_in_off_hand(const std::string& class_name, const item_def& item);

std::vector<item_kind> class_weapon_kinds(const std::string& class_name);

// Kinds not worn in the weapon or off-hand slot suit everyone; weapons and off-hand
// items only the classes that wield that kind.
bool class_may_use_kind(const std::string& class_name, item_kind kind);

// class_may_use_kind, and the class is in the item's classes list unless it is empty.
bool class_may_use_item(const std::string& class_name, const item_def& item);

} // namespace vessarine
