/*
 * Computes the vertices and triangle indices of each effect shape from formulas and hands them to
 * the GPU. A *_geometry function fills an effect_geometry, and the matching make_*_mesh function
 * moves the result through upload_effect_mesh together with a new material. Indices are worked out
 * from the order in which vertices were added, so the vertex and index loops of a shape have to
 * change together. The one-sided shapes are wound clockwise as seen from the side their normals
 * point to.
 */
#include "game/effects/effect_meshes.h"

#include "engine/gpu/mesh_3d.h"
#include "game/effects/effect_curves.h"
#include "game/effects/effect_materials.h"
#include "game/effects/effect_shading.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

constexpr float two_pi = glm::two_pi<float>();
const glm::vec3 up(0.0f, 1.0f, 0.0f);
const glm::vec3 black(0.0f);

} // namespace

void effect_geometry::add_vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec3& colour, float u,
                                 float v)
{
    zorl::vertex vertex;
    vertex.position = position;
    vertex.normal = normal;
    vertex.colour = colour;
    vertex.uv = glm::vec2(u, v);
    vertices.push_back(vertex);
}

void effect_geometry::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void effect_geometry::add_both_sides(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    add_triangle(a, b, c);
    add_triangle(a, c, b);
}

effect_geometry ground_glow_geometry(const glm::vec3& centre, const glm::vec3& colour, int profile,
                                     const ground_height& ground, float radius)
{
    constexpr int rings = 20;
    constexpr int points = 72;
    // Heights are relative to centre, because the object itself is placed there: with centre.y at
    // 10 and the ground at 10.5 the vertex gets 0.58. An empty ground function leaves a flat disc.
    // The 0.08 keeps the glow from lying in the ground's own surface.
    const auto height = [&](float x, float z) {
        return ground ? ground(centre.x + x, centre.z + z) - centre.y + 0.08f : 0.08f;
    };

    effect_geometry g;
    g.vertices.reserve(1 + rings * points);
    g.indices.reserve(3 * (points + 2 * points * (rings - 1)));
    g.add_vertex({0.0f, height(0.0f, 0.0f), 0.0f}, up, colour * ground_profile(profile, 0.0f), 0.5f, 0.5f);
    // The ring's cosines and sines are the same for every ring.
    float cosines[points], sines[points];
    for (int j = 0; j < points; ++j) {
        const float a = two_pi * static_cast<float>(j) / static_cast<float>(points);
        cosines[j] = std::cos(a);
        sines[j] = std::sin(a);
    }
    for (int i = 1; i <= rings; ++i) {
        const float r = static_cast<float>(i) / static_cast<float>(rings);
        const glm::vec3 ring_colour = colour * ground_profile(profile, r);
        for (int j = 0; j < points; ++j) {
            const float x = cosines[j] * r * radius;
            const float z = sines[j] * r * radius;
            g.add_vertex({x, height(x, z), z}, up, ring_colour, 0.0f, r);
        }
    }
    // Vertex 0 is the centre, so the first ring is 1 to 72, and the remainder turns the neighbour
    // of 72 back into 1.
    for (std::uint32_t k = 1; k <= points; ++k)
        g.add_triangle(0, k, (k % points) + 1);
    for (std::uint32_t b = 0; b + 1 < rings; ++b) {
        // Ring b starts at o + 1. The last step of the first gap, b = 0 and j = 71, joins 72, 144,
        // 73 and then 72, 73, 1, which closes the ring without extra vertices.
        const std::uint32_t o = points * b;
        for (std::uint32_t j = 0; j < points; ++j) {
            const std::uint32_t next = (j + 1) % points;
            g.add_triangle(o + 1 + j, o + 1 + points + j, o + 1 + points + next);
            g.add_triangle(o + 1 + j, o + 1 + points + next, o + 1 + next);
        }
    }
    return g;
}

