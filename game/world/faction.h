// The three sides of the world and their names. Every side read from a level file,
// a server message or a character screen goes through parse_faction.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

// Humans and smorcs are the two people sides (player characters belong to them);
// monsters are everything the world spawns.
enum class faction : std::int32_t { humans = 0, smorcs = 1, monsters = 2 };

// True for the two people sides.
bool is_people(faction side);

// "humans", "smorcs", and "monsters" for every other value.
const char* faction_name(faction side);

// Exact, case-sensitive match of one of the three names: writes the side and
// answers true; any other text answers false and leaves the side untouched.
bool parse_faction(const std::string& text, faction& out);

} // namespace vessarine
