// What each character class starts with: its default weapon and its full starting
// gear, as item ids of items.json. Class names are lower case and compared exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

struct starting_gear_item {
    std::string item;
    std::int32_t count = 0;
    // Carried as the table gives it; nothing in the client reads it.
    bool flag = false;
};

// "staff_oak", "tome_novice", "dagger_iron" or "sword_iron" for the four classes;
// empty for any other text.
std::string default_weapon(const std::string& class_name);

// The class's lines, its default weapon first; empty for a class without one.
std::vector<starting_gear_item> starting_gear(const std::string& class_name);

} // namespace vessarine
