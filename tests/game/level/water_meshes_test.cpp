// The generated meshes of water areas and portal rings, without GL: how finely each
// surface form is divided, that its indices stay in range and face up, and the
// shape and colours of the portal band.
#include "game/level/water_meshes.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vessarine::area_shape;
using vessarine::liquid_kind;

// Callers give both a radius and a size, but the expected counts follow only the one that suits
// the shape: the rectangles below share radius 12 and still differ by their sides.
struct vessarine::level::water_area area(area_shape shape, liquid_kind kind, float radius, glm::vec2 size)
{
    struct vessarine::level::water_area a;
    a.shape = shape;
    a.kind = kind;
    a.radius = radius;
    a.size = size;
    return a;
}

// Every index inside the vertex list and every triangle facing up (+y).
void expect_sound_upward(const vessarine::surface_geometry& g)
{
    // A failed assertion leaves only this helper, and an empty mesh passes it, so the caller
    // compares the counts itself.
    ASSERT_EQ(g.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < g.indices.size(); t += 3) {
        const auto a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
        // The bounds come before the cross product, which reads the vertices by these indices.
        ASSERT_LT(a, g.vertices.size());
        ASSERT_LT(b, g.vertices.size());
        ASSERT_LT(c, g.vertices.size());
        // The cross product points up when a, b, c run counter-clockwise seen from above. A
        // triangle without area gives 0 and fails too, hence the strict comparison.
        const glm::vec3 n = glm::cross(g.vertices[b].position - g.vertices[a].position,
                                       g.vertices[c].position - g.vertices[a].position);
        ASSERT_GT(n.y, 0.0f) << "triangle " << t / 3 << " faces down or is empty";
    }
    for (const auto& v : g.vertices) {
        ASSERT_EQ(v.normal, glm::vec3(0.0f, 1.0f, 0.0f));
        ASSERT_EQ(v.position.y, 0.0f);
        // Positions stay within -1 to 1 even for an area 5000 long, so the mesh does not carry the
        // area's size. The small slack is for rounding.
        ASSERT_LE(std::fabs(v.position.x), 1.0f + 1e-6f);
        ASSERT_LE(std::fabs(v.position.z), 1.0f + 1e-6f);
    }
}

TEST(water_meshes, each_form_is_divided_by_its_size_within_its_limits)
{
    // Converting a NaN to an integer is undefined in C++, so such a size has to be settled before
    // cells are counted; the lowest division is expected for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A grid of n cells a side has (n + 1)² vertices and 2n² triangles. A disc of r rings with s
    // points has 1 + r x s vertices, and s + (r - 1) x s x 2 triangles: a fan round the centre,
    // then bands of quads. Four rings of 32 thus give 129 vertices and 32 + 192 = 224 triangles.
    // Ice is left undivided at any size listed here.
    const struct {
        const char* what;
        struct vessarine::level::water_area area;
        std::size_t vertices, triangles;
    } cases[] = {
        {"lake rectangle 24 x 16: a 4 x 4 grid", area(area_shape::rectangle, liquid_kind::lake, 12, {24, 16}), 25, 32},
        {"the longer side counts", area(area_shape::rectangle, liquid_kind::lake, 12, {3, 52}), 11 * 11, 200},
        {"a tiny rectangle keeps one cell", area(area_shape::rectangle, liquid_kind::lake, 12, {0.5f, 0.2f}), 4, 2},
        {"a huge rectangle stops at 200 cells", area(area_shape::rectangle, liquid_kind::swamp, 12, {5000, 1}),
         201 * 201, 200 * 200 * 2},
        {"a size that is not a number keeps one cell", area(area_shape::rectangle, liquid_kind::lake, 12, {nan, nan}),
         4, 2},
        {"lake circle r 12: 4 rings of 32", area(area_shape::circle, liquid_kind::lake, 12, {}), 129, 224},
        {"lake circle r 100: 20 rings of 78", area(area_shape::circle, liquid_kind::lake, 100, {}), 1 + 20 * 78,
         78 + 19 * 78 * 2},
        {"lake circle r 2000: 200 rings of 192", area(area_shape::circle, liquid_kind::lake, 2000, {}), 1 + 200 * 192,
         192 + 199 * 192 * 2},
        {"ice rectangle: one quad", area(area_shape::rectangle, liquid_kind::ice, 12, {300, 300}), 4, 2},
        {"ice circle: the 64-point disc", area(area_shape::circle, liquid_kind::ice, 500, {}), 65, 64},
    };
    for (const auto& c : cases) {
        // Names the case in every failure below, including those inside the helper, which knows
        // nothing of the table.
        SCOPED_TRACE(c.what);
        const auto& liquid = vessarine::find_liquid(c.area.kind);
        const vessarine::surface_geometry g = vessarine::water_geometry(c.area, liquid);
        EXPECT_EQ(g.vertices.size(), c.vertices);
        EXPECT_EQ(g.indices.size(), c.triangles * 3);
        expect_sound_upward(g);
        for (const auto& v : g.vertices)
            ASSERT_EQ(v.colour, glm::vec3(liquid.colour[0], liquid.colour[1], liquid.colour[2]));
    }
    // Asks for the limits directly: 200 rings and 192 segments at the top, 4 and 32 at the bottom,
    // the latter also for a negative or NaN radius.
    EXPECT_EQ(vessarine::water_disc_rings(2000), 200);
    EXPECT_EQ(vessarine::water_disc_segments(2000), 192);
    EXPECT_EQ(vessarine::water_disc_rings(-5), 4);
    EXPECT_EQ(vessarine::water_disc_segments(nan), 32);
}

