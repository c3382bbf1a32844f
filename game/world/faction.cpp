/*
 * Maps sides to their texts and back, with parse_faction comparing against faction_name so that
 * both directions share one spelling.
 */
#include "game/world/faction.h"

namespace vessarine {

bool is_people(faction side) { return side == faction::humans || side == faction::smorcs; }

const char* faction_name(faction side)
{
    switch (side) {
    case faction::humans:
        return "humans";
    case faction::smorcs:
        return "smorcs";
    // Also takes numbers outside the enum, so the result is never null.
    default:
        return "monsters";
    }
}

bool parse_faction(const std::string& text, faction& out)
{
    for (faction side : {faction::humans, faction::smorcs, faction::monsters}) {
        if (text == faction_name(side)) {
            out = side;
            return true;
        }
    }
    return false;
}

} // namespace vessarine
