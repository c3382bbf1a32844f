// The horizon wall's layout and both styles, built on flat ground without a GL
// context: where the gate lands, how many towers a side gets and where, what the
// gate leaves out, and the palisade's stakes, rails, watchtowers and fires.
#include "game/level/horizon_wall.h"
#include "game/level/palisade.h"
#include "game/level/wall_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using vessarine::scenery_geometry;

const vessarine::ground_height flat = [](float, float) { return 0.0f; };

struct vessarine::level::horizon_wall wall(const std::string& style = "stone", const std::string& gate = "north")
{
    struct vessarine::level::horizon_wall w;
    w.present = true;
    w.style = style;
    w.gate = gate;
    return w;
}

// The x (rounded to centimetres) of every vertex of the colour at height y: on the
// north side, where the along direction is +x, these are the distances along it
// less the half length.
std::set<int> xs_at(const scenery_geometry& g, const glm::vec3& colour, float y)
{
    std::set<int> out;
    for (const auto& v : g.vertices)
        if (glm::all(glm::lessThan(glm::abs(v.colour - colour), glm::vec3(1e-5f))) &&
            std::abs(v.position.y - y) < 1e-3f)
            out.insert(static_cast<int>(std::lround(v.position.x * 100.0f)));
    return out;
}

TEST(horizon_wall, the_gate_stands_on_the_named_side_nearest_its_middle)
{
    // Terrain 200, inset 18: half 82, sides 164 long, samples every 4.
    const struct {
        const char* gate;
        int edge;
    } cases[] = {{"north", 0}, {"east", 1}, {"south", 2}, {"west", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gate);
        const auto edges = vessarine::horizon_wall_layout(wall("stone", c.gate), 200.0f);
        ASSERT_EQ(edges.size(), 4u);
        for (int i = 0; i < 4; ++i)
            // t = 80 and t = 84 are both 2 from the middle: the first wins.
            EXPECT_EQ(edges[i].gate_at, i == c.edge ? 80.0f : -1.0f) << "edge " << i;
    }
    for (const char* none : {"North", "", "gate", "northwest"}) {
        SCOPED_TRACE(none);
        for (const auto& edge : vessarine::horizon_wall_layout(wall("stone", none), 200.0f))
            EXPECT_EQ(edge.gate_at, -1.0f);
    }
}

TEST(horizon_wall, a_wall_needs_to_be_present_and_more_than_ten_from_the_centre)
{
    EXPECT_TRUE(vessarine::horizon_wall_layout(wall(), 40.0f).empty()); // half 2
    EXPECT_TRUE(vessarine::horizon_wall_layout(wall(), 56.0f).empty()); // half exactly 10
    const auto small = vessarine::horizon_wall_layout(wall(), 60.0f);   // half 12
    ASSERT_EQ(small.size(), 4u);
    EXPECT_FLOAT_EQ(vessarine::edge_length(small[0]), 24.0f);
    // A terrain size from a file is not bounded: past sides of 20,000 no wall is
    // generated (and a size that is not a number gives none either).
    EXPECT_EQ(vessarine::horizon_wall_layout(wall(), 20036.0f).size(), 4u);
    EXPECT_TRUE(vessarine::horizon_wall_layout(wall(), 20040.0f).empty());
    EXPECT_TRUE(vessarine::build_horizon_wall_geometry(wall("palisade"), flat, 3.0e38f).empty());
    EXPECT_TRUE(vessarine::horizon_wall_layout(wall(), std::nanf("")).empty());
    auto absent = wall();
    absent.present = false;
    EXPECT_TRUE(vessarine::horizon_wall_layout(absent, 200.0f).empty());
    EXPECT_TRUE(vessarine::build_horizon_wall_geometry(absent, flat, 200.0f).empty());
}

