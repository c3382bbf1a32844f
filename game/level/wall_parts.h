// Parts that both horizon-wall styles build from the scenery kit: rings of side
// faces around a vertical axis, cones of triangles on a ring, and quads that show
// from both sides. Corners run by angle around the axis, x by cosine and z by sine;
// faces count from 0 and odd faces take the odd colour. Internal to the wall builders.
#pragma once

#include "game/level/scenery_geometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine::wall_parts {

inline constexpr float radians_per_degree = 0.017453292f;

inline glm::vec3 corner(const glm::vec3& axis, float radius, float degrees, float y)
{
    const float a = degrees * radians_per_degree;
    return {axis.x + radius * std::cos(a), y, axis.z + radius * std::sin(a)};
}

// `sides` quads between corners j and j + 1 (at first_degrees + j * 360 / sides)
// from y0 to y1, each followed by its cap triangle at y1 when with_caps is set.
inline void ring(scenery_geometry& g, const glm::vec3& axis, int sides, float radius, float first_degrees, float y0,
                 float y1, const glm::vec3& even, const glm::vec3& odd, bool with_caps, const glm::vec3& cap,
                 float inside_y)
{
    const glm::vec3 inside(axis.x, inside_y, axis.z);
    const float step = 360.0f / static_cast<float>(sides);
    for (int j = 0; j < sides; ++j) {
        const float a0 = first_degrees + static_cast<float>(j) * step;
        const float a1 = first_degrees + static_cast<float>(j + 1) * step;
        const glm::vec3 quad[4] = {corner(axis, radius, a0, y0), corner(axis, radius, a1, y0),
                                   corner(axis, radius, a1, y1), corner(axis, radius, a0, y1)};
        g.add_face(quad, 4, inside, j % 2 ? odd : even);
        if (with_caps) {
            const glm::vec3 tri[3] = {{axis.x, y1, axis.z}, quad[3], quad[2]};
            g.add_face(tri, 3, inside, cap);
        }
    }
}

// `sides` triangles from the ring's corners at y to the apex on the axis.
inline void cone(scenery_geometry& g, const glm::vec3& axis, int sides, float radius, float first_degrees, float y,
                 float apex_y, const glm::vec3& even, const glm::vec3& odd, float inside_y)
{
    const glm::vec3 inside(axis.x, inside_y, axis.z);
    const glm::vec3 apex(axis.x, apex_y, axis.z);
    const float step = 360.0f / static_cast<float>(sides);
    for (int j = 0; j < sides; ++j) {
        const glm::vec3 tri[3] = {corner(axis, radius, first_degrees + static_cast<float>(j) * step, y),
                                  corner(axis, radius, first_degrees + static_cast<float>(j + 1) * step, y), apex};
        g.add_face(tri, 3, inside, j % 2 ? odd : even);
    }
}

// The quad twice, facing each way, so a cloth shows from both sides.
inline void both_sides(scenery_geometry& g, const glm::vec3 (&quad)[4], const glm::vec3& colour)
{
    const glm::vec3 centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
    const glm::vec3 n = glm::normalize(glm::cross(quad[1] - quad[0], quad[2] - quad[0]));
    g.add_face(quad, 4, centre - n, colour);
    g.add_face(quad, 4, centre + n, colour);
}

// The horizontal unit vector across a horizontal direction (up x d).
inline glm::vec3 across(const glm::vec3& d) { return glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), d)); }

// Towers along a side of length L: L / every to the nearest integer (halves away
// from zero), at least 1. A spacing that is not above 0 gives 1.
inline int tower_count(float length, float every)
{
    if (!(every > 0.0f))
        return 1;
    // The cap only keeps the conversion defined for a record made in memory; files
    // hold spacings of 20 and more.
    const float count = std::min(std::round(length / every), 1.0e6f);
    return count >= 1.0f ? static_cast<int>(count) : 1;
}

// Moves every position written since `first` by -origin: each side's parts are
// stored relative to the side's origin.
inline void relative_to(scenery_geometry& g, std::size_t first, const glm::vec3& origin)
{
    for (std::size_t i = first; i < g.vertices.size(); ++i)
        g.vertices[i].position -= origin;
}

} // namespace vessarine::wall_parts
