// The three sides of the world and their texts. Every reader of a side (level files,
// the server's messages, the character screens) goes through parse_faction.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

// Humans and smorcs are the people sides that player characters belong to; monsters
// are everything the world spawns.
enum class faction : std::int32_t { humans = 0, smorcs = 1, monsters = 2 };

// True for humans and smorcs.
bool is_people(faction side);

// "humans", "smorcs", and "monsters" for every other value.
const char* faction_name(faction side);

// Exact, case-sensitive match with the three texts; on a match stores the side and
// answers true, else leaves out alone and answers false.
bool parse_faction(const std::string& text, faction& out);

} // namespace vessarine
