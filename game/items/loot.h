// What lies in a chest for the player to take: item slots and coins. The game
// server decides every loot; the chest field keeps it until it is opened.
#pragma once

#include "game/items/bag.h"

#include <cstdint>
#include <vector>

namespace vessarine {

struct loot {
    std::vector<bag_slot> items; // in the order given
    std::int64_t coins = 0;

    bool operator==(const loot&) const = default;
};

} // namespace vessarine
