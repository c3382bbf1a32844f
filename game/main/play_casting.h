// The part of play's state that casting and the world's creatures need for the whole
// run: the online flag, the ground slot that waits for a click, the server's monster
// ids and the monsters near the player (which the per-frame update keeps); with the
// console line for a refused cast. Main thread only.
#pragma once

#include "game/world/caster.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vessarine {

class monster;
class player;
class unit;
class world_event_queue;
class world_units;

struct play_casting {
    bool online = true;           // start-up sets it; the release reads it on every cast
    int pending_ground_slot = -1; // the bar slot whose ground-area spell waits for a point
    // Kept from the server's monster messages.
    std::unordered_map<std::uint32_t, std::shared_ptr<monster>> monsters_by_server_id;
    // The living monsters within 26 metres of the player, nearest first; rebuilt every
    // frame in place.
    std::vector<std::shared_ptr<unit>> nearby_monsters;
};

// Nothing for result 0; otherwise a yellow line: the slot's spell name (or "slot"),
// ":", and the result's text.
void log_cast_refusal(const player& user, std::size_t slot, cast_result result);

// Casts the waiting ground slot at the point, logs a refusal and clears the slot.
// Nothing happens (and -1 comes back as started) while no slot waits.
cast_result cast_pending_ground_slot(play_casting& state, player& user, const glm::vec3& ground_point);

} // namespace vessarine
