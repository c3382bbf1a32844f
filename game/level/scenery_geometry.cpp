/*
 * Collects flat faces into a vertex and index buffer, places things along a wall outline and turns
 * the finished buffer into a mesh. Boxes are made through the face routine, which fixes winding
 * and normal from a point inside the solid, so callers may list corners in either direction around
 * a face. The outline helpers work on polylines and do not touch the buffer.
 */
#include "game/level/scenery_geometry.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/material.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

void scenery_geometry::add_face(const glm::vec3* points, std::size_t count, const glm::vec3& inside,
                                const glm::vec3& colour)
{
    // Other counts add nothing; the local array has room for four points.
    if (count != 3 && count != 4)
        return;
    glm::vec3 p[4];
    glm::vec3 centre(0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = points[i];
        centre += points[i];
    }
    centre /= static_cast<float>(count);
    glm::vec3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
    // A normal facing the inside point means the corners run the wrong way round. Reversing them
    // flips the winding, and the normal is negated to match, so the two never disagree.
    if (glm::dot(centre - inside, n) < 0.0f) {
        std::reverse(p, p + count);
        n = -n;
    }
    // Taken before the new vertices are pushed, so it is the index of the face's first corner.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (std::size_t i = 0; i < count; ++i) {
        zorl::vertex v;
        v.position = p[i];
        v.normal = n;
        v.colour = colour;
        vertices.push_back(v);
    }
    indices.insert(indices.end(), {base, base + 1, base + 2});
    // The second triangle shares the diagonal from corner 0 to corner 2, so a quad's corners must
    // run around its outline, not across it.
    if (count == 4)
        indices.insert(indices.end(), {base, base + 2, base + 3});
}

void scenery_geometry::add_box(const glm::vec3& base, const glm::vec3& colour, glm::vec3 dir, float length, float width,
                               float height)
{
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Half the width, across dir. A vertical dir makes the cross product zero, which cannot be
    // normalised.
    const glm::vec3 s = glm::normalize(glm::cross(up, dir)) * (width * 0.5f);
    const glm::vec3 a = dir * (length * 0.5f);
    const glm::vec3 rise(0.0f, height, 0.0f);
    const glm::vec3 b0 = base - a - s, b1 = base + a - s, b2 = base + a + s, b3 = base - a + s;
    const glm::vec3 t0 = b0 + rise, t1 = b1 + rise, t2 = b2 + rise, t3 = b3 + rise;
    const glm::vec3 inside = base + rise * 0.5f;

    const glm::vec3 bottom[4] = {b0, b1, b2, b3};
    const glm::vec3 top[4] = {t0, t1, t2, t3};
    const glm::vec3 side_minus[4] = {b0, b1, t1, t0};
    const glm::vec3 end_plus[4] = {b1, b2, t2, t1};
    const glm::vec3 side_plus[4] = {b2, b3, t3, t2};
    const glm::vec3 end_minus[4] = {b3, b0, t0, t3};
    add_face(bottom, 4, inside, colour * 0.7f);
    add_face(top, 4, inside, colour * 1.08f);
    add_face(side_minus, 4, inside, colour);
    add_face(end_plus, 4, inside, colour * 0.92f);
    add_face(side_plus, 4, inside, colour);
    add_face(end_minus, 4, inside, colour * 0.92f);
}

std::vector<wall_edge> square_ring(float r)
{
    const glm::vec3 c[4] = {{-r, 0.0f, -r}, {r, 0.0f, -r}, {r, 0.0f, r}, {-r, 0.0f, r}};
    std::vector<wall_edge> edges(4);
    for (int i = 0; i < 4; ++i)
        edges[i].points = {c[i], c[(i + 1) % 4]};
    return edges;
}

float edge_length(const wall_edge& edge)
{
    float length = 0.0f;
    for (std::size_t i = 1; i < edge.points.size(); ++i)
        length += glm::length(edge.points[i] - edge.points[i - 1]);
    return length;
}

std::pair<glm::vec3, glm::vec3> point_along(const wall_edge& edge, float d)
{
    const glm::vec3 east(1.0f, 0.0f, 0.0f);
    if (edge.points.size() < 2)
        return {edge.points.empty() ? glm::vec3(0.0f) : edge.points.back(), east};
    std::size_t segment = 0;
    const std::size_t last = edge.points.size() - 2;
    // Uses up whole segments until the rest of d fits in one. With segments of 4 and 6 and d = 7,
    // the first leaves 3 and the point lies halfway along the second. The last segment takes
    // whatever remains.
    for (;; ++segment) {
        const float len = glm::length(edge.points[segment + 1] - edge.points[segment]);
        if (len >= d || segment == last)
            break;
        d -= len;
    }
    const glm::vec3 start = edge.points[segment];
    const glm::vec3 along = edge.points[segment + 1] - start;
    const float len = glm::length(along);
    // Two equal points have no direction, and dividing by their distance would give no usable
    // number; east stands in.
    if (len <= 0.0f)
        return {start, east};
    const float f = std::clamp(d / len, 0.0f, 1.0f);
    return {start + along * f, along / len};
}

glm::vec3 inward_normal(const glm::vec3& p, glm::vec3 d)
{
    glm::vec3 n = glm::normalize(glm::vec3(d.z, 0.0f, -d.x));
    // For p = (0, 0, -10) and d = (1, 0, 0) the first normal is (0, 0, -1), pointing outward, so
    // it is flipped to (0, 0, 1).
    if (glm::dot(-p, n) < 0.0f)
        n = -n;
    return n;
}

float scenery_hash(float a, float b)
{
    // Keeps the fraction of a strongly magnified sine, so nearby inputs give unrelated values.
    // Changing a constant changes the look of whatever is generated from it.
    const float v = std::sin(a * 12.9898f + b * 78.233f) * 43758.547f;
    const float f = v - std::floor(v);
    // A tiny negative v rounds v - floor(v) up to exactly 1; keep the promise of [0, 1).
    return std::min(f, 0x1.fffffep-1f);
}

std::shared_ptr<zorl::mesh_3d> make_scenery_mesh(const scenery_geometry& geometry, bool lit, float fog_limit)
{
    if (geometry.indices.empty())
        return nullptr;
    auto mesh = std::make_shared<zorl::mesh_3d>(geometry.vertices, geometry.indices, nullptr);
    auto material = std::make_shared<zorl::material>();
    material->set_accept_light(lit);
    material->set_fog_limit(fog_limit);
    material->set_specular(glm::vec3(0.0f));
    mesh->set_material(material);
    return mesh;
}

} // namespace vessarine
