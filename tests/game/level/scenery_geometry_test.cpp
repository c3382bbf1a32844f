// The scenery kit: the wall outline and walking along it, the inward normal, faces
// wound away from their inside, boxes, the hash, the ground level at the wall and
// the levelling of the terrain's samples around it, and the caches' warning line.
#include "game/level/horizon_wall_ground.h"
#include "game/level/print_warning.h"
#include "game/level/scenery_geometry.h"
#include "tests/support/console_capture.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using vessarine::scenery_geometry;

void expect_vec(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(scenery_geometry, the_square_ring_runs_north_east_south_west)
{
    const auto edges = vessarine::square_ring(100.0f);
    ASSERT_EQ(edges.size(), 4u);
    const glm::vec3 corners[4] = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(edges[i].points.size(), 2u);
        expect_vec(edges[i].points[0], corners[i]);
        expect_vec(edges[i].points[1], corners[(i + 1) % 4]);
        EXPECT_EQ(edges[i].gate_at, -1.0f);
        EXPECT_FLOAT_EQ(vessarine::edge_length(edges[i]), 200.0f);
    }
}

TEST(scenery_geometry, walking_an_edge_stops_at_its_ends)
{
    const auto north = vessarine::square_ring(100.0f)[0];
    const struct {
        float d;
        glm::vec3 point;
    } cases[] = {{250.0f, {100, 0, -100}}, {-5.0f, {-100, 0, -100}}, {50.0f, {-50, 0, -100}}, {0.0f, {-100, 0, -100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        const auto [p, d] = vessarine::point_along(north, c.d);
        expect_vec(p, c.point);
        expect_vec(d, {1, 0, 0});
    }

    // A bent polyline: the second segment's direction past the first's end; a
    // degenerate segment and an edge of fewer than two points give +x.
    vessarine::wall_edge bent{{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, -1.0f};
    EXPECT_FLOAT_EQ(vessarine::edge_length(bent), 20.0f);
    auto [p, d] = vessarine::point_along(bent, 14.0f);
    expect_vec(p, {10, 0, 4});
    expect_vec(d, {0, 0, 1});
    std::tie(p, d) = vessarine::point_along(bent, 30.0f);
    expect_vec(p, {10, 0, 10});
    std::tie(p, d) = vessarine::point_along({{{3, 0, 3}, {3, 0, 3}}, -1.0f}, 1.0f);
    expect_vec(p, {3, 0, 3});
    expect_vec(d, {1, 0, 0});
    std::tie(p, d) = vessarine::point_along({{{7, 1, 7}}, -1.0f}, 1.0f);
    expect_vec(p, {7, 1, 7});
    std::tie(p, d) = vessarine::point_along({}, 1.0f);
    expect_vec(p, {0, 0, 0});
    EXPECT_FLOAT_EQ(vessarine::edge_length({}), 0.0f);
}

TEST(scenery_geometry, the_inward_normal_points_at_the_middle)
{
    expect_vec(vessarine::inward_normal({0, 0, -100}, {1, 0, 0}), {0, 0, 1});
    expect_vec(vessarine::inward_normal({0, 0, -100}, {-1, 0, 0}), {0, 0, 1});
    expect_vec(vessarine::inward_normal({100, 0, 0}, {0, 0, 1}), {-1, 0, 0});
    expect_vec(vessarine::inward_normal({0, 5, 100}, {2, 0, 0}), {0, 0, -1});
}

TEST(scenery_geometry, faces_are_wound_away_from_their_inside)
{
    scenery_geometry g;
    // A quad in the plane z = 1 whose points run clockwise seen from +z; the inside
    // is the origin, so its normal must come out +z and the points reversed.
    const glm::vec3 quad[4] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
    g.add_face(quad, 4, {0.5f, 0.5f, 0.0f}, {0.2f, 0.4f, 0.6f});
    ASSERT_EQ(g.vertices.size(), 4u);
    EXPECT_EQ(g.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        expect_vec(g.vertices[i].position, quad[3 - i]);
        expect_vec(g.vertices[i].normal, {0, 0, 1});
        expect_vec(g.vertices[i].colour, {0.2f, 0.4f, 0.6f});
        EXPECT_EQ(g.vertices[i].uv, glm::vec2(0.0f));
        EXPECT_EQ(g.vertices[i].weights, glm::vec4(0.0f));
    }
    // Already facing out: kept in order. A triangle adds three and three.
    const glm::vec3 tri[3] = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    g.add_face(tri, 3, {0, 0, 0}, glm::vec3(1.0f));
    ASSERT_EQ(g.vertices.size(), 7u);
    EXPECT_EQ(g.indices.size(), 9u);
    EXPECT_EQ(g.indices[6], 4u);
    expect_vec(g.vertices[4].position, tri[0]);
    expect_vec(g.vertices[5].position, tri[1]);
    expect_vec(g.vertices[4].normal, {0, 0, 1});
}

TEST(scenery_geometry, a_box_is_six_outward_quads_shaded_per_face)
{
    scenery_geometry g;
    const glm::vec3 base(5, 1, 2);
    const glm::vec3 colour(0.5f, 0.5f, 1.0f);
    g.add_box(base, colour, {0, 0, 1}, 4.0f, 2.0f, 3.0f);
    ASSERT_EQ(g.vertices.size(), 24u);
    ASSERT_EQ(g.indices.size(), 36u);
    const float factors[6] = {0.7f, 1.08f, 1.0f, 0.92f, 1.0f, 0.92f};
    const glm::vec3 centre = base + glm::vec3(0, 1.5f, 0);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        expect_vec(g.vertices[f * 4].colour, colour * factors[f]);
        glm::vec3 mid(0.0f);
        for (int k = 0; k < 4; ++k)
            mid += g.vertices[f * 4 + k].position * 0.25f;
        EXPECT_GT(glm::dot(g.vertices[f * 4].normal, mid - centre), 0.0f);
    }
    expect_vec(g.vertices[0].normal, {0, -1, 0}); // bottom first
    expect_vec(g.vertices[4].normal, {0, 1, 0});  // then top
    expect_vec(g.vertices[12].normal, {0, 0, 1}); // the end at +along
    // 4 along z, 2 across, 3 up from the base.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : g.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    expect_vec(lo, {4, 1, 0});
    expect_vec(hi, {6, 4, 4});
}

TEST(scenery_geometry, an_empty_buffer_makes_no_mesh)
{
    // Checked before anything touches GL: vertices without indices are no faces.
    scenery_geometry g;
    EXPECT_FALSE(vessarine::make_scenery_mesh(g, true, 1.0f));
    g.vertices.resize(3);
    EXPECT_FALSE(vessarine::make_scenery_mesh(g, false, 0.5f));
}

TEST(scenery_geometry, the_hash_is_deterministic_and_below_one)
{
    EXPECT_EQ(vessarine::scenery_hash(12.5f, -40.0f), vessarine::scenery_hash(12.5f, -40.0f));
    EXPECT_NE(vessarine::scenery_hash(12.5f, -40.0f), vessarine::scenery_hash(-40.0f, 12.5f));
    float lo = 1.0f, hi = 0.0f;
    for (int i = -2000; i <= 2000; ++i)
        for (const float b : {-1000.0f, -0.35f, 0.0f, 7.25f, 999.0f}) {
            const float h = vessarine::scenery_hash(static_cast<float>(i) * 0.5f, b);
            ASSERT_GE(h, 0.0f);
            ASSERT_LT(h, 1.0f);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    EXPECT_LT(lo, 0.05f); // spread over the range, not stuck
    EXPECT_GT(hi, 0.95f);
    EXPECT_EQ(vessarine::scenery_hash(0.0f, 0.0f), 0.0f);
}

struct vessarine::level::horizon_wall wall_settings()
{
    struct vessarine::level::horizon_wall w;
    w.present = true;
    return w;
}

TEST(horizon_wall_ground, the_level_is_the_seventieth_percentile_along_the_wall_line)
{
    auto w = wall_settings();
    const auto flat = [](float, float) { return 5.0f; };
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, flat, 200.0f), 5.0f);

    // The north side high: a little over a quarter of the samples (its own and one
    // corner of each neighbour) are 10, so the 70th percentile is still the low ground.
    const auto north_high = [](float, float z) { return z < -81.0f ? 10.0f : 0.0f; };
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, north_high, 200.0f), 0.0f);
    // North and east high: over half of them, and the level is the high ground.
    const auto two_high = [](float x, float z) { return z < -81.0f || x > 81.0f ? 10.0f : 0.0f; };
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, two_high, 200.0f), 10.0f);
    // The samples lie on the line 82 from the centre: nothing off it is read.
    const auto line_only = [](float x, float z) {
        return std::max(std::abs(x), std::abs(z)) == 82.0f ? 3.0f : 1000.0f;
    };
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, line_only, 200.0f), 3.0f);

    w.ground_from_terrain = false;
    w.ground = 12.0f;
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, north_high, 200.0f), 12.0f);

    // An unbounded size from a file: the samples spread out rather than run on.
    w.ground_from_terrain = true;
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, flat, 3.0e38f), 5.0f);
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, flat, INFINITY), 5.0f);

    // A wall line of length 0 still gives one sample a side.
    w.inset = 100.0f;
    EXPECT_FLOAT_EQ(vessarine::horizon_wall_ground_level(w, flat, 200.0f), 5.0f);
}

