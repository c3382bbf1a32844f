/*
 * Builds vertex and index lists for water surfaces and portal bands, and wraps them in meshes. An
 * area's size is first turned into a bounded cell, ring or segment count, then the matching
 * builder lays out flat vertices in the -1..1 frame, and make_water_mesh moves the finished lists
 * into the mesh. The water builders wind their triangles so that they face up, and colour and
 * texture coordinates are written per vertex. Nothing is kept between calls.
 */
#include "game/level/water_meshes.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/material.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace vessarine {

namespace {

constexpr int portal_segments = 40;
constexpr int still_disc_points = 64;

// trunc(value) held to lo..hi; a value that is not a number counts as too small.
int count_between(float value, int lo, int hi)
{
    // Written as a negated comparison because any comparison with NaN is false: NaN enters this
    // branch and gives lo, where a plain value < lo would let it through to the cast.
    if (!(value >= static_cast<float>(lo)))
        return lo;
    // Tested before the cast, since converting a float beyond int's range is undefined; infinity
    // ends here as hi.
    if (value >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(value);
}

zorl::vertex flat_vertex(glm::vec3 position, glm::vec2 uv, glm::vec3 colour)
{
    zorl::vertex v;
    v.position = position;
    v.normal = glm::vec3(0.0f, 1.0f, 0.0f);
    v.colour = colour;
    v.uv = uv;
    return v;
}

void triangle(surface_geometry& out, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    out.indices.push_back(a);
    out.indices.push_back(b);
    out.indices.push_back(c);
}

glm::vec3 rgb(const liquid& q) { return glm::vec3(q.colour[0], q.colour[1], q.colour[2]); }

} // namespace

int water_grid_cells(float first_size, float second_size)
{
    // A 62 by 30 area gives 62 / 5 = 12.4, so 12 cells, used along both sides: the cells stretch
    // with the instance's scale. fmax passes over a single NaN size and uses the other.
    return count_between(std::fmax(first_size, second_size) / 5.0f, 1, 200);
}

int water_disc_rings(float radius) { return count_between(radius / 5.0f, 4, 200); }

// The rim, 2 pi times the radius, divided by 8. Radius 100 gives 78.5, so 78 segments; radius 40
// gives 31.4, which is raised to 32.
int water_disc_segments(float radius) { return count_between(radius * glm::two_pi<float>() * 0.125f, 32, 192); }

surface_geometry water_grid(int cells, glm::vec3 colour)
{
    // Fewer than one cell would leave no surface and divide by zero in u and v below.
    const int n = cells < 1 ? 1 : cells;
    const auto side = static_cast<std::uint32_t>(n + 1);
    surface_geometry grid;
    grid.vertices.reserve(static_cast<std::size_t>(side) * side);
    grid.indices.reserve(static_cast<std::size_t>(n) * n * 6);
    const float fn = static_cast<float>(n);
    // Rows run along z and columns along x, so vertex (i, j) has index i * side + j. The index
    // loop below relies on this order.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float u = static_cast<float>(j) / fn, v = static_cast<float>(i) / fn;
            grid.vertices.push_back(flat_vertex({2.0f * u - 1.0f, 0.0f, 2.0f * v - 1.0f}, {u, v}, colour));
        }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
            // a is the cell's corner at the smaller x and z, b the one a row further in z. With n
            // = 2, side is 3 and cell (1, 0) has a = 3 and b = 6, giving triangles 3, 6, 7 and 3,
            // 7, 4. Both are counter-clockwise seen from above, matching the upward normal.
            const std::uint32_t a = i * side + j, b = a + side;
            triangle(grid, a, b, b + 1);
            triangle(grid, a, b + 1, a + 1);
        }
    return grid;
}

surface_geometry water_disc(int rings, int segments, glm::vec3 colour)
{
    // At least one ring and three segments, the least that encloses an area; the reserve below
    // also needs r of 1 or more, as 2 * r - 1 would wrap around at 0.
    const int r = rings < 1 ? 1 : rings;
    const int m = segments < 3 ? 3 : segments;
    surface_geometry disc;
    disc.vertices.reserve(1 + static_cast<std::size_t>(r) * static_cast<std::size_t>(m));
    // One triangle per segment in the centre fan and two in each further ring make m * (2r - 1).
    // With 4 rings and 32 segments that is 224 triangles, 672 indices.
    disc.indices.reserve(static_cast<std::size_t>(m) * 3 * (2 * static_cast<std::size_t>(r) - 1));
    // The centre must stay vertex 0: ring k then starts at 1 + (k - 1) * m, which both index loops
    // assume.
    disc.vertices.push_back(flat_vertex(glm::vec3(0.0f), glm::vec2(0.5f), colour));
    for (int k = 1; k <= r; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(r);
        for (int j = 0; j < m; ++j) {
            const float angle = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(m);
            const float c = t * std::cos(angle), s = t * std::sin(angle);
            // The texture is laid flat across the disc rather than wound around it, so the last
            // segment can share the first one's vertices without a seam.
            disc.vertices.push_back(flat_vertex({c, 0.0f, s}, {0.5f + 0.5f * c, 0.5f + 0.5f * s}, colour));
        }
    }
    const auto um = static_cast<std::uint32_t>(m);
    // The modulo joins the last segment back to vertex 1. The next corner is named before the
    // current one to make the triangle face up, as angles grow from x towards z.
    for (std::uint32_t j = 0; j < um; ++j)
        triangle(disc, 0, (j + 1) % um + 1, j % um + 1);
    for (std::uint32_t k = 1; k < static_cast<std::uint32_t>(r); ++k) {
        const std::uint32_t inner = 1 + (k - 1) * um, outer = inner + um;
        for (std::uint32_t j = 0; j < um; ++j) {
            const std::uint32_t a = j % um, b = (j + 1) % um;
            triangle(disc, inner + a, inner + b, outer + b);
            triangle(disc, inner + a, outer + b, outer + a);
        }
    }
    return disc;
}

