// The effect meshes' geometry without GL: counts, vertex and index orders, the
// double-sided emission, and the shapes' marks (heights, radii, colours).
#include "game/effects/effect_curves.h"
#include "game/effects/effect_meshes.h"
#include "game/effects/effect_shading.h"
#include "game/effects/status_visuals.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

namespace {

using namespace vessarine;

const glm::vec3 violet(0.6f, 0.3f, 0.9f);

std::array<std::uint32_t, 3> triangle(const effect_geometry& g, std::size_t n)
{
    return {g.indices[3 * n], g.indices[3 * n + 1], g.indices[3 * n + 2]};
}

// Every index names a vertex; every triangle has three different corners.
void expect_sound_indices(const effect_geometry& g)
{
    ASSERT_EQ(g.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < g.triangle_count(); ++t) {
        const auto c = triangle(g, t);
        for (std::uint32_t i : c)
            ASSERT_LT(i, g.vertices.size()) << "triangle " << t;
        ASSERT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) << "triangle " << t;
    }
    for (const zorl::vertex& v : g.vertices) {
        EXPECT_EQ(v.joints, glm::vec4(0.0f));
        EXPECT_EQ(v.weights, glm::vec4(0.0f));
    }
}

// Each triangle (a, b, c) at an even place is followed by (a, c, b).
void expect_pairwise_double_sided(const effect_geometry& g)
{
    ASSERT_EQ(g.triangle_count() % 2, 0u);
    for (std::size_t t = 0; t < g.triangle_count(); t += 2) {
        const auto a = triangle(g, t), b = triangle(g, t + 1);
        ASSERT_EQ(a[0], b[0]) << t;
        ASSERT_EQ(a[1], b[2]) << t;
        ASSERT_EQ(a[2], b[1]) << t;
    }
}

TEST(effect_meshes, every_count)
{
    struct {
        const char* name;
        effect_geometry geometry;
        std::size_t vertices, triangles;
    } cases[] = {
        {"ground glow", ground_glow_geometry({0, 0, 0}, violet, 1, {}, 3.0f), 1441, 2808},
        {"ring band", ring_band_geometry(64, violet, 0.14f), 128, 128},
        {"ring band of 4 segments", ring_band_geometry(4, violet, 0.14f), 16, 16},
        {"disc", disc_geometry(64, violet), 65, 64},
        {"disc of no segments", disc_geometry(0, violet), 1, 0},
        {"disc of -3 segments", disc_geometry(-3, violet), 1, 0},
        {"block", block_geometry(violet), 1014, 3456},
        {"thorn", thorn_geometry(violet), 153, 256},
        {"crystal", crystal_geometry(violet), 42, 18},
        {"shock ring", shock_ring_geometry(violet), 192, 512},
        {"emblem", emblem_geometry(violet), 482, 864},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.geometry.vertices.size(), c.vertices);
        EXPECT_EQ(c.geometry.triangle_count(), c.triangles);
        expect_sound_indices(c.geometry);
    }
}

