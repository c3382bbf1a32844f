// The two built-in traders (the merchant and the outfitter), the lookup by the name
// a townsperson's service gives, what each sells and takes, the three price rules
// (shelf price, what the player pays, what the trader pays), and the coin text with
// thousands separators. Main thread only; no lock.
#pragma once

#include "game/items/item_def.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

struct trader {
    std::string id;   // what a townsperson's service names; sent in trader requests
    std::string name; // the counter window's title
    std::string greeting;
    std::vector<std::string> stock; // item ids, in the order the counter lists them
    float cut = 0;                  // share of the shelf price kept back when buying from the player
    bool buys_anything = false;
    float markup = 1; // factor on the shelf price when selling to the player

    bool stocks(const item_def& item) const;
    bool takes(const item_def& item) const;
    // Coins the player pays for one item.
    std::int64_t buy_price(const item_def& item, std::uint8_t level) const;
    // Coins the trader pays for one item; 0 when it does not take the item.
    std::int64_t sell_price(const item_def& item, std::uint8_t level) const;
};

// The process-wide list, merchant then outfitter. It is rebuilt whenever the item
// table's size has changed since the last call, in place: a pointer to a trader
// stays valid for the whole run.
std::vector<trader>& traders();

// The trader whose id equals the name exactly; null when none.
const trader* find_trader(const std::string& name);

// The item's shop value at the level, at least 1.
std::int64_t shelf_price(const item_def& item, std::uint8_t level);

// "1,234,567"; negative numbers lead with "-".
std::string format_thousands(std::int64_t n);

} // namespace vessarine
