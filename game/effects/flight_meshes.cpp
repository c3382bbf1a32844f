/*
 * Builds the arrow, core and streak vertex by vertex and joins them by index. The triangles name
 * vertices by their position in the list, so the order of the add_vertex calls and the index
 * arithmetic below them must change together. Light and fading are baked into the vertex colours,
 * because the meshes are drawn unlit. The make functions pass the finished geometry straight to
 * the upload.
 */
#include "game/effects/flight_meshes.h"

#include "game/effects/effect_materials.h"
#include "game/effects/effect_shading.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

using glm::vec3;

// Vertices 0-3 are the shaft's tail end, 4-7 its front end, 8-11 the base of the head, 12 the tip,
// 13-16 the flat fin and 17-20 the upright fin. The index calls below rely on this numbering.
effect_geometry arrow_geometry(const vec3& colour, float length)
{
    const float l = length;
    const float s = 0.012f * l / 1.1f; // shaft half-width
    const float h = 0.045f * l / 1.1f; // head half-width
    const float f = 0.05f * l / 1.1f;  // fin half-width
    const vec3 up{0, 1, 0};
    const vec3 wood{0.48f, 0.31f, 0.16f};
    const vec3 feather{0.94f, 0.9f, 0.82f};
    effect_geometry g;
    g.vertices.reserve(21);
    // 32 triangles of three: 16 for the shaft, 8 for the head and 8 for the fins, reverse sides
    // included.
    g.indices.reserve(96);
    const vec3 corners[4] = {{s, s, 0}, {s, -s, 0}, {-s, -s, 0}, {-s, s, 0}};
    for (const vec3& c : corners)
        g.add_vertex({c.x, c.y, -0.5f * l}, up, wood, 0, 0);
    for (const vec3& c : corners)
        g.add_vertex({c.x, c.y, 0.32f * l}, up, wood, 0, 0);
    // Side corners keep the full colour and the upper and lower ones 0.8 of it, which gives the
    // unlit head some visible form.
    g.add_vertex({h, 0, 0.32f * l}, up, colour, 0, 0);
    g.add_vertex({0, h, 0.32f * l}, up, 0.8f * colour, 0, 0);
    g.add_vertex({-h, 0, 0.32f * l}, up, colour, 0, 0);
    g.add_vertex({0, -h, 0.32f * l}, up, 0.8f * colour, 0, 0);
    g.add_vertex({0, 0, 0.5f * l}, up, glm::min(vec3(1.0f), 1.35f * colour), 0, 0);
    g.add_vertex({f, 0, -0.5f * l}, up, feather, 0, 0);
    g.add_vertex({-f, 0, -0.5f * l}, up, feather, 0, 0);
    g.add_vertex({-s, 0, -0.28f * l}, up, feather, 0, 0);
    g.add_vertex({s, 0, -0.28f * l}, up, feather, 0, 0);
    g.add_vertex({0, f, -0.5f * l}, up, feather, 0, 0);
    g.add_vertex({0, -f, -0.5f * l}, up, feather, 0, 0);
    g.add_vertex({0, -s, -0.28f * l}, up, feather, 0, 0);
    g.add_vertex({0, s, -0.28f * l}, up, feather, 0, 0);

    // Each side of the shaft is two triangles; n wraps from 3 to 0 to close the last side.
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t n = (j + 1) % 4;
        g.add_both_sides(j, n, n + 4);
        g.add_both_sides(j, n + 4, j + 4);
    }
    for (std::uint32_t j = 8; j < 12; ++j)
        g.add_both_sides(j, j == 11 ? 8 : j + 1, 12);
    g.add_both_sides(13, 14, 15);
    g.add_both_sides(13, 15, 16);
    g.add_both_sides(17, 18, 19);
    g.add_both_sides(17, 19, 20);
    return g;
}

