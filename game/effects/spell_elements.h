// The colour vocabulary of every spell visual: the element a skill shows (from the
// school ladder that holds it, else from its spell's school), the particle colours of
// a spell school, and the three colours of an element. Pure functions on the loaded
// skill tables (game/world/skills.h); used by the particle looks, the cast glows, the
// skill visuals, the flight looks and the choice of a fight sound. Main thread only,
// like the skill tables they read.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine {

// A zorl::particle_emitter motion style and two colours (linear RGB, 0..1).
struct school_colour_set {
    std::int32_t style = 0; // 0 flame, 1 cloud, 2 spark, 4 swirl
    glm::vec3 born{0.0f};   // colour a particle is born with
    glm::vec3 dying{0.0f};  // colour a particle fades to
};

// Three colours of an element, lightest first (linear RGB, 0..1).
struct element_colour_set {
    glm::vec3 bright{0.0f}; // cores, sparks, first emitters
    glm::vec3 mid{0.0f};    // glows, lights, flashes
    glm::vec3 deep{0.0f};   // what particles fade to
};

// The set of a spell's "school" text, compared exactly; every text the table does not
// name ("fire", empty, "Frost") gets the fire set.
school_colour_set school_colours(const std::string& school);

// "fire", "ice", "lightning", "holy", "shadow", "nature", "arcane", or empty when the
// skill shows no element (no such skill, a skill on any other ladder, or a spell school
// that has none). "lightning" only ever comes from a ladder.
std::string visual_element_of(const std::string& skill_id);

// The set of an element text, compared exactly; every other text, "arcane" and the
// empty text included, gets the arcane set. Callers that mean "no element" test the
// text before asking.
element_colour_set element_colours(const std::string& element);

} // namespace vessarine
