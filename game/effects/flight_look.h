// How a projectile looks while it flies: vessarine::flight_look (the meshes it carries,
// the emitters that fly with it, its trail puffs, its spin and its light) and
// flight_look_for, which gives the look of a spell id. The look depends only on the
// id, on whether the skill is a bow skill, on its element and, for spells without a
// look of their own, on its spell's colour; so one spell id always asks for the same
// meshes, which the flights cache by id. Pure, main thread only (reads the skill tables).
#pragma once

#include "game/effects/particle_look.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vessarine {

// The glowing body of a projectile, an ellipsoid along the direction of flight.
struct flight_core {
    glm::vec3 colour{1.0f};      // the body
    glm::vec3 glow_colour{1.0f}; // the halo swirl around the body
    float length = 0;            // metres along the flight; 0.55 of it in front of the centre
    float width = 0;             // metres, diameter across the flight
    float opacity = 1;           // below 1 the body gets a translucent material of its own
    float halo_size = 0;         // size factor of the halo particles
    float halo_intensity = 0;    // brightness factor of the halo particles
    bool evenly_lit = true;      // false: shaded against the fixed effect light

    bool operator==(const flight_core&) const = default;
};

// An emitter that flies with the projectile. An oriented one turns with the flight so
// that its local +y points along the direction of flight.
struct flight_layer : particle_look {
    bool oriented = false;

    bool operator==(const flight_layer&) const = default;
};

struct flight_look {
    std::string spell_id; // the stem of the mesh cache keys
    std::optional<flight_core> core;
    std::optional<glm::vec3> arrow_colour; // an arrow is built only when set
    float arrow_length = 1.5f;             // metres, tip to tail
    glm::vec3 streak_colour{0.0f};         // all zero: no streak
    float streak_length = 2.5f;            // metres; also the distance over which it grows in
    float streak_width = 0.2f;             // metres, at its head
    float streak_opacity = 0.5f;           // of its additive material
    std::vector<flight_layer> layers;
    std::optional<particle_look> puff; // the trail puff
    float puff_interval = 0.035f;      // seconds between two puffs
    float spin = 0;                    // degrees per second about the direction of flight
    glm::vec3 light_colour{0.0f};      // all zero: no light
    float light_range = 7;             // metres
    float light_intensity = 2;

    bool operator==(const flight_look&) const = default;
};

// The look of the spell id; never fails. Bow skills get an arrow with a streak, the
// meteor and the fire, ice, lightning, shadow and arcane spells a core, everything
// else (an unknown id too) the plain look of two emitters in the spell's colour.
flight_look flight_look_for(const std::string& spell_id);

} // namespace vessarine
