// The solid parts of a projectile: an arrow, a glowing ellipsoid core and a streak
// that trails behind it, each in the projectile's own frame (local +z along the
// direction of flight, origin at the projectile), double-sided (every triangle is
// followed by its reverse) and drawn unlit from per-vertex colours. The flights build
// each once per spell id and kind and share it. The *_geometry builders hold no state
// and run anywhere; the make_* uploads need the GL context (main thread).
#pragma once

#include "game/effects/effect_meshes.h"
#include "game/effects/flight_look.h"

#include <glm/vec3.hpp>

#include <memory>

namespace zorl {
class material;
class mesh_3d;
} // namespace zorl

namespace vessarine {

// Shaft, four-sided head and two crossed fins: 21 vertices, 32 triangles. Every size
// scales with the length (metres); a length of 1.1 has a shaft half-width of 0.012.
effect_geometry arrow_geometry(const glm::vec3& colour, float length);
// An ellipsoid of 11 rings of 15 vertices (165) and 560 triangles, reaching 0.55 of
// the core's length in front of the origin and 0.45 behind.
effect_geometry core_geometry(const flight_core& core);
// Two crossed ribbons from the origin back to z = -length, tapering to 0.4 of their
// width and fading from the colour to black: 45 vertices, 128 triangles.
effect_geometry streak_geometry(const glm::vec3& colour, float length, float width);

// The geometry above, uploaded with effect_material(1) as the mesh's own material.
std::shared_ptr<zorl::mesh_3d> make_arrow_mesh(const glm::vec3& colour, float length);
std::shared_ptr<zorl::mesh_3d> make_core_mesh(const flight_core& core);
std::shared_ptr<zorl::mesh_3d> make_streak_mesh(const glm::vec3& colour, float length, float width);

// The material a translucent core (alpha) or a streak (additive) gets of its own:
// glow_material(opacity) when additive, else effect_material(opacity).
std::shared_ptr<zorl::material> flight_material(bool additive, float opacity);

} // namespace vessarine
