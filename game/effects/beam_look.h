// vessarine::beam_look, how a beam between two points looks (the effect manager's beam
// builder draws it), and the per-spell looks of the beam spells: lightning, smites,
// heals, resurrection, teleport, mind flay and vampiric touch. Pure, main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine {

struct beam_look {
    glm::vec3 core_colour{1.0f}; // the inner layer
    glm::vec3 glow_colour{1.0f}; // the outer layer
    float core_width = 0;        // metres
    float glow_width = 0;        // metres; 0 or less (or no glow strength) leaves the outer layer out
    float core_strength = 0;     // opacity of the inner layer
    float glow_strength = 0;     // opacity of the outer layer
    float jitter = 0;            // zig-zag amplitude, a share of the beam's length; 0 or less: straight
    std::int32_t branches = 0;   // side branches of a zig-zag beam
    float lifetime = 0;          // seconds, used as at least 0.1
    bool flicker = false;        // double blink instead of the plain fade
    float light_intensity = 0;   // peak of the beam's point light; 0 or less: no light
    float light_range = 0;       // metres

    bool operator==(const beam_look&) const = default;
};

// The beam look of the skill id, compared exactly; a thin blue-white beam for any id
// the table does not name.
beam_look beam_look_for(const std::string& skill_id);

} // namespace vessarine
