// What the effect meshes share besides their curves: the 15-bit colour key that
// caches meshes by colour, the perpendicular frame built about a direction, and the
// fixed light baked into vertex colours so that every effect draws unlit.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

namespace vessarine {

// Five bits a channel, red << 10 | green << 5 | blue; a channel below 0 maps to 0,
// above 1 to 31, otherwise to value * 31 truncated. Colours closer than 1/31 share a key.
std::uint32_t colour_key(float r, float g, float b);
inline std::uint32_t colour_key(const glm::vec3& c) { return colour_key(c.r, c.g, c.b); }

// Two unit vectors u and v that make (u, d, v) perpendicular, for a unit d. The helper
// axis is up while |d.y| < 0.9, else x. A zero d gives not-a-number components.
struct direction_basis {
    glm::vec3 u;
    glm::vec3 v;
};
direction_basis basis_from_direction(const glm::vec3& d);

// The colour lit by a fixed light from above (0.35, 0.85, 0.40), never darker than
// 0.6 of itself, then lifted towards white by whiteness (clamped to 0..1); each
// channel clamped to 0..1. Whiteness 1 gives white whatever the light.
glm::vec3 shade_colour(const glm::vec3& colour, const glm::vec3& normal, float whiteness);

} // namespace vessarine
