/*
 * Spends the waiting ground slot on one cast attempt and prints a refusal to the console.
 */
#include "game/main/play_casting.h"

#include "engine/console.h"
#include "game/world/player.h"

namespace vessarine {

void log_cast_refusal(const player& user, std::size_t slot, cast_result result)
{
    if (result == cast_result::started)
        return;
    const spell* s = user.caster_const().slot(slot);
    zorl::console_yellow(
        {"vessarine-vevoze: " + (s != nullptr ? s->name : std::string("slot")), ":", cast_result_text(result)});
}

cast_result cast_pending_ground_slot(play_casting& state, player& user, const glm::vec3& ground_point)
{
    // Keeps -1 from becoming a huge index in the unsigned conversion below.
    if (state.pending_ground_slot < 0)
        return cast_result::started;
    const auto slot = static_cast<std::size_t>(state.pending_ground_slot);
    // Cleared before the attempt, so a refused cast leaves no slot waiting either.
    state.pending_ground_slot = -1;
    const cast_result result = user.try_cast(slot, ground_point);
    log_cast_refusal(user, slot, result);
    return result;
}

} // namespace vessarine
