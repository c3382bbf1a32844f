// vessarine::outfit: what a shown character wears, as the previews, the store and the
// appearance panel pass it around. A plain value record.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

struct outfit {
    std::string weapon;            // item id; empty for none
    std::uint8_t weapon_level = 0; // plus level
    std::string offhand;           // item id
    std::uint8_t offhand_level = 0;
    std::string armour; // item id
    std::string skin;   // skin id; empty for none

    bool operator==(const outfit&) const = default;
};

} // namespace vessarine
