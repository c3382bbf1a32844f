#include "game/world/faction.h"

namespace vessarine {

bool is_people(faction side)
{
    return side == faction::humans || side == faction::smorcs;
}

const char* faction_name(faction side)
{
    switch (side) {
    case faction::humans: return "humans";
    case faction::smorcs: return "smorcs";
    default: return "monsters";
    }
}

bool parse_faction(const std::string& text, faction& out)
{
    if (text == "humans") {
        out = faction::humans;
    } else if (text == "smorcs") {
        out = faction::smorcs;
    } else if (text == "monsters") {
        out = faction::monsters;
    } else {
        return false;
    }
    return true;
}

} // namespace vessarine
