// vessarine::beam_look: how a beam between two points looks (lightning, stabs, shots,
// pillars, healing and shadow beams): its two colour layers, its zig-zag and side
// branches, its life and its flash light. A plain value; the per-spell settings and
// the skill visuals fill it, vessarine::effect_manager::add_beam draws it.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

namespace vessarine {

struct beam_look {
    glm::vec3 core_colour{1.0f};  // the inner layer
    glm::vec3 glow_colour{1.0f};  // the outer layer
    float core_width = 0.0f;      // metres
    // Metres; the outer layer is left out when this or glow_strength is 0 or less.
    float glow_width = 0.0f;
    float core_strength = 0.0f;  // opacity of the inner layer
    float glow_strength = 0.0f;  // opacity of the outer layer
    // Zig-zag amplitude as a share of the beam's length; 0 or less: a straight beam.
    float jitter = 0.0f;
    // Side branches; only a zig-zag beam gets them.
    std::int32_t branches = 0;
    float lifetime = 0.0f;  // seconds, used as at least 0.1
    // The layers and the light blink twice instead of flashing once.
    bool flicker = false;
    float light_intensity = 0.0f;  // peak; 0 or less: no light
    float light_range = 0.0f;      // metres
};

} // namespace vessarine