TEST(horizon_wall_ground, samples_are_levelled_outside_and_eased_back_inside)
{
    const auto w = wall_settings(); // inset 18
    const int n = 101;              // over 200 units: 2 apart, the wall line 82 from the centre
    std::vector<float> heights(n * n, 0.0f);
    ASSERT_TRUE(vessarine::fit_heights_to_horizon_wall(w, heights, n, 200.0f, 10.0f));
    const auto at = [&](int i, int j) { return heights[static_cast<std::size_t>(i) * n + j]; };
    EXPECT_FLOAT_EQ(at(0, 0), 10.0f);   // a corner, 18 outside the line
    EXPECT_FLOAT_EQ(at(50, 24), 10.0f); // 30 inside: still fully levelled
    EXPECT_FLOAT_EQ(at(24, 50), 10.0f);
    const float u = 52.0f / 70.0f;
    const float centre_weight = 1.0f - (3.0f - 2.0f * u) * u * u;
    EXPECT_NEAR(centre_weight, 0.164f, 0.001f);
    EXPECT_NEAR(at(50, 50), 10.0f * centre_weight, 1e-4f);
    // Between: a smooth fall, never above the level, never below the ground.
    for (int j = 24; j < 50; ++j) {
        EXPECT_GE(at(50, j), at(50, j + 1));
        EXPECT_LE(at(50, j), 10.0f);
    }

    // Samples already at the level stay; a wider terrain leaves its middle alone.
    std::vector<float> wide(n * n, 4.0f);
    ASSERT_TRUE(vessarine::fit_heights_to_horizon_wall(w, wide, n, 400.0f, 0.0f));
    EXPECT_FLOAT_EQ(wide[50 * n + 50], 4.0f); // 182 inside the line
    EXPECT_FLOAT_EQ(wide[0], 0.0f);

    // A count that does not match changes nothing.
    std::vector<float> wrong(n * n - 1, 1.0f);
    EXPECT_FALSE(vessarine::fit_heights_to_horizon_wall(w, wrong, n, 200.0f, 10.0f));
    EXPECT_EQ(wrong, std::vector<float>(n * n - 1, 1.0f));
    std::vector<float> one(1, 1.0f);
    EXPECT_FALSE(vessarine::fit_heights_to_horizon_wall(w, one, 1, 200.0f, 10.0f));
}

TEST(print_warning, writes_one_red_line_of_four_pieces)
{
    zorl::test::console_capture capture;
    vessarine::print_warning("level: could not load", "models/tree\n.glb", ":", "no such file");
    EXPECT_EQ(capture.text(), "\033[31mlevel: could not load,models/tree.glb,:,no such file\033[0m\n");
}

} // namespace
