// The horizon wall around a level: a square wall set in from the terrain's edge,
// with towers along it and one gate, generated from the level's settings as one or
// two flat-shaded meshes per side. The layout and the stone style live here; the
// palisade style is palisade.h. Deterministic: the same settings and ground give the
// same geometry. Main thread only (the meshes are uploaded at once).
#pragma once

#include "game/level/level.h"
#include "game/level/scenery_geometry.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace zorl {
class mesh_3d;
class terrain_3d;
} // namespace zorl

namespace vessarine {

// One generated mesh and the world position of its local origin.
struct placed_mesh {
    std::shared_ptr<zorl::mesh_3d> mesh; // never null in a result
    glm::vec3 position{0.0f};
};

struct horizon_wall_meshes {
    std::vector<placed_mesh> lit;  // walls, towers, roofs, pennants, banners
    std::vector<placed_mesh> glow; // unlit: the palisade's watch fires
};

// One side of a wall before it becomes meshes: its origin (the side's middle on the
// ground) and its parts, positions relative to that origin.
struct horizon_wall_side {
    glm::vec3 origin{0.0f};
    scenery_geometry lit;
    scenery_geometry glow;
};

// The longest side a wall is built for, world units. A level file's terrain size is
// not bounded; a side past this (a terrain of about 20,000 units) gets no wall rather
// than millions of stakes.
inline constexpr float max_wall_side = 20000.0f;

// The four sides of the wall line (terrain_size / 2 - inset from the centre), the
// one that the gate names carrying its gate_at. Empty when the wall is not present,
// the line is 10 or less from the centre, or a side would be longer than
// max_wall_side.
std::vector<wall_edge> horizon_wall_layout(const struct level::horizon_wall& settings, float terrain_size);

// Every side's parts in the wall's style: exactly "palisade" is the palisade, any
// other style the stone wall.
std::vector<horizon_wall_side> build_horizon_wall_geometry(const struct level::horizon_wall& settings,
                                                           const ground_height& height_at, float terrain_size);

// One side in the stone style, positions written minus origin.
void build_stone_side(const struct level::horizon_wall& settings, const ground_height& height_at, const wall_edge& side,
                      const glm::vec3& origin, scenery_geometry& lit);

// The wall as meshes: each side's lit parts with the settings' haze as fog limit,
// its glow parts unlit with half of it. Reads only the terrain's heights.
horizon_wall_meshes build_horizon_wall(const struct level::horizon_wall& settings, const zorl::terrain_3d& terrain,
                                       float terrain_size);

} // namespace vessarine
