/*
 * Stores the server's player id beside the unit's own data, and recovers the avatar type from a
 * plain unit pointer by a checked cast.
 */
#include "game/world/remote_avatar.h"

namespace vessarine {

remote_avatar::remote_avatar(std::uint32_t player_id, const std::string& name, vessarine::faction side,
                             float max_health)
    : unit(name, side, max_health)
    , player_id_(player_id)
{
}

std::shared_ptr<remote_avatar> as_remote_avatar(const std::shared_ptr<unit>& any)
{
    return std::dynamic_pointer_cast<remote_avatar>(any);
}

} // namespace vessarine
