// vessarine::world_event: one thing that happened to units in the world (arrival,
// departure, a cast started, finished or cancelled, damage, healing, death, loot
// dropped or taken), as the world list, combat, casting and play post it and the
// visuals, sounds and log lines hear it. Fields an event does not use stay zero.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine {

enum class world_event_kind : std::int32_t {
    spawned = 0,
    despawned = 1,
    cast_started = 2,
    cast_finished = 3,
    cast_cancelled = 4,
    damaged = 5,
    healed = 6,
    died = 7,
    item_dropped = 8,
    item_taken = 9,
};

// "spawned", "despawned", "cast started", ... ; "unknown" for any other value.
const char* world_event_kind_name(world_event_kind kind);

struct world_event {
    world_event_kind kind = world_event_kind::spawned;
    // Unit ids; 0 when none. The source caused it (caster, attacker, healer, the unit
    // whose loot it is); the subject is the unit it happened to, or a cast's target.
    std::uint32_t source = 0;
    std::uint32_t subject = 0;
    std::string spell; // the spell, status effect or attack involved ("claw")
    float amount = 0;  // health actually taken or given
    // The subject's position for arrivals and combat, a cast's target point, the
    // ground point of loot; world metres.
    glm::vec3 position{0.0f};
    float radius = 0; // metres, a finished cast's area
    std::string item; // the dropped or taken item's id
    std::int32_t count = 0;
    std::int64_t coins = 0;
};

} // namespace vessarine