effect_geometry ring_band_geometry(int segments, const glm::vec3& colour, float width)
{
    segments = std::max(8, segments);
    // A width of 0.25 gives an inner radius of 0.75; a width of 1 or more puts every inner vertex
    // at the centre, and the band becomes a filled disc.
    const float inner = std::max(0.0f, 1.0f - width);
    effect_geometry g;
    for (int i = 0; i < segments; ++i) {
        const float a = two_pi * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        g.add_vertex({inner * c, 0.0f, inner * s}, up, colour, 0.0f, 0.0f);
        g.add_vertex({c, 0.0f, s}, up, colour, 1.0f, 0.0f);
    }
    const auto n = static_cast<std::uint32_t>(segments);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t next = (i + 1) % n;
        g.add_triangle(2 * i, 2 * i + 1, 2 * next + 1);
        g.add_triangle(2 * i, 2 * next + 1, 2 * next);
    }
    return g;
}

effect_geometry disc_geometry(int segments, const glm::vec3& colour)
{
    effect_geometry g;
    g.add_vertex(glm::vec3(0.0f), up, colour, 0.5f, 0.5f);
    // The centre is already in, so a disc without segments has one vertex and no triangles.
    if (segments <= 0)
        return g;
    for (int i = 0; i < segments; ++i) {
        const float a = two_pi * static_cast<float>(i) / static_cast<float>(segments);
        g.add_vertex({std::cos(a), 0.0f, std::sin(a)}, up, colour, 0.0f, 0.0f);
    }
    const auto n = static_cast<std::uint32_t>(segments);
    for (std::uint32_t i = 0; i < n; ++i)
        g.add_triangle(0, i + 1, ((i + 1) % n) + 1);
    return g;
}

effect_geometry block_geometry(const glm::vec3& colour)
{
    // For each face o points outwards and v cross u equals o. That shared handedness lets one
    // index pattern serve all six faces; a face with u and v swapped would be wound the wrong way
    // round.
    struct face {
        glm::vec3 o, v, u;
    };
    static const face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    constexpr int grid = 13;
    effect_geometry g;
    g.vertices.reserve(6 * grid * grid);
    g.indices.reserve(6 * 6 * 12 * 12 * 2);
    for (const face& f : faces) {
        for (int i = 0; i < grid; ++i) {
            for (int j = 0; j < grid; ++j) {
                const float s = 2.0f * static_cast<float>(i) / 12.0f - 1.0f;
                const float t = 2.0f * static_cast<float>(j) / 12.0f - 1.0f;
                // p lies on a cube of half size 1 and q is the nearest point of an inner box of
                // half size 0.58. The surface is q pushed out by 0.42 along n, then halved, so a
                // flat side ends at 0.5 * (0.58 + 0.42) = 0.5. One coordinate of p is always 1 or
                // -1, so p - q is at least 0.42 long and can be normalised.
                const glm::vec3 p = f.o + s * f.u + t * f.v;
                const glm::vec3 q = glm::clamp(p, glm::vec3(-0.58f), glm::vec3(0.58f));
                const glm::vec3 n = glm::normalize(p - q);
                // edge is 0 where the normal follows an axis and 1 at a corner, where each
                // component is 0.57735 and 1 - 0.57735 equals the divisor. The middle of a cube
                // edge, with two components of 0.7071, gets about 0.69.
                const float edge = (1.0f - std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)})) / 0.4226497f;
                g.add_vertex(0.5f * (q + 0.42f * n), n,
                             shade_colour(colour * (0.85f + 0.15f * edge), n, 0.25f + 0.4f * edge),
                             static_cast<float>(j) / 12.0f, static_cast<float>(i) / 12.0f);
            }
        }
    }
    // Every face's outer side first, then every face's inner side.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t face_index = 0; face_index < 6; ++face_index) {
            for (std::uint32_t i = 0; i < 12; ++i) {
                for (std::uint32_t j = 0; j < 12; ++j) {
                    // 169 is the 13 * 13 vertices of one face. From here, 1 steps along the face's
                    // v axis, 13 along its u axis and 14 to the opposite corner, so these numbers
                    // depend on grid.
                    const std::uint32_t u = 169 * face_index + 13 * i + j;
                    if (pass == 0) {
                        g.add_triangle(u, u + 14, u + 1);
                        g.add_triangle(u, u + 13, u + 14);
                    } else {
                        g.add_triangle(u, u + 1, u + 14);
                        g.add_triangle(u, u + 14, u + 13);
                    }
                }
            }
        }
    }
    return g;
}

