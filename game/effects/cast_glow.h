// The cast glow: the particles that gather at a caster's hand and around its body
// while a spell with a cast time is being cast, and the colour of the circle shown on
// the ground under it. vessarine::cast_particles_look_for gives a skill's glow;
// vessarine::spell_particles::start_cast (game/effects/spell_particles.h) makes it live
// for the length of the cast. Main thread only.
#pragma once

#include "game/effects/particle_look.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vessarine {

// One emitter of a cast glow: its look, and whether it sits at the casting hand
// (else at the unit's feet).
struct cast_emitter : particle_look {
    bool at_hand = false;
};

struct cast_particles_look {
    std::vector<cast_emitter> emitters; // in starting order
    // The cast circle under the caster; zero means no circle.
    glm::vec3 circle_colour{0.0f};
};

// The glow of the skill's spell; empty when no skill has the id, the skill has no
// spell, the spell is instant, the skill is a melee strike (single target within
// 6 metres) or a bow skill.
std::optional<cast_particles_look> cast_particles_look_for(const std::string& skill_id);
// The same into look (its emitters list keeps its storage); false, with look emptied,
// where the above gives nothing.
bool cast_particles_look_into(const std::string& skill_id, cast_particles_look& look);

} // namespace vessarine
