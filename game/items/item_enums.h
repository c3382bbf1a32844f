// The four small enumerations that describe items (rarity, kind, worn slot, element),
// with the names items.json, loot patterns, tooltips and the bag use for them. All
// name comparisons are exact: same bytes, same length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

enum class rarity : std::uint8_t { common = 0, rare = 1, epic = 2, legendary = 3 };

enum class item_kind : std::uint8_t {
    misc = 0,
    sword = 1,
    axe = 2,
    hammer = 3,
    dagger = 4,
    bow = 5,
    staff = 6,
    book = 7,
    shield = 8,
    armor = 9,
    ring = 10,
    necklace = 11,
    consumable = 12,
    material = 13,
};

enum class worn_slot : std::uint8_t {
    none = 0,
    weapon = 1,
    offhand = 2,
    armor = 3,
    ring_left = 4,
    ring_right = 5,
    necklace = 6,
};

enum class element : std::uint8_t { none = 0, ice = 1, fire = 2, lightning = 3, holy = 4, shadow = 5 };

// Values without a name read as the first name ("common", "misc", "none", "none").
const char* rarity_name(rarity value);
const char* item_kind_name(item_kind value);
const char* worn_slot_name(worn_slot value);
const char* element_name(element value);

// On an exact match of one of the four names sets out and answers true; else false,
// out untouched.
bool parse_rarity_name(const std::string& text, rarity& out);

// The items.json readings: any text that names nothing gives the first value.
rarity rarity_from_string(const std::string& text);
item_kind item_kind_from_string(const std::string& text);
worn_slot worn_slot_from_string(const std::string& text);
element element_from_string(const std::string& text);

// weapon, offhand, armor, necklace, ring_left, ring_right: the order slots are scanned in.
const std::vector<worn_slot>& worn_slot_order();

// Where an item of the kind is worn; no kind gives ring_right.
worn_slot worn_slot_of_kind(item_kind kind);

} // namespace vessarine
