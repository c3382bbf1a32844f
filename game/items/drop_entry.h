// One drop of a level's monster slot: an item id or an item group pattern, with its
// chance, amount and plus level, and the test that tells which rarity it can give
// (level validation asks it). The level reader fills the fields.
#pragma once

#include "game/items/item_enums.h"

#include <array>
#include <cstdint>
#include <string>

namespace vessarine {

// The item group patterns, in this order.
inline constexpr std::array<const char*, 5> item_group_names{"@common", "@rare", "@epic", "@legendary", "@junk"};

struct drop_entry {
    std::string item;       // an item id, or one of item_group_names
    float chance = 0.1f;    // 0..1
    std::int32_t least = 1; // at least 1
    std::int32_t most = 1;  // at least least
    std::int32_t level = 0; // plus level of the item, at least 0

    // The item equals one of the group patterns exactly (same bytes, same length).
    bool is_group() const;

    // Which rarity the drop can give: "@junk" common; another group the rarity it
    // names; a plain id the rarity of its item definition. False, out untouched, for
    // an id that no item has.
    bool rarity(vessarine::rarity& out) const;

    bool operator==(const drop_entry&) const = default;
};

} // namespace vessarine
