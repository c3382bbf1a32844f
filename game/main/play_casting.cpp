#include "game/main/play_casting.h"

#include "engine/console.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"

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
    if (state.pending_ground_slot < 0)
        return cast_result::started;
    const auto slot = static_cast<std::size_t>(state.pending_ground_slot);
    state.pending_ground_slot = -1;
    const cast_result result = user.try_cast(slot, ground_point);
    log_cast_refusal(user, slot, result);
    return result;
}

void advance_creatures(play_casting& state, world_units& units, world_event_queue& events,
                       const std::shared_ptr<player>& user, float dt)
{
    units.update(dt);
    if (user)
        user->advance(dt);
    const std::shared_ptr<unit> player_unit = user;
    // By index: a blow posts events but never changes the list.
    for (std::size_t i = 0; i < units.all().size(); ++i) {
        if (auto* creature = dynamic_cast<monster*>(units.all()[i].get()))
            creature->advance(player_unit, units, dt);
    }
    units.remove_gone();

    state.nearby_monsters.clear();
    if (user) {
        const glm::vec3 at = user->position();
        for (const auto& member : units.all()) {
            if (!member || !member->is_alive() || dynamic_cast<const monster*>(member.get()) == nullptr)
                continue;
            const glm::vec3 d = member->position() - at;
            if (d.x * d.x + d.y * d.y + d.z * d.z <= 26.0f * 26.0f)
                state.nearby_monsters.push_back(member);
        }
        sort_units_by_distance(state.nearby_monsters, *user);
    }
    events.dispatch();
}

} // namespace vessarine
