// How each spell's particles look: vessarine::particle_look, the settings record from
// which every spell emitter is made (game/effects/spell_particles.h turns one into a
// live emitter), and the pure functions that give a skill's impact burst, a one-colour
// flash, the lasting look worn by the caster of a few skills, and the flash and sparks
// of an element at a point of impact. They read the loaded skill tables
// (game/world/skills.h) and the colour tables (game/effects/spell_elements.h), keep no
// state and return records by value. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vessarine {

struct skill;

// Every field is copied into the emitter made from it.
struct particle_look {
    // zorl::particle_emitter motion style: 0 flame, 1 cloud, 2 spark, 3 falling,
    // 4 swirl, 5 bolt, 6 arc, 7 orbit, 8 vortex, 9 mist, 10 converge, 11 coil, 12 wave.
    std::int32_t style = 0;
    glm::vec3 born{1.0f};  // colour at birth
    glm::vec3 dying{1.0f}; // colour at death
    std::uint64_t count = 0;
    float size = 0;      // metres
    float speed = 0;     // the emitter's own particle speed
    float radius = 0;    // metres, of the birth region
    float lifetime = 0;  // seconds one particle lives
    float duration = 0;  // seconds the emitter stays when once is false
    float rise = 0;      // metres climbed over the duration (negative: sinks)
    float height = 0;    // metres above the given point where it is placed
    float intensity = 0; // brightness at full strength
    bool once = false;   // every particle born once, within births seconds
    float births = 0;    // seconds
    bool dark = false;   // alpha-blended instead of added as light

    bool operator==(const particle_look&) const = default;
};

// The burst that marks where the skill lands, worked out from its ladder, its spell's
// school, targeting, radius and strength, with the hand-tuned looks of 37 skill ids on
// top. A skill without a spell uses the spell record's defaults.
particle_look particle_look_of(const skill& source);

// particle_look_of the skill with that id (the area radius, metres, is then unused);
// a fire-coloured burst sized by the area radius when no skill has the id.
particle_look particle_look_for(const std::string& skill_id, float area_radius);

// A short swirl flash of one colour: size in metres, lifetime in seconds.
particle_look flash_burst_look(const glm::vec3& colour, float size, float lifetime);

// The emitter kept on the caster of "whirlwind" and "undying_rage"; empty for every
// other id.
std::optional<particle_look> lasting_look_for(const std::string& skill_id);

// The flash and then the sparks of the skill's element where it hits, in starting
// order; empty for an unknown id, a skill without an element, or a melee strike
// (single target within 6 metres).
std::vector<particle_look> impact_particles_for(const std::string& skill_id);
// The same into out (emptied first), whose storage a caller keeps.
void impact_particles_into(const std::string& skill_id, std::vector<particle_look>& out);

} // namespace vessarine