TEST(effect_meshes, ground_glow_order_colours_and_height)
{
    const glm::vec3 centre(10.0f, 2.0f, -4.0f);
    const float radius = 2.0f;
    const auto flat = ground_glow_geometry(centre, violet, 0, {}, radius);
    // Without a ground it lies flat 0.08 above the object's own height.
    for (const auto& v : flat.vertices)
        EXPECT_FLOAT_EQ(v.position.y, 0.08f);
    EXPECT_EQ(flat.vertices[0].uv, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(flat.vertices[0].colour, violet * ground_profile(0, 0.0f));
    // Ring i, point j is vertex 1 + 72 (i - 1) + j: ring 10 point 18 is at a quarter turn, r = 0.5.
    const zorl::vertex& quarter = flat.vertices[1 + 72 * 9 + 18];
    EXPECT_NEAR(quarter.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(quarter.position.z, 0.5f * radius, 1e-5f);
    EXPECT_EQ(quarter.uv, glm::vec2(0.0f, 0.5f));
    EXPECT_EQ(quarter.colour, violet * ground_profile(0, 0.5f));
    EXPECT_EQ(quarter.normal, glm::vec3(0, 1, 0));
    // The fan, then the bands.
    EXPECT_EQ(triangle(flat, 0), (std::array<std::uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(triangle(flat, 71), (std::array<std::uint32_t, 3>{0, 72, 1}));
    EXPECT_EQ(triangle(flat, 72), (std::array<std::uint32_t, 3>{1, 73, 74}));
    EXPECT_EQ(triangle(flat, 73), (std::array<std::uint32_t, 3>{1, 74, 2}));
    EXPECT_EQ(triangle(flat, 2807), (std::array<std::uint32_t, 3>{1 + 72 * 18 + 71, 1 + 72 * 19 + 0, 1 + 72 * 18}));

    // With a ground each vertex sits 0.08 above the ground under it, in the object's frame.
    const ground_height slope = [](float x, float z) { return 0.5f * x + 0.25f * z; };
    const auto shaped = ground_glow_geometry(centre, violet, 0, slope, radius);
    for (const auto& v : shaped.vertices) {
        const float world_ground = slope(centre.x + v.position.x, centre.z + v.position.z);
        ASSERT_NEAR(v.position.y, world_ground - centre.y + 0.08f, 1e-4f);
    }
}

TEST(effect_meshes, ring_band_and_disc)
{
    const auto band = ring_band_geometry(16, violet, 0.14f);
    EXPECT_NEAR(glm::length(band.vertices[0].position), 0.86f, 1e-6f); // vertex 2i inner
    EXPECT_NEAR(glm::length(band.vertices[1].position), 1.0f, 1e-6f);
    EXPECT_EQ(band.vertices[0].uv, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(band.vertices[1].uv, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(triangle(band, 0), (std::array<std::uint32_t, 3>{0, 1, 3}));
    EXPECT_EQ(triangle(band, 1), (std::array<std::uint32_t, 3>{0, 3, 2}));
    EXPECT_EQ(triangle(band, 31), (std::array<std::uint32_t, 3>{30, 1, 0}));
    // A width of 1 or more puts the inner vertices at the centre.
    const auto full = ring_band_geometry(16, violet, 1.5f);
    for (std::size_t i = 0; i < full.vertices.size(); i += 2)
        EXPECT_EQ(full.vertices[i].position, glm::vec3(0.0f));

    const auto disc = disc_geometry(8, violet);
    EXPECT_EQ(disc.vertices[0].position, glm::vec3(0.0f));
    EXPECT_EQ(disc.vertices[0].uv, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(triangle(disc, 7), (std::array<std::uint32_t, 3>{0, 8, 1}));
    for (const auto& v : disc.vertices)
        EXPECT_EQ(v.colour, violet);
}

TEST(effect_meshes, block_is_a_rounded_cube_drawn_from_both_sides)
{
    const auto block = block_geometry(violet);
    float largest = 0.0f;
    for (const auto& v : block.vertices) {
        largest = std::max({largest, std::abs(v.position.x), std::abs(v.position.y), std::abs(v.position.z)});
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(largest, 0.5f, 1e-6f);
    // The centre of the +x face: flat, normal +x, at x = 0.5, whitened by 0.25 only.
    const zorl::vertex& middle = block.vertices[13 * 6 + 6];
    EXPECT_NEAR(middle.position.x, 0.5f, 1e-6f);
    EXPECT_EQ(middle.normal, glm::vec3(1, 0, 0));
    const glm::vec3 expected = shade_colour(violet * 0.85f, {1, 0, 0}, 0.25f);
    EXPECT_NEAR(middle.colour.r, expected.r, 1e-6f);
    // A corner's normal runs along the diagonal, the whitest part.
    const zorl::vertex& corner = block.vertices[0];
    EXPECT_NEAR(std::abs(corner.normal.x), 1.0f / std::sqrt(3.0f), 1e-5f);
    EXPECT_EQ(corner.uv, glm::vec2(0.0f, 0.0f));
    // Outer sides of all faces first, then the inner sides in the same order.
    EXPECT_EQ(triangle(block, 0), (std::array<std::uint32_t, 3>{0, 14, 1}));
    EXPECT_EQ(triangle(block, 1), (std::array<std::uint32_t, 3>{0, 13, 14}));
    EXPECT_EQ(triangle(block, 288), (std::array<std::uint32_t, 3>{169, 183, 170}));
    EXPECT_EQ(triangle(block, 1728), (std::array<std::uint32_t, 3>{0, 1, 14}));
    EXPECT_EQ(triangle(block, 1729), (std::array<std::uint32_t, 3>{0, 14, 13}));
    // Every triangle is present in both windings.
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> seen;
    const auto canonical = [](std::array<std::uint32_t, 3> t) {
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        return std::make_tuple(t[0], t[1], t[2]);
    };
    for (std::size_t t = 0; t < block.triangle_count(); ++t)
        seen.insert(canonical(triangle(block, t)));
    for (std::size_t t = 0; t < 1728; ++t) {
        auto reversed = triangle(block, t);
        std::swap(reversed[1], reversed[2]);
        ASSERT_TRUE(seen.count(canonical(reversed))) << t;
    }
}

TEST(effect_meshes, thorn_rises_and_tapers)
{
    const auto thorn = thorn_geometry(violet);
    // The base ring about (0, -0.1, 0), the tip near (0.512, 0.802, -0.018).
    EXPECT_NEAR(thorn.vertices[0].position.y, -0.1f, 0.08f);
    const zorl::vertex& tip = thorn.vertices[9 * 16];
    EXPECT_NEAR(tip.position.x, 0.512f, 0.01f);
    EXPECT_NEAR(tip.position.y, 0.802f, 0.01f);
    EXPECT_NEAR(tip.position.z, -0.018f, 0.01f);
    // Point 8 repeats point 0 with its own texture coordinate.
    EXPECT_NEAR(glm::length(thorn.vertices[8].position - thorn.vertices[0].position), 0.0f, 1e-5f);
    EXPECT_EQ(thorn.vertices[8].uv, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(triangle(thorn, 0), (std::array<std::uint32_t, 3>{0, 1, 10}));
    EXPECT_EQ(triangle(thorn, 1), (std::array<std::uint32_t, 3>{0, 10, 9}));
}

TEST(effect_meshes, crystal_sides_and_caps)
{
    const auto crystal = crystal_geometry(violet);
    // Side 0: b0, b1, t1, t0, then the cap t0, t1, apex.
    EXPECT_NEAR(crystal.vertices[0].position.x, 0.085f, 1e-6f);
    EXPECT_FLOAT_EQ(crystal.vertices[0].position.y, -0.12f);
    EXPECT_EQ(crystal.vertices[6].position, glm::vec3(0, 1, 0));
    EXPECT_EQ(crystal.vertices[6].uv, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(crystal.vertices[0].uv, glm::vec2(0.0f, 0.0f)); // the base's height is clamped to 0
    // Flat normals pointing outwards (side 0 faces the 30-degree direction).
    const glm::vec3 n = crystal.vertices[0].normal;
    EXPECT_NEAR(std::atan2(n.z, n.x), glm::radians(30.0f), 1e-3f);
    EXPECT_GT(crystal.vertices[4].normal.y, 0.0f);
    // Even sides are whiter than odd ones at the same place.
    EXPECT_GT(crystal.vertices[0].colour.g, crystal.vertices[7].colour.g - 1e-6f);
    EXPECT_EQ(triangle(crystal, 2), (std::array<std::uint32_t, 3>{4, 5, 6}));
    EXPECT_EQ(triangle(crystal, 3), (std::array<std::uint32_t, 3>{7, 8, 9}));
}

TEST(effect_meshes, shock_ring_band_is_coloured_at_093_and_double_sided)
{
    const auto ring = shock_ring_geometry(violet);
    EXPECT_NEAR(glm::length(ring.vertices[0].position), 0.74f, 1e-6f);
    EXPECT_NEAR(glm::length(ring.vertices[1].position), 0.93f, 1e-6f);
    EXPECT_NEAR(glm::length(ring.vertices[2].position), 1.0f, 1e-6f);
    EXPECT_EQ(ring.vertices[0].colour, glm::vec3(0.0f));
    EXPECT_EQ(ring.vertices[1].colour, violet);
    EXPECT_EQ(ring.vertices[2].colour, glm::vec3(0.0f));
    EXPECT_EQ(ring.vertices[1].uv, glm::vec2(0.93f, 0.0f));
    EXPECT_EQ(triangle(ring, 0), (std::array<std::uint32_t, 3>{0, 3, 4}));
    EXPECT_EQ(triangle(ring, 2), (std::array<std::uint32_t, 3>{0, 4, 1}));
    EXPECT_EQ(triangle(ring, 7), (std::array<std::uint32_t, 3>{1, 2, 5}));
    // The last segment closes on the first.
    EXPECT_EQ(triangle(ring, 8 * 63), (std::array<std::uint32_t, 3>{189, 0, 1}));
    expect_pairwise_double_sided(ring);
}

TEST(effect_meshes, emblem_faces_and_outlines)
{
    const auto emblem = emblem_geometry({2.0f, 0.5f, -1.0f});
    const glm::vec3 clamped(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(emblem.vertices[0].position, glm::vec3(0.0f, 0.05f, 0.0f));
    EXPECT_EQ(emblem.vertices[0].colour, 0.06f * clamped);
    EXPECT_EQ(emblem.vertices[0].normal, glm::vec3(0, 0, 1));
    EXPECT_EQ(emblem.vertices[241].normal, glm::vec3(0, 0, -1));
    // The brightest outline (r = 2) starts at the top edge's left end, scaled 0.985.
    const zorl::vertex& bright = emblem.vertices[1 + 48 * 2];
    EXPECT_EQ(bright.colour, clamped);
    EXPECT_NEAR(bright.position.x, -0.4f * 0.985f, 1e-6f);
    EXPECT_NEAR(bright.position.y, 0.45f * 0.985f + 0.05f, 1e-6f);
    EXPECT_EQ(emblem.vertices[1 + 48 * 4].colour, glm::vec3(0.0f));
    // The point of the crest, halfway round the sides, near (0.05, -0.6).
    float lowest = 1.0f;
    for (int i = 0; i < 48; ++i)
        lowest = std::min(lowest, emblem.vertices[1 + 48 * 2 + i].position.y);
    EXPECT_LT(lowest, -0.5f);
    // Front fan (J, J+1+i', J+1+i), back fan reversed; then the bands.
    EXPECT_EQ(triangle(emblem, 0), (std::array<std::uint32_t, 3>{0, 2, 1}));
    EXPECT_EQ(triangle(emblem, 48), (std::array<std::uint32_t, 3>{1, 50, 49}));
    EXPECT_EQ(triangle(emblem, 49), (std::array<std::uint32_t, 3>{1, 2, 50}));
    EXPECT_EQ(triangle(emblem, 432), (std::array<std::uint32_t, 3>{241, 242, 243}));
    EXPECT_EQ(triangle(emblem, 432 + 48), (std::array<std::uint32_t, 3>{242, 290, 291}));
}

} // namespace
