// vessarine::swing_look: how the crescent of a weapon swing looks. A plain value of
// thirteen floats, passed by value to vessarine::effect_manager::add_swing_arc.
#pragma once

#include <glm/vec3.hpp>

namespace vessarine {

struct swing_look {
    glm::vec3 edge_colour{1.0f};  // the bright outer edge
    glm::vec3 inner_colour{1.0f}; // the band inside it
    float reach = 0.0f;           // metres, the arc's radius
    float width = 0.0f;           // metres, the band's width at the middle of the arc
    float arc_degrees = 0.0f;     // the angle the arc spans, centred on the facing
    float tilt_degrees = 0.0f;    // the roll of the arc's plane about the facing
    float sweep_degrees = 0.0f;   // how far the whole arc turns during its life
    float lifetime = 0.0f;        // seconds, used as at least 0.05
    float strength = 0.0f;        // opacity
};

} // namespace vessarine
