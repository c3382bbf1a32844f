/*
 * Lists the 24 corners and 36 indices of a box once, in two constant vectors, and hands both to
 * mesh_3d for each boxmesh made. The indices rest on the corners standing in groups of four, one
 * group a face.
 */
#include "engine/gpu/boxmesh.h"

#include <array>

namespace zorl {

namespace {

// The cross is four columns by three rows, so u goes in quarters and v in thirds: the -z face
// takes u 0.25 to 0.5 and v 1/3 to 2/3.
constexpr float third = 1.0f / 3.0f;
constexpr float two_thirds = 2.0f / 3.0f;

vertex corner(float x, float y, float z, float u, float v)
{
    // Only position and uv are set here; the other fields keep what a new vertex starts with.
    vertex out;
    out.position = {x, y, z};
    out.uv = {u, v};
    return out;
}

// Built before main runs and shared by every box, which copies them.
const std::vector<vertex> box_vertices = {
    // z = -0.5
    corner(-0.5f, -0.5f, -0.5f, 0.25f, third),
    corner(-0.5f, 0.5f, -0.5f, 0.25f, two_thirds),
    corner(0.5f, 0.5f, -0.5f, 0.5f, two_thirds),
    corner(0.5f, -0.5f, -0.5f, 0.5f, third),
    // z = +0.5
    corner(-0.5f, -0.5f, 0.5f, 1.0f, third),
    corner(-0.5f, 0.5f, 0.5f, 1.0f, two_thirds),
    corner(0.5f, 0.5f, 0.5f, 0.75f, two_thirds),
    corner(0.5f, -0.5f, 0.5f, 0.75f, third),
    // x = -0.5, corners in (y, z)
    corner(-0.5f, -0.5f, 0.5f, 0.0f, third),
    corner(-0.5f, 0.5f, 0.5f, 0.0f, two_thirds),
    corner(-0.5f, 0.5f, -0.5f, 0.25f, two_thirds),
    corner(-0.5f, -0.5f, -0.5f, 0.25f, third),
    // x = +0.5
    corner(0.5f, -0.5f, 0.5f, 0.75f, third),
    corner(0.5f, 0.5f, 0.5f, 0.75f, two_thirds),
    corner(0.5f, 0.5f, -0.5f, 0.5f, two_thirds),
    corner(0.5f, -0.5f, -0.5f, 0.5f, third),
    // y = -0.5, corners in (x, z)
    corner(-0.5f, -0.5f, 0.5f, 0.25f, 0.0f),
    corner(-0.5f, -0.5f, -0.5f, 0.25f, third),
    corner(0.5f, -0.5f, -0.5f, 0.5f, third),
    corner(0.5f, -0.5f, 0.5f, 0.5f, 0.0f),
    // y = +0.5
    corner(-0.5f, 0.5f, 0.5f, 0.25f, 1.0f),
    corner(-0.5f, 0.5f, -0.5f, 0.25f, two_thirds),
    corner(0.5f, 0.5f, -0.5f, 0.5f, two_thirds),
    corner(0.5f, 0.5f, 0.5f, 0.5f, 1.0f),
};

const std::vector<std::uint32_t> box_indices = [] {
    std::vector<std::uint32_t> out;
    for (std::uint32_t face = 0; face < 6; ++face) {
        // The face's first corner in box_vertices: face 2, x = -0.5, starts at 8.
        const std::uint32_t b = 4 * face;
        // Two triangles that share the diagonal from b to b + 2; face 1 gives 4, 5, 6 and 6, 7, 4.
        for (std::uint32_t i : {b, b + 1, b + 2, b + 2, b + 3, b})
            out.push_back(i);
    }
    return out;
}();

} // namespace

boxmesh::boxmesh() : mesh_3d(box_vertices, box_indices, nullptr) {}

boxmesh::~boxmesh() = default;

} // namespace zorl
