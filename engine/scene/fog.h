// The fog of a scene: zorl::fog_settings (distance fog and the list of fog banks)
// and zorl::fog_bank_data (one upright cylinder of billowing fog, optionally a ring).
// Lit shaders take the banks as "u_fog_banks[i].<member>" (at most max_fog_banks a
// frame) with "u_fog_bank_count", and distance fog as "u_sky.distance_fog_*".
#pragma once

#include <glm/glm.hpp>

#include <vector>

namespace zorl {

// Banks sent to a shader in one frame, at most.
inline constexpr int max_fog_banks = 16;

struct fog_bank_data {
    bool enabled = false;
    glm::vec3 centre{0.0f}; // world position of the bank's middle
    float radius = 1.0f;    // horizontal, world units
    float inner = 0.0f;     // radius of the hole in the middle; 0 for none
    float bottom = 0.0f;    // height above centre.y
    float top = 0.0f;       // height above centre.y
    float density = 0.0f;
    glm::vec3 color{1.0f};
    float billow = 1.0f; // billow size, world units
    float spin = 0.0f;   // degrees per second
};

struct fog_settings {
    bool distance_fog_enabled = false;
    float distance_fog_near = 0.0f;
    float distance_fog_far = 1000.0f;
    glm::vec3 distance_fog_color{1.0f};
    std::vector<fog_bank_data> banks;
};

// A bank as every sender hands it to a shader: radius and billow raised to at
// least 1, inner to at least 0, spin in radians per second.
fog_bank_data fog_bank_as_sent(const fog_bank_data& bank);

} // namespace zorl