surface_geometry water_quad(glm::vec3 colour)
{
    surface_geometry quad;
    quad.vertices = {
        flat_vertex({-1.0f, 0.0f, -1.0f}, {0.0f, 0.0f}, colour), flat_vertex({1.0f, 0.0f, -1.0f}, {1.0f, 0.0f}, colour),
        flat_vertex({-1.0f, 0.0f, 1.0f}, {0.0f, 1.0f}, colour), flat_vertex({1.0f, 0.0f, 1.0f}, {1.0f, 1.0f}, colour)};
    // The same vertices and winding as water_grid(1), so a still rectangle and a one-cell wavy one
    // have identical geometry.
    quad.indices = {0, 2, 3, 0, 3, 1};
    return quad;
}

surface_geometry water_geometry(const struct level::water_area& area, const liquid& q)
{
    const bool rectangle = area.shape == area_shape::rectangle;
    if (q.waves > 0.0f) {
        if (rectangle)
            return water_grid(water_grid_cells(area.size.x, area.size.y), rgb(q));
        return water_disc(water_disc_rings(area.radius), water_disc_segments(area.radius), rgb(q));
    }
    return rectangle ? water_quad(rgb(q)) : ring_geometry(still_disc_points, rgb(q));
}

std::shared_ptr<zorl::mesh_3d> make_water_mesh(const struct level::water_area& area, const liquid& q)
{
    // Still round water is the effects' flat disc; its own faint material is never
    // seen, since the level scene gives every surface instance a material of its own.
    if (!(q.waves > 0.0f) && area.shape != area_shape::rectangle)
        return make_ring_mesh(still_disc_points, rgb(q));
    // Covers the three remaining forms; the test above has to stay in step with the last case of
    // water_geometry, which gives the same disc as bare geometry.
    surface_geometry geometry = water_geometry(area, q);
    return std::make_shared<zorl::mesh_3d>(std::move(geometry.vertices), std::move(geometry.indices), nullptr);
}

surface_geometry portal_ring_geometry(glm::vec3 colour, float radius, float height)
{
    surface_geometry band;
    band.vertices.reserve(portal_segments * 4);
    band.indices.reserve(portal_segments * 6);
    const glm::vec3 top = colour * 0.25f;
    // Each segment has four vertices of its own, because u runs from 0 to 1 across every segment
    // and neighbours differ in it at their common edge. The normals there still agree, so shading
    // stays smooth around the band.
    for (int k = 0; k < portal_segments; ++k) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(k) / portal_segments;
        const float a1 = glm::two_pi<float>() * static_cast<float>(k + 1) / portal_segments;
        const glm::vec3 n0(std::cos(a0), 0.0f, std::sin(a0)), n1(std::cos(a1), 0.0f, std::sin(a1));
        const auto corner = [](glm::vec3 position, glm::vec3 normal, glm::vec3 c, glm::vec2 uv) {
            zorl::vertex v;
            v.position = position;
            v.normal = normal;
            v.colour = c;
            v.uv = uv;
            return v;
        };
        band.vertices.push_back(corner(n0 * radius, n0, colour, {0.0f, 0.0f}));
        band.vertices.push_back(corner(n1 * radius, n1, colour, {1.0f, 0.0f}));
        band.vertices.push_back(corner(n1 * radius + glm::vec3(0.0f, height, 0.0f), n1, top, {1.0f, 1.0f}));
        band.vertices.push_back(corner(n0 * radius + glm::vec3(0.0f, height, 0.0f), n0, top, {0.0f, 1.0f}));
        // Four vertices were just pushed for segment k, so its first is 4k: segment 2 uses
        // vertices 8 to 11.
        const auto b = static_cast<std::uint32_t>(4 * k);
        triangle(band, b, b + 1, b + 2);
        triangle(band, b, b + 2, b + 3);
    }
    return band;
}

std::shared_ptr<zorl::mesh_3d> make_portal_ring_mesh(glm::vec3 colour, float radius, float height)
{
    surface_geometry band = portal_ring_geometry(colour, radius, height);
    auto mesh = std::make_shared<zorl::mesh_3d>(std::move(band.vertices), std::move(band.indices), nullptr);
    auto material = std::make_shared<zorl::material>();
    // White ambient and diffuse bring no tint of their own; the hue and the fade towards the top
    // are in the vertex colours.
    material->set_ambient(glm::vec3(1.0f));
    material->set_diffuse(glm::vec3(1.0f));
    material->set_specular(glm::vec3(0.0f));
    material->set_dissolve(0.42f);
    material->set_accept_light(false);
    mesh->set_material(material);
    return mesh;
}

} // namespace vessarine
