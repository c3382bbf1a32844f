#include "game/level/prop_measure.h"

#include "engine/gpu/vertex.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

std::vector<zorl::vertex> points(std::initializer_list<glm::vec3> positions)
{
    std::vector<zorl::vertex> out;
    for (const auto& p : positions) {
        zorl::vertex v;
        v.position = p;
        out.push_back(v);
    }
    return out;
}

TEST(prop_measure, the_footprint_is_the_lower_part_cut_at_35_percent_of_the_height_or_one_unit)
{
    // A trunk 1 wide up to 10 high under a crown 8 wide from 4 up: the cut at 3.5
    // keeps the trunk's foot and the one crown vertex at exactly the cut: x -0.5..3, z -1..0.5.
    auto trunk = points({{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0.5f, 10, 0.5f}});
    auto crown = points({{-4, 4, -4}, {4, 9, 4}, {3, 3.5f, -1}});
    EXPECT_EQ(footprint_of_vertices({&trunk, &crown}), glm::vec2(1.75f, 0.75f));

    // All vertices within 1 unit of the lowest point: the cut is 1 above it, all count.
    auto low = points({{-2, 5, -1}, {2, 5.9f, 1}, {0, 5.95f, 3}});
    EXPECT_EQ(footprint_of_vertices({&low}), glm::vec2(2.0f, 2.0f));

    std::vector<zorl::vertex> none;
    EXPECT_EQ(footprint_of_vertices({&none, nullptr}), glm::vec2(0.0f));
    EXPECT_EQ(footprint_of_vertices({}), glm::vec2(0.0f));
}

TEST(prop_measure, trees_are_found_in_any_case_and_stumps_are_not_trees)
{
    struct {
        const char* path;
        bool tree;
    } cases[] = {
        {"Trees/OakTree.glb", true},     {"props/TREE.gltf", true}, {"trees/oak_tree_stump.glb", false},
        {"props/STUMP_tree.glb", false}, {"props/rock.glb", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_tree_model(c.path), c.tree) << c.path;
}

TEST(prop_measure, a_trunk_is_three_and_a_half_percent_of_the_tree_between_a_quarter_and_0_6)
{
    EXPECT_FLOAT_EQ(tree_trunk_radius(20.0f, 1.0f), 0.6f);
    EXPECT_FLOAT_EQ(tree_trunk_radius(5.0f, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(tree_trunk_radius(10.0f, 1.0f), 0.35f);
    EXPECT_FLOAT_EQ(tree_trunk_radius(5.0f, 2.0f), 0.35f);
}

TEST(prop_measure, the_first_point_sets_both_corners_of_a_box)
{
    bounds_builder b;
    b.add({3, 4, 5});
    EXPECT_EQ(b.box.min, glm::vec3(3, 4, 5));
    EXPECT_EQ(b.box.max, glm::vec3(3, 4, 5));
    b.add({-1, 6, 5});
    EXPECT_EQ(b.box.min, glm::vec3(-1, 4, 5));
    EXPECT_EQ(b.box.max, glm::vec3(3, 6, 5));
}

} // namespace
} // namespace vessarine