namespace {

// The horn's centre line, from u = 0 at the base to u = 1 at the tip. Height runs from -0.1 to
// about 0.80 while the line bends about 0.51 along x.
glm::vec3 thorn_spine(float u)
{
    return {0.34f * (1.0f - std::cos(2.1f * u)), 1.1f * u * (1.0f - 0.18f * u) - 0.1f, 0.07f * std::sin(3.4f * u)};
}

} // namespace

effect_geometry thorn_geometry(const glm::vec3& colour)
{
    effect_geometry g;
    g.vertices.reserve(17 * 9);
    for (int i = 0; i <= 16; ++i) {
        const float u = static_cast<float>(i) / 16.0f;
        // The direction comes from points 0.02 either side; at the two ends the clamp leaves a
        // one-sided difference.
        const glm::vec3 tangent =
            glm::normalize(thorn_spine(std::min(1.0f, u + 0.02f)) - thorn_spine(std::max(0.0f, u - 0.02f)));
        // The spine keeps climbing for u in 0..1, so its tangent is never parallel to z and this
        // cross product does not vanish.
        const glm::vec3 n1 = glm::normalize(glm::cross(tangent, glm::vec3(0.0f, 0.0f, 1.0f)));
        const glm::vec3 n2 = glm::cross(n1, tangent);
        // From 0.078 at the base to 0.003 at the tip, so the last ring is a tiny circle rather
        // than a single point.
        const float r = 0.003f + 0.075f * std::pow(1.0f - u, 0.8f);
        const glm::vec3 centre = thorn_spine(u);
        for (int j = 0; j <= 8; ++j) {
            const float a = two_pi * static_cast<float>(j) / 8.0f;
            const glm::vec3 n = std::cos(a) * n1 + std::sin(a) * n2;
            g.add_vertex(centre + r * n, n, shade_colour(colour * (0.55f + 0.6f * u), n, 0.1f + 0.35f * u),
                         static_cast<float>(j) / 8.0f, u);
        }
    }
    for (std::uint32_t i = 0; i < 16; ++i) {
        for (std::uint32_t j = 0; j < 8; ++j) {
            const std::uint32_t k = 9 * i + j;
            g.add_triangle(k, k + 1, k + 10);
            g.add_triangle(k, k + 10, k + 9);
        }
    }
    return g;
}

effect_geometry crystal_geometry(const glm::vec3& colour)
{
    const glm::vec3 apex(0.0f, 1.0f, 0.0f);
    effect_geometry g;
    for (int s = 0; s < 6; ++s) {
        const float a0 = glm::radians(60.0f * static_cast<float>(s));
        const float a1 = glm::radians(60.0f * static_cast<float>(s + 1));
        const glm::vec3 b0(0.085f * std::cos(a0), -0.12f, 0.085f * std::sin(a0));
        const glm::vec3 b1(0.085f * std::cos(a1), -0.12f, 0.085f * std::sin(a1));
        const glm::vec3 t1(0.07f * std::cos(a1), 0.8f, 0.07f * std::sin(a1));
        const glm::vec3 t0(0.07f * std::cos(a0), 0.8f, 0.07f * std::sin(a0));
        const float side_white = s % 2 == 0 ? 0.22f : 0.08f;
        const float cap_white = side_white + 0.15f;
        // The sides are flat shaded: each one owns its seven vertices, and t0 and t1 are added
        // twice because side and cap need different normals.
        const glm::vec3 side_normal = glm::normalize(glm::cross(t1 - b0, b1 - b0));
        const glm::vec3 cap_normal = glm::normalize(glm::cross(apex - t0, t1 - t0));
        const auto corner = [&](const glm::vec3& p, const glm::vec3& normal, float white) {
            // Height also drives brightness. On an even side, whiteness goes from 0.22 at the
            // base, whose negative height clamps to 0, to 0.288 + 0.22 = 0.508 at the shoulder;
            // the apex of its cap reaches 0.45 + 0.37 = 0.82.
            const float j = std::clamp(p.y, 0.0f, 1.0f);
            g.add_vertex(p, normal, shade_colour(colour * (0.2f * j + 0.8f), normal, 0.45f * j * j + white), 0.0f, j);
        };
        const auto k = static_cast<std::uint32_t>(g.vertices.size());
        corner(b0, side_normal, side_white);
        corner(b1, side_normal, side_white);
        corner(t1, side_normal, side_white);
        corner(t0, side_normal, side_white);
        corner(t0, cap_normal, cap_white);
        corner(t1, cap_normal, cap_white);
        corner(apex, cap_normal, cap_white);
        g.add_triangle(k, k + 1, k + 2);
        g.add_triangle(k, k + 2, k + 3);
        g.add_triangle(k + 4, k + 5, k + 6);
    }
    return g;
}