TEST(water_meshes, grid_and_disc_vertices_follow_their_rows_and_rings)
{
    // Four cells a side make five vertices a row, so vertex 6 is row 1, column 1 and vertex 24 is
    // the far corner, row 4, column 4.
    const auto grid = vessarine::water_grid(4, glm::vec3(1.0f));
    // Row i, column j: (2j / n - 1, 0, 2i / n - 1) with uv (j / n, i / n).
    EXPECT_EQ(grid.vertices[6].position, glm::vec3(-0.5f, 0.0f, -0.5f));
    EXPECT_EQ(grid.vertices[6].uv, glm::vec2(0.25f, 0.25f));
    EXPECT_EQ(grid.vertices[24].position, glm::vec3(1.0f, 0.0f, 1.0f));
    // Cell (0, 0): (a, b, b + 1) and (a, b + 1, a + 1) with b one row on.
    EXPECT_EQ(std::vector<std::uint32_t>(grid.indices.begin(), grid.indices.begin() + 6),
              (std::vector<std::uint32_t>{0, 5, 6, 0, 6, 1}));

    // Vertex 0 is the centre and ring r starts at 1 + (r - 1) x 32, so the four rings start at 1,
    // 33, 65 and 97.
    const auto disc = vessarine::water_disc(4, 32, glm::vec3(1.0f));
    EXPECT_EQ(disc.vertices[0].uv, glm::vec2(0.5f));
    // Ring 2 (t = 0.5), segment 8 (a quarter turn): (0, 0, 0.5), uv (0.5, 0.75).
    const auto& v = disc.vertices[1 + 32 + 8];
    EXPECT_NEAR(v.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.position.z, 0.5f, 1e-6f);
    EXPECT_NEAR(v.uv.y, 0.75f, 1e-6f);
    // The last fan triangle closes onto the first rim point; the last band quad
    // wraps its ring the same way.
    EXPECT_EQ(std::vector<std::uint32_t>(disc.indices.begin() + 31 * 3, disc.indices.begin() + 32 * 3),
              (std::vector<std::uint32_t>{0, 1, 32}));
    // The last six indices are the quad between rings 3 and 4 at segment 31. Its next segment is 0
    // again, so it joins 96 and 128 to 65 and 97 instead of running on past the ring.
    const std::size_t last = disc.indices.size() - 6;
    EXPECT_EQ(std::vector<std::uint32_t>(disc.indices.begin() + static_cast<std::ptrdiff_t>(last), disc.indices.end()),
              (std::vector<std::uint32_t>{65 + 31, 65, 97, 65 + 31, 97, 97 + 31}));
}

TEST(water_meshes, a_portal_band_of_forty_segments_fades_to_a_quarter_at_the_top)
{
    const glm::vec3 colour(0.62f, 0.42f, 1.0f);
    const auto band = vessarine::portal_ring_geometry(colour, 3.0f, 4.0f);
    // Each of the 40 segments owns four vertices and two triangles; neighbours share no vertices,
    // so segment k starts at vertex 4k.
    ASSERT_EQ(band.vertices.size(), 160u);
    ASSERT_EQ(band.indices.size(), 80u * 3);
    for (std::size_t k = 0; k < 40; ++k) {
        // Corners 0 and 1 are the bottom edge, 2 and 3 the top edge, with 2 above 1.
        const auto* quad = &band.vertices[4 * k];
        EXPECT_EQ(quad[0].colour, colour);
        EXPECT_EQ(quad[1].colour, colour);
        EXPECT_EQ(quad[2].colour, colour * 0.25f);
        EXPECT_EQ(quad[3].colour, colour * 0.25f);
        EXPECT_EQ(quad[0].position.y, 0.0f);
        EXPECT_EQ(quad[2].position.y, 4.0f);
        EXPECT_EQ(quad[2].uv, glm::vec2(1.0f, 1.0f));
        for (int c = 0; c < 4; ++c) {
            const glm::vec3 p = quad[c].position;
            EXPECT_NEAR(std::hypot(p.x, p.z), 3.0f, 1e-5f);
            // A point on the circle divided by the radius 3 is a unit normal pointing outward, and
            // it stays level because the band is upright.
            EXPECT_NEAR(quad[c].normal.x, p.x / 3.0f, 1e-6f);
            EXPECT_NEAR(quad[c].normal.z, p.z / 3.0f, 1e-6f);
            EXPECT_EQ(quad[c].normal.y, 0.0f);
        }
        const auto* idx = &band.indices[6 * k];
        const auto b = static_cast<std::uint32_t>(4 * k);
        EXPECT_EQ(std::vector<std::uint32_t>(idx, idx + 6),
                  (std::vector<std::uint32_t>{b, b + 1, b + 2, b, b + 2, b + 3}));
    }
    // The band closes on itself: the last segment ends where the first begins.
    EXPECT_NEAR(band.vertices[157].position.x, band.vertices[0].position.x, 1e-5f);
    // Vertex 157 is corner 1 of segment 39, the bottom end of the last segment. It is a separate
    // vertex from 0 and its angle is a full turn, so the two agree only within rounding.
    EXPECT_NEAR(band.vertices[157].position.z, band.vertices[0].position.z, 1e-5f);
}

} // namespace
