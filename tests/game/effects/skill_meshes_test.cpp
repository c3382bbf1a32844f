// The beams', swing arcs' and cracks' geometry without GL: polyline point counts,
// the draws each shape takes, the mesh counts and their orders.
#include "game/effects/beam_look.h"
#include "game/effects/skill_meshes.h"
#include "game/effects/swing_look.h"
#include "game/effects/visual_random.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace {

using namespace vessarine;

beam_look zig_zag_look(int branches)
{
    beam_look look;
    look.core_colour = {1.0f, 0.9f, 0.6f};
    look.glow_colour = {0.4f, 0.5f, 1.0f};
    look.core_width = 0.2f;
    look.glow_width = 0.6f;
    look.core_strength = 1.0f;
    look.glow_strength = 0.5f;
    look.jitter = 0.08f;
    look.branches = branches;
    look.lifetime = 0.4f;
    return look;
}

// Reverse windings follow each triangle.
void expect_skill_mesh_double_sided(const effect_geometry& g)
{
    ASSERT_EQ(g.triangle_count() % 2, 0u);
    for (std::size_t t = 0; t < g.indices.size(); t += 6) {
        ASSERT_EQ(g.indices[t], g.indices[t + 3]);
        ASSERT_EQ(g.indices[t + 1], g.indices[t + 5]);
        ASSERT_EQ(g.indices[t + 2], g.indices[t + 4]);
    }
}

TEST(skill_meshes, a_zig_zag_beam_has_33_points_and_9_a_branch)
{
    visual_random random{97531};
    const glm::vec3 from(0, 1, 0), to(10, 1, 0);
    beam_lines room;
    beam_polylines(from, to, zig_zag_look(2), random, room);
    const auto lines = room.view();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 33u);
    EXPECT_EQ(lines[0].front(), from);
    EXPECT_EQ(lines[0].back(), to);
    EXPECT_EQ(lines[1].size(), 9u);
    EXPECT_EQ(lines[2].size(), 9u);
    // A branch starts on the main line, between 0.15 and 0.6 of it.
    for (int b = 1; b <= 2; ++b) {
        bool on_main = false;
        for (std::size_t k = 4; k <= 19; ++k)
            on_main |= lines[b].front() == lines[0][k];
        EXPECT_TRUE(on_main) << b;
    }
    // Five halvings take 2 draws a new point (62), each branch 4 + 2 * 7.
    visual_random counted{97531};
    for (int i = 0; i < 62 + 2 * (4 + 14); ++i)
        counted.next();
    EXPECT_EQ(random.state, counted.state);

    const auto layer = beam_layer_geometry(lines, {1, 1, 1}, 0.3f);
    EXPECT_EQ(layer.vertices.size(), 255u);
    EXPECT_EQ(layer.triangle_count(), 768u);
    expect_skill_mesh_double_sided(layer);
}

// One kept room through beams of every shape, longer lists after shorter and back, gives
// each beam exactly the lines a fresh room does, with the same draws.
TEST(skill_meshes, a_kept_room_gives_every_beam_the_lines_of_a_fresh_one)
{
    beam_look straight = zig_zag_look(3);
    straight.jitter = 0.0f;
    struct beam {
        glm::vec3 to;
        beam_look look;
    };
    const beam beams[] = {{{10, 1, 0}, zig_zag_look(4)},
                          {{0, 0, 6}, zig_zag_look(1)},
                          {{0.04f, 0, 0}, zig_zag_look(2)},
                          {{3, 0, 4}, straight},
                          {{-8, 2, 1}, zig_zag_look(3)}};
    visual_random kept_random{97531}, fresh_random{97531};
    beam_lines room;
    for (const beam& b : beams) {
        beam_polylines({0, 0, 0}, b.to, b.look, kept_random, room);
        beam_lines fresh_room;
        beam_polylines({0, 0, 0}, b.to, b.look, fresh_random, fresh_room);
        const auto fresh = fresh_room.view();
        ASSERT_EQ(room.view().size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i)
            EXPECT_EQ(room.view()[i], fresh[i]) << i;
        EXPECT_EQ(kept_random.state, fresh_random.state);
    }
}

TEST(skill_meshes, a_straight_beam_has_no_branches_and_a_short_one_nothing)
{
    beam_look straight = zig_zag_look(4);
    straight.jitter = 0.0f;
    visual_random random{97531};
    beam_lines room;
    beam_polylines({0, 0, 0}, {0, 5, 0}, straight, random, room);
    const auto lines = room.view();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(random.state, 97531u); // no draw taken

    beam_lines short_room;
    beam_polylines({0, 0, 0}, {0.04f, 0, 0}, zig_zag_look(2), random, short_room);
    EXPECT_TRUE(short_room.view().empty());
    EXPECT_EQ(random.state, 97531u);

    const auto layer = beam_layer_geometry(lines, {1, 0, 0}, 0.4f);
    ASSERT_EQ(layer.vertices.size(), 10u);
    EXPECT_EQ(layer.triangle_count(), 16u);
    // The centre carries the colour, the four fin edges are black; the end is 0.7 as wide.
    EXPECT_EQ(layer.vertices[0].colour, glm::vec3(1, 0, 0));
    EXPECT_EQ(layer.vertices[1].colour, glm::vec3(0.0f));
    EXPECT_NEAR(glm::length(layer.vertices[1].position - layer.vertices[0].position), 0.2f, 1e-6f);
    EXPECT_NEAR(glm::length(layer.vertices[6].position - layer.vertices[5].position), 0.2f * 0.7f, 1e-6f);
    EXPECT_EQ(layer.vertices[5].uv, glm::vec2(0.5f, 1.0f));
    // (c0, e0_1, e1_1), reversed, (c0, e1_1, c1), reversed.
    const std::vector<std::uint32_t> first{0, 1, 6, 0, 6, 1, 0, 6, 5, 0, 5, 6};
    EXPECT_EQ(std::vector<std::uint32_t>(layer.indices.begin(), layer.indices.begin() + 12), first);
}

