// The generated meshes of a level's water areas and portals: the four surface forms
// of a water area (a wave grid or a wave disc when its liquid has waves, a single
// quad or a flat disc when it is still) in a unit frame that the instance's scale
// sizes, and the open, fading band of a portal ring. The geometry functions are
// pure and run anywhere; the make_ functions upload and need a current GL context.
#pragma once

#include "game/effects/ring_mesh.h"
#include "game/level/level.h"
#include "game/level/liquids.h"

#include <glm/vec3.hpp>

#include <memory>

namespace zorl {
class mesh_3d;
}

namespace vessarine {

using surface_geometry = flat_geometry;

// Cells along each side of a wavy rectangle: one per 5 units of its longer side,
// 1 to 200.
int water_grid_cells(float first_size, float second_size);
// Rings (one per 5 units of radius, 4 to 200) and segments (one per 8 units of rim,
// 32 to 192) of a wavy circle.
int water_disc_rings(float radius);
int water_disc_segments(float radius);

// (n + 1)² vertices over -1..1 in x and z, two triangles per cell.
surface_geometry water_grid(int cells, glm::vec3 colour);
// A centre vertex and rings × segments rim vertices over the unit disc.
surface_geometry water_disc(int rings, int segments, glm::vec3 colour);
// Four corners of the -1..1 square.
surface_geometry water_quad(glm::vec3 colour);

// The surface mesh of the area in the liquid's colour (without the instance's
// material, which the level scene sets on the instance).
surface_geometry water_geometry(const struct level::water_area& area, const liquid& liquid);
std::shared_ptr<zorl::mesh_3d> make_water_mesh(const struct level::water_area& area, const liquid& liquid);

// A capless tube of 40 segments around the vertical axis from y 0 to height: the
// colour at the foot, a quarter of it at the top.
surface_geometry portal_ring_geometry(glm::vec3 colour, float radius, float height);
// The band with its own unlit, see-through material (opacity 0.42).
std::shared_ptr<zorl::mesh_3d> make_portal_ring_mesh(glm::vec3 colour, float radius, float height);

} // namespace vessarine