TEST(horizon_wall, towers_are_the_length_over_the_spacing_rounded_at_least_one)
{
    using vessarine::wall_parts::tower_count;
    const struct {
        float length, every;
        int count;
    } cases[] = {{164, 110, 1}, {164, 20, 8}, {165, 110, 2}, {164.9f, 110, 1}, {30, 110, 1}, {0, 110, 1}, {164, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(tower_count(c.length, c.every), c.count) << c.length << " / " << c.every;
}

// Stone towers' roof apexes stand 1.6 H + 15.5 above the ground, the gate towers'
// 1.9 H + 20: with H = 24, 53.9 and 65.6.
const glm::vec3 roof_blue(0.12f, 0.2f, 0.48f);
const glm::vec3 roof_blue_odd(0.108f, 0.18f, 0.432f);

std::set<int> roof_apexes(const scenery_geometry& g, float y)
{
    std::set<int> out = xs_at(g, roof_blue, y);
    out.merge(xs_at(g, roof_blue_odd, y));
    return out;
}

TEST(horizon_wall, stone_towers_run_corner_to_corner_and_the_gate_clears_its_neighbours)
{
    auto w = wall("stone", "west"); // the north side has no gate
    w.tower_every = 20.0f;
    const auto sides = vessarine::build_horizon_wall_geometry(w, flat, 200.0f);
    ASSERT_EQ(sides.size(), 4u);
    const auto& north = sides[0];
    EXPECT_EQ(north.origin, glm::vec3(0.0f, 0.0f, -82.0f));
    EXPECT_TRUE(north.glow.vertices.empty());
    // Nine towers 20.5 apart, at the side's ends included.
    std::set<int> expected;
    for (int i = 0; i <= 8; ++i)
        expected.insert(static_cast<int>(std::lround((-82.0f + 20.5f * i) * 100.0f)));
    EXPECT_EQ(roof_apexes(north.lit, 53.9f), expected);
    EXPECT_TRUE(roof_apexes(north.lit, 65.6f).empty());

    // Blocks: 21 of them at 4, 12, ..., 164 (block, two merlons: 72 vertices each);
    // towers 84 + 84 + 36, and a pennant (32) on every even one.
    const std::size_t blocks = 21 * 72, towers = 9 * 204 + 5 * 32;
    EXPECT_EQ(north.lit.vertices.size(), blocks + towers);

    // With the gate on this side at 80: the towers at 61.5, 82 and 102.5 and the
    // blocks centred at 68, 76, 84 and 92 go, the gate towers stand at 63 and 97.
    w.gate = "north";
    const auto gated = vessarine::build_horizon_wall_geometry(w, flat, 200.0f)[0];
    expected.erase(static_cast<int>(std::lround((-82.0f + 61.5f) * 100.0f)));
    expected.erase(static_cast<int>(std::lround((-82.0f + 82.0f) * 100.0f)));
    expected.erase(static_cast<int>(std::lround((-82.0f + 102.5f) * 100.0f)));
    EXPECT_EQ(roof_apexes(gated.lit, 53.9f), expected);
    EXPECT_EQ(roof_apexes(gated.lit, 65.6f), (std::set<int>{-1900, 1500}));
    // Gate towers: 14 sides of body, parapet and roof (98 + 98 + 42), pole and
    // pennant (32); the opening and the lintel are two boxes.
    const std::size_t gate = 2 * (98 + 98 + 42 + 32) + 2 * 24;
    const std::size_t kept_towers = 6 * 204 + 4 * 32; // pennants on towers 0, 2, 6 and 8
    EXPECT_EQ(gated.lit.vertices.size(), 17 * 72 + kept_towers + gate);
    // The opening is dark and 28 wide along the side.
    const std::set<int> opening = xs_at(gated.lit, glm::vec3(0.09f, 0.07f, 0.06f) * 1.08f, 8.0f + 0.62f * 24.0f - 8.0f);
    EXPECT_EQ(opening, (std::set<int>{-1600, 1200})); // around x = -2, 80 along
}

TEST(horizon_wall, each_side_is_built_relative_to_its_middle_on_the_ground)
{
    const vessarine::ground_height slope = [](float x, float z) { return 0.05f * x + 0.02f * z + 3.0f; };
    const auto sides = vessarine::build_horizon_wall_geometry(wall(), slope, 200.0f);
    ASSERT_EQ(sides.size(), 4u);
    const glm::vec3 middles[4] = {{0, 0, -82}, {82, 0, 0}, {0, 0, 82}, {-82, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(sides[i].origin.x, middles[i].x, 1e-4f);
        EXPECT_NEAR(sides[i].origin.z, middles[i].z, 1e-4f);
        EXPECT_NEAR(sides[i].origin.y, slope(middles[i].x, middles[i].z), 1e-4f);
        // Nothing reaches further than half a side plus a tower's roof from it.
        for (const auto& v : sides[i].lit.vertices)
            ASSERT_LT(std::max(std::abs(v.position.x), std::abs(v.position.z)), 82.0f + 12.0f);
    }
    // The same settings and ground give the same geometry.
    const auto again = vessarine::build_horizon_wall_geometry(wall(), slope, 200.0f);
    ASSERT_EQ(again[2].lit.vertices.size(), sides[2].lit.vertices.size());
    for (std::size_t k = 0; k < again[2].lit.vertices.size(); ++k) {
        ASSERT_EQ(again[2].lit.vertices[k].position, sides[2].lit.vertices[k].position);
        ASSERT_EQ(again[2].lit.vertices[k].colour, sides[2].lit.vertices[k].colour);
    }
}

// Vertices per part of a palisade side: a stake's post and point (4 quads, 4
// triangles), a pair of rails, a watchtower (trunk, platform, pole, four spikes of
// four triangles, the lantern's six quads and caps) and its banner.
constexpr std::size_t stake = 16 + 12, rails = 48, watchtower = 3 * 24 + 4 * 12 + 6 * 7, banner = 8;

TEST(palisade, a_side_gets_122_stakes_rail_pairs_and_towers_at_its_ends)
{
    auto w = wall("palisade");
    const auto north = vessarine::square_ring(82.0f)[0]; // 164 long, no gate
    scenery_geometry lit, glow;
    vessarine::build_palisade_side(w, flat, north, {0, 0, -82}, lit, glow);
    // 0, 1.35, ..., 163.35: 122 stakes; rails at 4, 12, ..., 156, 164; towers at 0 and
    // 164, the second with a banner.
    EXPECT_EQ(lit.vertices.size(), 122 * stake + 21 * rails + 2 * watchtower + banner);
    EXPECT_EQ(glow.indices.size() / 3, 2u * 15u);
    EXPECT_EQ(glow.vertices.size(), glow.indices.size());
    // The banner hangs at the tower at the side's far end.
    for (const auto& v : lit.vertices) {
        if (glm::all(glm::lessThan(glm::abs(v.colour - glm::vec3(0.62f, 0.1f, 0.07f)), glm::vec3(1e-5f)))) {
            EXPECT_NEAR(v.position.x, 82.0f, 2.7f + 1e-4f);
        }
    }

    // H = 24 on flat ground: stakes stand 26.72 to 32 above their foot 8 down; rails
    // sit at 6.72 and 14.88; the platform top is 40.2 up and the lantern 7 higher.
    float lowest_top = 1e9f, highest_top = -1e9f;
    for (std::size_t s = 0; s < 122; ++s) {
        float top = -1e9f; // the post's first quad
        for (std::size_t k = 0; k < 4; ++k)
            top = std::max(top, lit.vertices[s * stake + k].position.y);
        lowest_top = std::min(lowest_top, top);
        highest_top = std::max(highest_top, top);
    }
    EXPECT_GE(lowest_top + 8.0f, 26.72f - 1e-3f);
    EXPECT_LE(highest_top + 8.0f, 32.0f + 1e-3f);
    EXPECT_GT(highest_top - lowest_top, 3.0f); // uneven
    const glm::vec3 iron(0.16f, 0.15f, 0.14f);
    EXPECT_FALSE(xs_at(lit, iron * 0.7f, 6.72f).empty()); // a rail's bottom face
    EXPECT_FALSE(xs_at(lit, iron * 0.7f, 14.88f).empty());
    EXPECT_EQ(xs_at(lit, iron * 1.08f, 40.2f).size(), 4u); // two platforms' top corners, 12 wide
    EXPECT_TRUE(xs_at(lit, iron * 1.08f, 40.2f).count(-8200 + 600));
    EXPECT_FALSE(xs_at(lit, glm::vec3(0.882f, 0.84f, 0.714f), 40.2f + 7.0f + 1.6f).empty()); // lantern caps

    // A stake's look depends only on where it stands.
    scenery_geometry again_lit, again_glow;
    vessarine::build_palisade_side(w, flat, north, {0, 0, -82}, again_lit, again_glow);
    ASSERT_EQ(again_lit.vertices.size(), lit.vertices.size());
    for (std::size_t k = 0; k < lit.vertices.size(); ++k)
        ASSERT_EQ(again_lit.vertices[k].position, lit.vertices[k].position);
}

TEST(palisade, the_gate_clears_stakes_rails_and_towers_and_brings_two_larger_towers)
{
    auto w = wall("palisade");
    auto north = vessarine::square_ring(82.0f)[0];
    north.gate_at = 80.0f;
    scenery_geometry lit, glow;
    vessarine::build_palisade_side(w, flat, north, {0, 0, -82}, lit, glow);
    std::size_t stakes = 0, rail_pairs = 0;
    for (int i = 0; i * 1.35f < 164.0f; ++i)
        stakes += std::abs(i * 1.35f - 80.0f) >= 12.0f;
    for (int s = 0; s < 164; s += 8)
        rail_pairs += std::abs(std::min(s + 4.0f, 164.0f) - 80.0f) >= 14.0f;
    EXPECT_EQ(rail_pairs, 17u);
    // The gate's opening and beam are two boxes, its nine spikes four triangles each.
    const std::size_t gate = 2 * (watchtower + banner) + 2 * 24 + 9 * 12;
    EXPECT_EQ(lit.vertices.size(), stakes * stake + rail_pairs * rails + 2 * watchtower + banner + gate);
    EXPECT_EQ(glow.indices.size() / 3, 4u * 15u);
    // The gate towers at 62 and 98, scaled 1.3: platforms 14.7 wide at 1.6 H 1.3 + 1.8.
    const float top = 1.6f * 24.0f * 1.3f + 1.8f;
    EXPECT_EQ(xs_at(lit, glm::vec3(0.16f, 0.15f, 0.14f) * 1.08f, top),
              (std::set<int>{-2000 - 735, -2000 + 735, 1600 - 735, 1600 + 735}));
}

} // namespace
