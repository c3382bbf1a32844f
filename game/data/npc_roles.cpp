/*
 * Lists the townsperson roles in a local static, so callers share one vector, in the order written
 * here. The row with the empty id comes first, so a search by id also finds a description for a
 * townsperson without a service.
 */
#include "game/data/npc_roles.h"

namespace vessarine {

const std::vector<npc_role>& npc_roles()
{
    static const std::vector<npc_role> roles = {
        {"", "none -- just stands there"},
        {"market", "market trader"},
        {"merchant", "merchant -- sells supplies, buys anything"},
        {"outfitter", "outfitter -- sells common and rare gear for every class, dear"},
        {"upgrade", "altar -- three of a kind made one better"},
        {"respec", "mentor -- resets skills and stats"},
        {"guild", "guild master -- founds and keeps guilds"},
        {"bulletin", "bulletin board -- who and which guilds are most honoured"},
        {"quest", "quest giver -- gives the quest they are given, from quests.json"},
        {"appearance", "appearance -- puts on the skins the account owns"},
    };
    return roles;
}

} // namespace vessarine