effect_geometry core_geometry(const flight_core& core)
{
    constexpr int rings = 11;
    constexpr int around = 15; // the last repeats the first
    const float r = core.width / 2;
    // The floors are used just in the normal, where a core of zero width or length would otherwise
    // divide by zero; the positions keep the true size.
    const float r_floor = std::max(r, 0.001f);
    effect_geometry g;
    g.vertices.reserve(rings * around);
    g.indices.reserve(560 * 3);
    for (int t = 0; t < rings; ++t) {
        const float a = static_cast<float>(t) * glm::pi<float>() / 10.0f;
        // The half-length changes at the middle ring, where the cosine is practically 0, so the
        // two halves meet without a step. A length of 0.44 gives 0.242 in front and 0.198 behind.
        const float h = (std::cos(a) > 0 ? 0.55f : 0.45f) * core.length;
        const float h_floor = std::max(h, 0.001f);
        const float u = 0.5f * std::cos(a) + 0.5f; // 1 at the front tip, 0 at the back
        for (int i = 0; i < around; ++i) {
            const float b = static_cast<float>(i) * glm::two_pi<float>() / 14.0f;
            const vec3 position{std::cos(b) * std::sin(a) * r, std::sin(b) * std::sin(a) * r, std::cos(a) * h};
            // Dividing each component by its own half-axis gives the true ellipsoid normal; the
            // direction from the centre would lean wrongly on a long, thin core.
            const vec3 normal = glm::normalize(
                vec3(std::cos(b) * std::sin(a) / r_floor, std::sin(b) * std::sin(a) / r_floor, std::cos(a) / h_floor));
            // Evenly lit bodies run from 0.95 brightness at the back to 1.05 at the front, then
            // are capped at 1. Shaded ones run from 0.75 to 1.1 before the fixed light is applied.
            const vec3 colour = core.evenly_lit
                ? glm::min(vec3(1.0f), (core.colour * 0.94f + 0.06f) * (0.95f + 0.1f * u))
                : shade_colour(core.colour * (0.75f + 0.35f * u), normal, 0.3f * u);
            g.add_vertex(position, normal, colour, 0, 0);
        }
    }
    // The last ring and the last column have no neighbour beyond them, which leaves 10 by 14 cells
    // of four triangles: 560.
    for (std::uint32_t t = 0; t + 1 < rings; ++t) {
        for (std::uint32_t i = 0; i + 1 < around; ++i) {
            const std::uint32_t p = around * t + i;
            const std::uint32_t q = p + around;
            g.add_both_sides(p, q, q + 1);
            g.add_both_sides(p, q + 1, p + 1);
        }
    }
    return g;
}

effect_geometry streak_geometry(const vec3& colour, float length, float width)
{
    const vec3 up{0, 1, 0};
    const vec3 black{0.0f};
    effect_geometry g;
    g.vertices.reserve(45);
    g.indices.reserve(128 * 3);
    for (int k = 0; k <= 8; ++k) {
        const float gk = static_cast<float>(k) / 8.0f;
        const float z = -length * gk;
        // The half-width falls from 0.5 of the width at the head to 0.2 at the tail.
        const float d = (1.0f - 0.6f * gk) * width / 2.0f;
        // The centre fades with the square, so halfway back a quarter of the colour is left. The
        // edges are black, which adds nothing under an additive material and so gives soft
        // borders.
        g.add_vertex({0, 0, z}, up, colour * (1.0f - gk) * (1.0f - gk), 0.5f, gk);
        g.add_vertex({d, 0, z}, up, black, 0, gk);
        g.add_vertex({-d, 0, z}, up, black, 1, gk);
        g.add_vertex({0, d, z}, up, black, 0, gk);
        g.add_vertex({0, -d, z}, up, black, 1, gk);
    }
    // Five vertices a station: the centre c, then four edges. Each edge forms a strip with the
    // centre line up to the next station, 8 by 4 strips of four triangles.
    for (std::uint32_t k = 0; k < 8; ++k) {
        const std::uint32_t c = 5 * k;
        const std::uint32_t n = c + 5;
        for (std::uint32_t s = 1; s <= 4; ++s) {
            const std::uint32_t p = c + s;
            g.add_both_sides(c, p, p + 5);
            g.add_both_sides(c, p + 5, n);
        }
    }
    return g;
}

std::shared_ptr<zorl::mesh_3d> make_arrow_mesh(const vec3& colour, float length)
{
    return upload_effect_mesh(arrow_geometry(colour, length), effect_material(1.0f));
}

std::shared_ptr<zorl::mesh_3d> make_core_mesh(const flight_core& core)
{
    return upload_effect_mesh(core_geometry(core), effect_material(1.0f));
}

// The uploaded material is not additive; flights::launch replaces it on each instance, without
// which the black edges would show.
std::shared_ptr<zorl::mesh_3d> make_streak_mesh(const vec3& colour, float length, float width)
{
    return upload_effect_mesh(streak_geometry(colour, length, width), effect_material(1.0f));
}

std::shared_ptr<zorl::material> flight_material(bool additive, float opacity)
{
    return additive ? glow_material(opacity) : effect_material(opacity);
}

} // namespace vessarine
