// The flight meshes' shapes without a GL context: counts, sizes, colours, the
// double-sided emission, and the core's and streak's extents.
#include "game/effects/flight_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using glm::vec3;
using vessarine::effect_geometry;

// Starts inside out, with low far above high, so the first vertex replaces both. A geometry
// without vertices would keep these start values.
struct extent {
    vec3 low{1e9f};
    vec3 high{-1e9f};
};

extent extent_of(const effect_geometry& g)
{
    extent e;
    for (const auto& v : g.vertices) {
        // glm::min and glm::max work per component, so the corners of the box may come from
        // different vertices.
        e.low = glm::min(e.low, v.position);
        e.high = glm::max(e.high, v.position);
    }
    return e;
}

// Every even triangle is followed by itself in the other winding.
void expect_double_sided(const effect_geometry& g, const char* what)
{
    // Six indices make one triangle seen from both sides: a, b, c and then a, c, b, for example 0,
    // 1, 2, 0, 2, 1. ASSERT stops here on a broken count, since the loop reads up to t + 5.
    ASSERT_EQ(g.indices.size() % 6, 0u) << what;
    for (std::size_t t = 0; t < g.indices.size(); t += 6) {
        EXPECT_EQ(g.indices[t], g.indices[t + 3]) << what << " triangle " << t / 3;
        EXPECT_EQ(g.indices[t + 1], g.indices[t + 5]) << what << " triangle " << t / 3;
        EXPECT_EQ(g.indices[t + 2], g.indices[t + 4]) << what << " triangle " << t / 3;
    }
    // The indices are unsigned, so the upper bound is the only one to check.
    for (std::uint32_t i : g.indices)
        ASSERT_LT(i, g.vertices.size()) << what;
}

TEST(flight_meshes, counts_and_double_sides)
{
    vessarine::flight_core core{{1, 0.5f, 0.2f}, {1, 0.3f, 0}, 0.5f, 0.4f, 1, 2, 0.4f, true};
    const effect_geometry arrow = vessarine::arrow_geometry({1, 0.5f, 0.2f}, 1.1f);
    const effect_geometry body = vessarine::core_geometry(core);
    const effect_geometry streak = vessarine::streak_geometry({1, 0.8f, 0.4f}, 5, 0.05f);
    // The counts follow from the grids. The core has 11 rings of 15 vertices, the last closing a
    // ring of 14 sides: 10 x 14 x 2 triangles, doubled, are 560. The streak has 9 rows of 5, a
    // centre and four spokes: 8 x 4 x 2, doubled, are 128.
    EXPECT_EQ(arrow.vertices.size(), 21u);
    EXPECT_EQ(arrow.triangle_count(), 32u);
    EXPECT_EQ(body.vertices.size(), 165u);
    EXPECT_EQ(body.triangle_count(), 560u);
    EXPECT_EQ(streak.vertices.size(), 45u);
    EXPECT_EQ(streak.triangle_count(), 128u);
    expect_double_sided(arrow, "arrow");
    expect_double_sided(body, "core");
    expect_double_sided(streak, "streak");
}

TEST(flight_meshes, the_arrow_scales_with_its_length_and_never_overbrightens)
{
    const vec3 colour{0.9f, 0.8f, 0.2f};
    const effect_geometry a = vessarine::arrow_geometry(colour, 1.1f);
    // Vertices are picked by index here and below, so the order in which the arrow is built is
    // fixed by this test: adding or moving vertices means new indices.
    EXPECT_NEAR(a.vertices[0].position.x, 0.012f, 1e-6f); // shaft
    EXPECT_NEAR(a.vertices[8].position.x, 0.045f, 1e-6f); // head
    EXPECT_NEAR(a.vertices[13].position.x, 0.05f, 1e-6f); // fin
    EXPECT_NEAR(a.vertices[12].position.z, 0.55f, 1e-6f); // tip
    EXPECT_NEAR(a.vertices[0].position.z, -0.55f, 1e-6f); // tail
    const effect_geometry b = vessarine::arrow_geometry(colour, 2.2f);
    // Twice the length doubles the thickness as well: 0.012 becomes 0.024 and the fin's 0.05
    // becomes 0.1, so the arrow keeps its proportions.
    EXPECT_NEAR(b.vertices[0].position.x, 0.024f, 1e-6f);
    EXPECT_NEAR(b.vertices[8].position.x, 0.09f, 1e-6f);
    EXPECT_NEAR(b.vertices[17].position.y, 0.1f, 1e-6f);
    EXPECT_NEAR(b.vertices[12].position.z, 1.1f, 1e-6f);
    // Tip: 1.35 x colour capped at 1 per component; head sides on y darker.
    EXPECT_FLOAT_EQ(a.vertices[12].colour.r, 1.0f);
    EXPECT_FLOAT_EQ(a.vertices[12].colour.g, 1.0f);
    EXPECT_FLOAT_EQ(a.vertices[12].colour.b, 0.27f);
    EXPECT_FLOAT_EQ(a.vertices[9].colour.r, 0.8f * colour.r);
    EXPECT_FLOAT_EQ(a.vertices[8].colour.r, colour.r);
    // One upward normal for the whole arrow: the difference between its sides lies in the vertex
    // colours, not in the normals.
    for (const auto& v : a.vertices)
        EXPECT_EQ(v.normal, vec3(0, 1, 0));
}

