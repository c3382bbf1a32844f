// The small kit that generated scenery (the horizon wall in both styles) is built
// from: the square outline the wall follows and walking along it, the inward normal,
// flat-shaded faces and boxes collected into one vertex/index buffer, the hash that
// gives generated parts their variation, and turning a buffer into a GPU mesh.
//
// All positions are world units, y up; the outline is centred on the world origin,
// where a level's terrain is centred. Faces are flat: every face has vertices of its
// own (three or four), none shared, with a per-face RGB colour and no texture.
#pragma once

#include "engine/gpu/vertex.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zorl {
class mesh_3d;
}

namespace vessarine {

// The world height of the ground at a world (x, z): what the generators read of a
// terrain (zorl::terrain_3d::height_at), kept apart so that they run without one.
using ground_height = std::function<float(float x, float z)>;

// A growing buffer of flat, vertex-coloured faces. Every vertex it writes has uv,
// joints and weights 0.
struct scenery_geometry {
    std::vector<zorl::vertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle

    // One triangle (count 3) or quad (count 4), wound so that its normal points away
    // from `inside`. The first three points must not be collinear.
    void add_face(const glm::vec3* points, std::size_t count, const glm::vec3& inside, const glm::vec3& colour);
    // An upright box whose bottom face is centred on `base`, `length` along dir (a
    // horizontal unit vector) and `width` across it: six quads, bottom, top, the side
    // at -across, the end at +along, the side at +across, the end at -along, their
    // colours scaled by 0.7, 1.08, 1, 0.92, 1, 0.92 (not clamped).
    void add_box(const glm::vec3& base, const glm::vec3& colour, glm::vec3 dir, float length, float width,
                 float height);
    void clear()
    {
        vertices.clear();
        indices.clear();
    }
};

// One side of the wall's outline: a polyline and where its gate stands.
struct wall_edge {
    std::vector<glm::vec3> points;
    float gate_at = -1.0f; // distance along the edge; -1: no gate on this side
};

// Four edges around the origin at distance r: north (z = -r, running towards +x),
// east (x = +r), south (z = +r, towards -x), west; each two points, no gate.
std::vector<wall_edge> square_ring(float r);

// The summed length of the polyline's segments; 0 for fewer than two points.
float edge_length(const wall_edge& edge);

// The point d along the edge and the direction of the segment it lies on. Distances
// before the start give the first point, past the end the last one.
std::pair<glm::vec3, glm::vec3> point_along(const wall_edge& edge, float d);

// The horizontal normal of d (up x d), turned to point from p towards the origin.
// d must have a horizontal component.
glm::vec3 inward_normal(const glm::vec3& p, glm::vec3 d);

// A value in [0, 1) that depends only on (a, b): the variation of generated parts.
// Single precision throughout, so a build gives the same result every time.
float scenery_hash(float a, float b);

// The buffer as a mesh with no texture and a plain material of its own (lit or not,
// the fog limit, no specular highlight); null when the buffer has no indices. Uploads
// at once: needs the GL context.
std::shared_ptr<zorl::mesh_3d> make_scenery_mesh(const scenery_geometry& geometry, bool lit, float fog_limit);

} // namespace vessarine
