// The effect meshes: ground glows, ring bands, discs, ice blocks, thorns, crystals
// and shock rings, each built at run time from per-vertex colours (no texture) and
// drawn unlit with the effect materials. Building the vertices and indices
// (*_geometry) is kept apart from the upload (make_*_mesh), so that the shapes can
// be checked without a GL context.
//
// Vertex and index orders are fixed (caches, tests and pictures rely on them).
// Where a shape is double-sided every triangle is present in both windings. The
// make_* functions create GL objects and so run on the main thread with the
// context current; the geometry functions hold no state and run anywhere.
#pragma once

#include "engine/gpu/vertex.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorl {
class material;
class mesh_3d;
} // namespace zorl

namespace vessarine {

// The ground's world height at a world (x, z); play points it at the terrain.
using ground_height = std::function<float(float x, float z)>;

// Vertices and triangle indices (three a triangle) of one effect mesh.
struct effect_geometry {
    std::vector<zorl::vertex> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t triangle_count() const { return indices.size() / 3; }
    // One vertex with the normal, colour and uv given; joints and weights zero.
    void add_vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec3& colour, float u, float v);
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // The triangle, then the same in the other winding (a, c, b).
    void add_both_sides(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

// A glowing disc that lies on the ground, in the frame of an object placed at
// centre: 1 + 20 rings of 72 vertices (1,441) and 2,808 triangles. Each vertex sits
// 0.08 above the ground under it (0.08 above centre without a ground), its colour
// colour * ground_profile(profile, its radius fraction).
effect_geometry ground_glow_geometry(const glm::vec3& centre, const glm::vec3& colour, int profile,
                                     const ground_height& ground, float radius);
// A flat ring in the xz plane, outer radius 1, inner 1 - width (at least 0); segments
// at least 8. Vertex 2i inner, 2i + 1 outer.
effect_geometry ring_band_geometry(int segments, const glm::vec3& colour, float width);
// A flat filled disc of radius 1 in the xz plane: the centre and segments rim vertices;
// the centre alone for segments of 0 or less.
effect_geometry disc_geometry(int segments, const glm::vec3& colour);
// A cube from -0.5 to 0.5 with its edges and corners rounded (radius 0.21), shaded and
// whitened along its curves; double-sided: 1,014 vertices, 3,456 triangles.
effect_geometry block_geometry(const glm::vec3& colour);
// A bent horn tapering to a point, rising about 0.9 from just below its origin:
// 17 rings of 9 vertices (153), 256 triangles, one-sided.
effect_geometry thorn_geometry(const glm::vec3& colour);
// A six-sided crystal on its origin with a pointed cap: 42 vertices, 18 triangles, one-sided.
effect_geometry crystal_geometry(const glm::vec3& colour);
// A thin band in the xz plane, black at 0.74 and 1 of its radius and in the colour at
// 0.93: 64 segments of 3 vertices (192), 512 triangles, double-sided. Drawn additive
// the black edges vanish.
effect_geometry shock_ring_geometry(const glm::vec3& colour);

// Uploads the geometry as a mesh without a texture and gives it the material.
std::shared_ptr<zorl::mesh_3d> upload_effect_mesh(effect_geometry&& geometry,
                                                  const std::shared_ptr<zorl::material>& material);

// The geometry above, uploaded with its mesh material.
std::shared_ptr<zorl::mesh_3d> make_ground_glow_mesh(const glm::vec3& centre, const glm::vec3& colour, int profile,
                                                     const ground_height& ground, float radius); // glow_material(1)
std::shared_ptr<zorl::mesh_3d> make_ring_band_mesh(int segments, const glm::vec3& colour,
                                                   float width);                      // effect_material(1)
std::shared_ptr<zorl::mesh_3d> make_disc_mesh(int segments, const glm::vec3& colour); // effect_material(0.15)
std::shared_ptr<zorl::mesh_3d> make_block_mesh(const glm::vec3& colour);              // effect_material(0.42)
std::shared_ptr<zorl::mesh_3d> make_thorn_mesh(const glm::vec3& colour);              // effect_material(1)
std::shared_ptr<zorl::mesh_3d> make_crystal_mesh(const glm::vec3& colour);            // effect_material(1)
std::shared_ptr<zorl::mesh_3d> make_shock_ring_mesh(const glm::vec3& colour);         // effect_material(1)

} // namespace vessarine
