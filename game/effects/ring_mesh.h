// The flat disc that still water and ground effects are drawn on: a unit disc in
// the horizontal plane, fanned from its centre, in one colour, with its own unlit,
// faint material. Used by the level scene for still round water and by the effects.
#pragma once

#include "engine/gpu/vertex.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace zorl {
class mesh_3d;
}

namespace vessarine {

struct flat_geometry {
    std::vector<zorl::vertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle
};

// Vertex 0 is the centre (uv 0.5, 0.5), then count rim points at angles 2π i / count
// (uv 0, 0), every normal up, every vertex in the colour; one triangle per rim edge,
// wound counter-clockwise seen from above. A count below 3 is taken as 3.
flat_geometry ring_geometry(int count, glm::vec3 colour);

// The disc uploaded as a mesh (needs a current GL context). Its material is unlit:
// ambient and diffuse (1, 1, 1), no highlights (specular 0, shininess 1), opacity 0.15.
std::shared_ptr<zorl::mesh_3d> make_ring_mesh(int count, glm::vec3 colour);

} // namespace vessarine