effect_geometry shock_ring_geometry(const glm::vec3& colour)
{
    constexpr std::uint32_t segments = 64;
    effect_geometry g;
    g.vertices.reserve(3 * segments);
    g.indices.reserve(3 * 8 * segments);
    for (std::uint32_t j = 0; j < segments; ++j) {
        const float a = two_pi * static_cast<float>(j) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        g.add_vertex({0.74f * c, 0.0f, 0.74f * s}, up, black, 0.74f, 0.0f);
        g.add_vertex({0.93f * c, 0.0f, 0.93f * s}, up, colour, 0.93f, 0.0f);
        g.add_vertex({c, 0.0f, s}, up, black, 1.0f, 0.0f);
    }
    for (std::uint32_t j = 0; j < segments; ++j) {
        // Vertices come in threes, inner, bright and outer, so a and b are the inner vertices of
        // two neighbouring segments. The two quads between them meet on the bright circle, from
        // which the colour fades to black both ways.
        const std::uint32_t a = 3 * j, b = 3 * ((j + 1) % segments);
        g.add_both_sides(a, b, b + 1);
        g.add_both_sides(a, b + 1, a + 1);
        g.add_both_sides(a + 1, b + 1, b + 2);
        g.add_both_sides(a + 1, b + 2, a + 2);
    }
    return g;
}

// Takes over the geometry's vectors, so the caller must treat it as spent.
std::shared_ptr<zorl::mesh_3d> upload_effect_mesh(effect_geometry&& geometry,
                                                  const std::shared_ptr<zorl::material>& material)
{
    return std::make_shared<zorl::mesh_3d>(std::move(geometry.vertices), std::move(geometry.indices), nullptr,
                                           material);
}

std::shared_ptr<zorl::mesh_3d> make_ground_glow_mesh(const glm::vec3& centre, const glm::vec3& colour, int profile,
                                                     const ground_height& ground, float radius)
{
    return upload_effect_mesh(ground_glow_geometry(centre, colour, profile, ground, radius), glow_material(1.0f));
}

std::shared_ptr<zorl::mesh_3d> make_ring_band_mesh(int segments, const glm::vec3& colour, float width)
{
    return upload_effect_mesh(ring_band_geometry(segments, colour, width), effect_material(1.0f));
}

std::shared_ptr<zorl::mesh_3d> make_disc_mesh(int segments, const glm::vec3& colour)
{
    return upload_effect_mesh(disc_geometry(segments, colour), effect_material(0.15f));
}

std::shared_ptr<zorl::mesh_3d> make_block_mesh(const glm::vec3& colour)
{
    return upload_effect_mesh(block_geometry(colour), effect_material(0.42f));
}

std::shared_ptr<zorl::mesh_3d> make_thorn_mesh(const glm::vec3& colour)
{
    return upload_effect_mesh(thorn_geometry(colour), effect_material(1.0f));
}

std::shared_ptr<zorl::mesh_3d> make_crystal_mesh(const glm::vec3& colour)
{
    return upload_effect_mesh(crystal_geometry(colour), effect_material(1.0f));
}

std::shared_ptr<zorl::mesh_3d> make_shock_ring_mesh(const glm::vec3& colour)
{
    return upload_effect_mesh(shock_ring_geometry(colour), effect_material(1.0f));
}

} // namespace vessarine