TEST(flight_meshes, the_core_reaches_further_in_front_than_behind)
{
    vessarine::flight_core core{{0.5f, 0.5f, 1}, {0, 0, 1}, 2.0f, 1.0f, 1, 0, 0, true};
    const extent e = extent_of(vessarine::core_geometry(core));
    // The length of 2 is kept, but shifted forward: 1.1 in front of the origin and 0.9 behind. The
    // width of 1 gives a radius of 0.5.
    EXPECT_NEAR(e.high.z, 1.1f, 1e-5f);
    EXPECT_NEAR(e.low.z, -0.9f, 1e-5f);
    EXPECT_NEAR(e.high.x, 0.5f, 1e-3f);
    // The nearest vertex is half a step, about 12.9 degrees, off the y axis, so y reaches only 0.5
    // x cos 12.9 = 0.487. The tolerance of 0.02 covers that gap.
    EXPECT_NEAR(e.high.y, 0.5f, 0.02f); // 14 around: the y extreme falls between vertices
    // Evenly lit: brighter at the front tip than at the back.
    const effect_geometry g = vessarine::core_geometry(core);
    // The first vertex lies at the front tip and the last at the back. The core's blue is already
    // 1, so brightening the front must not push it over.
    EXPECT_GT(g.vertices.front().colour.r, g.vertices.back().colour.r);
    EXPECT_LE(g.vertices.front().colour.b, 1.0f);
    // Shaded: the colour goes through the fixed light and differs around the ring.
    core.evenly_lit = false;
    const effect_geometry shaded = vessarine::core_geometry(core);
    // Ring 5 is the middle one of 11. Its vertices 3 and 10 are seven of 14 steps apart, so they
    // face opposite ways and the light must tell them apart.
    EXPECT_NE(shaded.vertices[5 * 15 + 3].colour, shaded.vertices[5 * 15 + 10].colour);
}

TEST(flight_meshes, a_flat_core_still_has_finite_normals)
{
    // No length in one case, no width in the other. Normalising a zero vector gives NaN, which
    // would spread from the normal into a shaded colour, so the second core is shaded.
    for (const vessarine::flight_core& core :
         {vessarine::flight_core{{1, 1, 1}, {1, 1, 1}, 0.0f, 1.0f, 1, 0, 0, true},
          vessarine::flight_core{{1, 1, 1}, {1, 1, 1}, 1.0f, 0.0f, 1, 0, 0, false}}) {
        for (const auto& v : vessarine::core_geometry(core).vertices) {
            ASSERT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z));
            ASSERT_TRUE(std::isfinite(v.colour.r) && std::isfinite(v.colour.g) && std::isfinite(v.colour.b));
        }
    }
}

TEST(flight_meshes, the_streak_fades_and_tapers_to_its_tail)
{
    const vec3 colour{1, 0.8f, 0.4f};
    const effect_geometry g = vessarine::streak_geometry(colour, 5.0f, 0.2f);
    EXPECT_EQ(g.vertices[0].colour, colour);
    // Each row holds five vertices, the centre first, then +x, -x and +y among the spokes. Index
    // 40 is therefore the centre of the ninth and last row, and 20 that of the fifth, halfway
    // down.
    EXPECT_EQ(g.vertices[40].colour, vec3(0.0f));
    EXPECT_NEAR(g.vertices[40].position.z, -5.0f, 1e-6f);
    EXPECT_NEAR(g.vertices[1].position.x, 0.1f, 1e-6f);
    EXPECT_NEAR(g.vertices[41].position.x, 0.04f, 1e-6f); // 0.4 of the head's half-width
    EXPECT_NEAR(g.vertices[43].position.y, 0.04f, 1e-6f);
    EXPECT_EQ(g.vertices[2].position.x, -0.1f);
    EXPECT_EQ(g.vertices[1].colour, vec3(0.0f)); // black spokes vanish when added
    EXPECT_EQ(g.vertices[1].uv, glm::vec2(0, 0));
    EXPECT_EQ(g.vertices[2].uv, glm::vec2(1, 0));
    EXPECT_EQ(g.vertices[20].uv, glm::vec2(0.5f, 0.5f));
    EXPECT_NEAR(g.vertices[20].colour.r, 0.25f, 1e-6f); // (1 - 0.5)^2 halfway
}

} // namespace