TEST(skill_meshes, swing_arc_counts_ends_and_frame)
{
    swing_look look;
    look.edge_colour = {1, 1, 1};
    look.inner_colour = {0.5f, 0.5f, 1};
    look.reach = 2.0f;
    look.width = 0.6f;
    look.arc_degrees = 120.0f;
    const auto arc = swing_arc_geometry(look);
    EXPECT_EQ(arc.vertices.size(), 174u);
    EXPECT_EQ(arc.triangle_count(), 560u);
    expect_skill_mesh_double_sided(arc);
    for (std::size_t v : {0u, 1u, 3u, 4u, 5u}) {
        // Zero width at both ends: all six vertices of each end sample meet at the edge.
        EXPECT_NEAR(glm::length(arc.vertices[v].position - arc.vertices[0].position), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(arc.vertices[168 + v].position - arc.vertices[168].position), 0.0f, 1e-5f);
    }
    // t = 0 towards -x, t = 1 towards +x and brightest.
    EXPECT_LT(arc.vertices[0].position.x, 0.0f);
    EXPECT_GT(arc.vertices[168].position.x, 0.0f);
    EXPECT_NEAR(arc.vertices[168].colour.r, 1.0f, 1e-6f);
    EXPECT_NEAR(arc.vertices[0].colour.r, 0.3f, 1e-6f);
    // The middle sample: the band reaches inwards by the full width.
    EXPECT_NEAR(arc.vertices[6 * 14 + 3].position.z, 2.0f - 0.6f, 1e-5f);
    EXPECT_EQ(std::vector<std::uint32_t>(arc.indices.begin(), arc.indices.begin() + 6),
              (std::vector<std::uint32_t>{0, 6, 7, 0, 7, 6}));

    // Facing straight up has no horizontal part: the arc faces +z.
    const glm::mat4 up = swing_arc_frame({1, 2, 3}, {0, 1, 0}, 0.0f);
    EXPECT_EQ(glm::vec3(up[2]), glm::vec3(0, 0, 1));
    EXPECT_EQ(glm::vec3(up[3]), glm::vec3(1, 2, 3));
    // A roll of 90 degrees lays the side axis down and the up axis sideways.
    const glm::mat4 rolled = swing_arc_frame({0, 0, 0}, {0, 0, 5}, 90.0f);
    EXPECT_NEAR(rolled[0].y, -1.0f, 1e-6f);
    EXPECT_NEAR(rolled[1].x, 1.0f, 1e-6f);
}

TEST(skill_meshes, cracks_follow_the_ground_and_take_their_draws_in_order)
{
    const glm::vec3 centre(5, 1, 5);
    const ground_height hill = [](float x, float z) { return 0.1f * x - 0.2f * z + 3.0f; };
    visual_random random{90210};
    effect_geometry one;
    append_crack(one, {0.25f, 0.0f}, 0.0f, 2.0f, 0.07f, {1, 0.5f, 0}, {1, 1, 1}, centre, hill, random);
    EXPECT_EQ(one.vertices.size(), 30u);
    EXPECT_EQ(one.triangle_count(), 80u);
    expect_skill_mesh_double_sided(one);
    for (const auto& v : one.vertices)
        ASSERT_NEAR(v.position.y, hill(centre.x + v.position.x, centre.z + v.position.z) - centre.y + 0.03f, 1e-5f);
    // Two draws after every point, the last one too.
    visual_random counted{90210};
    for (int i = 0; i < 12; ++i)
        counted.next();
    EXPECT_EQ(random.state, counted.state);
    // The first point: the seam in the middle, black at the outer edges, the half width 0.08.
    EXPECT_EQ(one.vertices[2].colour, glm::vec3(1, 1, 1));
    EXPECT_EQ(one.vertices[0].colour, glm::vec3(0.0f));
    EXPECT_NEAR(one.vertices[0].position.z, 2.4f * 0.08f, 1e-6f);
    EXPECT_NEAR(one.vertices[27].colour.g, 0.4f, 1e-6f); // the seam at the end, b = 0.4

    // Flat without a ground function.
    visual_random flat_random{90210};
    const auto flat = ground_cracks_geometry(centre, 5, {1, 0.4f, 0}, {1, 1, 0.8f}, 3.0f, {}, flat_random);
    EXPECT_EQ(flat.vertices.size() % 30, 0u);
    EXPECT_GE(flat.vertices.size(), 5u * 30u);
    EXPECT_LE(flat.vertices.size(), 10u * 30u);
    for (const auto& v : flat.vertices)
        ASSERT_FLOAT_EQ(v.position.y, 0.03f);
}

} // namespace
