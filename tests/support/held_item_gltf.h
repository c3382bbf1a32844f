// Fixtures for the held-item and chest tests: a small rig whose right hand bone
// "hand_r" stands at (0.5, 1.2, 0), turned 90 degrees about z (its y axis points
// along -x) and scaled 2, and rigid items drawn as boxes along their own +y axis
// from the grip (0) to the tip. Written as GLB bytes; loading them needs GL.
#pragma once

#include <glm/glm.hpp>

#include <string>

namespace zorl::test {

inline constexpr glm::vec3 hand_r_position{0.5f, 1.2f, 0.0f};
inline constexpr float hand_r_scale = 2.0f;

// Joints "root" (the hips, at height 1), "spine", "arm_r" and "hand_r", skinned.
std::string hand_rig_glb();

// A blade or staff of the given length with a cross bar at the grip, in one colour.
std::string rod_glb(float length, float half_width, const glm::vec4& colour);

} // namespace zorl::test
