// Collision shapes: pushing a moving circle out of footprints, the ray query that
// stops the camera, and the level scene's blockers and lists in the order movement
// and the camera probe test them.
#include "engine/scene/camera.h"
#include "game/level/blocker_box.h"
#include "game/level/level_scene.h"
#include "game/main/world_functions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vessarine::blocker_box;

// The level blocker of size (2, 4, 2) at (10, 0, 0), unturned, as placed on flat
// ground at height 0.
blocker_box level_box(float yaw = 0.0f)
{
    blocker_box b;
    b.position = {10.0f, 0.0f, 0.0f};
    b.yaw = yaw;
    b.footprint_x = b.half_x = 1.0f;
    b.footprint_z = b.half_z = 1.0f;
    b.bottom = 0.0f;
    b.height = 4.0f;
    return b;
}

blocker_box trunk(glm::vec3 at, float radius)
{
    blocker_box b;
    b.position = at;
    b.footprint_x = b.footprint_z = 1.0f;
    b.trunk_radius = radius;
    return b;
}

void expect_near(const glm::vec3& got, const glm::vec3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-6f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(blocker_box, pushes_a_circle_out_by_the_shortest_way)
{
    blocker_box none; // a prop that does not block: all extents 0
    blocker_box thin = level_box();
    thin.footprint_z = 0.0f;
    const struct {
        const char* what;
        std::vector<blocker_box> list;
        glm::vec3 from;
        float radius;
        glm::vec3 to;
    } cases[] = {
        {"inside, z is the shorter way", {level_box()}, {10.2f, 3.0f, 0.9f}, 0.5f, {10.2f, 3.0f, 1.5f}},
        {"inside, x is the shorter way", {level_box()}, {10.9f, 0.0f, 0.2f}, 0.5f, {11.5f, 0.0f, 0.2f}},
        {"negative side keeps its sign", {level_box()}, {9.3f, 0.0f, -0.1f}, 0.5f, {8.5f, 0.0f, -0.1f}},
        {"at the centre the tie goes to z", {level_box()}, {10.0f, 0.0f, 0.0f}, 0.5f, {10.0f, 0.0f, 1.5f}},
        {"exactly on the expanded edge is outside", {level_box()}, {10.0f, 0.0f, 1.5f}, 0.5f, {10.0f, 0.0f, 1.5f}},
        {"clear of the box", {level_box()}, {14.0f, 0.0f, 0.0f}, 0.5f, {14.0f, 0.0f, 0.0f}},
        {"a shape that does not block is skipped", {none, none}, {0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 0.0f, 0.0f}},
        {"a footprint of zero depth is skipped", {thin}, {10.0f, 0.0f, 0.0f}, 0.5f, {10.0f, 0.0f, 0.0f}},
        {"circle: out along the line from its centre",
         {trunk({0, 0, 0}, 1.0f)},
         {0.0f, 0.0f, 1.0f},
         0.5f,
         {0.0f, 0.0f, 1.5f}},
        {"circle: from its very centre along +x",
         {trunk({2, 0, 3}, 1.0f)},
         {2.0f, 5.0f, 3.0f},
         0.5f,
         {3.5f, 5.0f, 3.0f}},
        // Turned 90 degrees the box's own x runs along world z: 1 deep that way and 3
        // long along world x, it sends a point near its centre out along world z.
        {"a turned box pushes along its own axes",
         {[] {
             blocker_box b = level_box(90.0f);
             b.footprint_z = 3.0f;
             return b;
         }()},
         {10.4f, 0.0f, 0.3f},
         0.5f,
         {10.4f, 0.0f, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_near(vessarine::push_out_of_blockers(c.list, c.from, c.radius), c.to);
    }
}

TEST(blocker_box, the_deepest_shape_goes_first_and_the_first_of_equals_wins)
{
    // A thin box crossing the level box: the point is 0.9 deep in the level box and
    // 0.7 in the thin one, which comes first in the list. Out of the deeper first
    // (along z), then out of the thin one along x.
    blocker_box thin = level_box();
    thin.footprint_x = 0.3f;
    thin.footprint_z = 5.0f;
    expect_near(vessarine::push_out_of_blockers({thin, level_box()}, {10.1f, 0.0f, 0.6f}, 0.5f), {10.8f, 0.0f, 1.5f});

    // Two boxes either side of the point, equally deep: each push lands in the other.
    // The first of the list moves it first, and the eighth pass ends the back and
    // forth, so the order of the list decides where it stops.
    blocker_box near_box = level_box();
    blocker_box far_box = level_box();
    far_box.position.z = 3.0f;
    expect_near(vessarine::push_out_of_blockers({near_box, far_box}, {10.0f, 0.0f, 1.5f}, 1.0f), {10.0f, 0.0f, 1.0f});
    expect_near(vessarine::push_out_of_blockers({far_box, near_box}, {10.0f, 0.0f, 1.5f}, 1.0f), {10.0f, 0.0f, 2.0f});
}

TEST(blocker_box, overlapping_shapes_are_left_after_at_most_eight_passes)
{
    // A ring of trunks around the point: each push lands in a neighbour. The result
    // must come back (bounded work) and y must stay.
    std::vector<blocker_box> ring;
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.5235988f;
        ring.push_back(trunk({std::cos(a) * 1.2f, 0.0f, std::sin(a) * 1.2f}, 1.0f));
    }
    const glm::vec3 p = vessarine::push_out_of_blockers(ring, {0.0f, 7.0f, 0.0f}, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 7.0f);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
}

TEST(blocker_box, rays_hit_the_nearest_face_beyond_their_origin)
{
    const struct {
        const char* what;
        blocker_box box;
        zorl::ray ray;
        float max_distance;
        bool hit;
        float distance;
    } cases[] = {
        {"straight at the box", level_box(), {{0, 2, 0}, {1, 0, 0}}, 20.0f, true, 9.0f},
        {"the box beyond the reach", level_box(), {{0, 2, 0}, {1, 0, 0}}, 8.0f, false, 8.0f},
        {"distance in units of the direction", level_box(), {{0, 2, 0}, {2, 0, 0}}, 20.0f, true, 4.5f},
        {"from inside out", level_box(), {{10, 2, 0}, {1, 0, 0}}, 20.0f, false, 20.0f},
        {"parallel, outside the height slab", level_box(), {{0, 5, 0}, {1, 0, 0}}, 20.0f, false, 20.0f},
        {"parallel, inside the slab", level_box(), {{10, 2, -5}, {0, 0, 1}}, 20.0f, true, 4.0f},
        {"passing above", level_box(), {{0, 4.5f, 0}, {1, 0.01f, 0}}, 20.0f, false, 20.0f},
        {"pointing away", level_box(), {{0, 2, 0}, {-1, 0, 0}}, 20.0f, false, 20.0f},
        // Turned 45 degrees the box's corner points at the ray: sqrt 2 nearer than 9.
        {"a turned box", level_box(45.0f), {{0, 2, 0}, {1, 0, 0}}, 20.0f, true, 10.0f - std::sqrt(2.0f)},
        {"the ray box follows its offset",
         [] {
             blocker_box b = level_box();
             b.offset_x = 5.0f;
             return b;
         }(),
         {{0, 2, 0}, {1, 0, 0}},
         20.0f,
         true,
         14.0f},
        {"no height: skipped",
         [] {
             blocker_box b = level_box();
             b.height = 0.0f;
             return b;
         }(),
         {{0, 2, 0}, {1, 0, 0}},
         20.0f,
         false,
         20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float best = c.max_distance;
        EXPECT_EQ(vessarine::ray_hits_blocker(c.box, c.ray, best), c.hit);
        EXPECT_NEAR(best, c.distance, 1e-4f);
    }
}

TEST(level_scene_blockers, stand_on_their_foot_and_are_queried_props_first)
{
    vessarine::level_scene scene(nullptr, "");
    struct vessarine::level::blocker blocker;
    blocker.position = {10.0f, 7.0f, 0.0f};
    blocker.yaw = 30.0f;
    scene.place_blockers({blocker});
    ASSERT_EQ(scene.level_blockers.size(), 1u);
    const blocker_box& b = scene.level_blockers[0];
    // Without a terrain the stored y is the foot: the box reaches 7..11, not 5..9.
    EXPECT_FLOAT_EQ(b.bottom, 7.0f);
    EXPECT_FLOAT_EQ(b.height, 4.0f);
    EXPECT_FLOAT_EQ(b.footprint_x, 1.0f);
    EXPECT_FLOAT_EQ(b.half_z, 1.0f);
    EXPECT_FLOAT_EQ(b.yaw, 30.0f);
    EXPECT_FLOAT_EQ(b.trunk_radius, 0.0f);
    // A second placing replaces the first.
    scene.place_blockers({blocker, blocker});
    EXPECT_EQ(scene.level_blockers.size(), 2u);
    scene.place_blockers({});
    EXPECT_TRUE(scene.level_blockers.empty());

    // A level blocker pushes the unit into a prop trunk; the last prop pass takes it
    // out again.
    scene.level_blockers = {level_box()};
    scene.prop_blockers = {trunk({10.2f, 0.0f, 2.5f}, 0.8f)};
    const glm::vec3 p = scene.resolve_blocker_collisions({10.2f, 0.0f, 0.9f}, 0.5f);
    EXPECT_GE(std::hypot(p.x - 10.2f, p.z - 2.5f), 1.3f - 1e-4f);

    // The nearest hit of both lists; the camera stays 0.35 short of it, never below 0.
    scene.prop_blockers = {level_box()};
    scene.prop_blockers[0].position.x = 30.0f;
    float distance = 0.0f;
    EXPECT_TRUE(scene.cast_ray_at_blockers({{0, 2, 0}, {1, 0, 0}}, 50.0f, distance));
    EXPECT_FLOAT_EQ(distance, 9.0f);
    // The camera's obstruction test that play installs: 0.35 short of the blocker,
    // never below 0; nothing in the way leaves the distance as it was.
    distance = 50.0f;
    EXPECT_TRUE(vessarine::camera_obstructed(scene, {{0, 2, 0}, {1, 0, 0}}, 50.0f, distance));
    EXPECT_FLOAT_EQ(distance, 8.65f);
    EXPECT_TRUE(vessarine::camera_obstructed(scene, {{8.8f, 2, 0}, {1, 0, 0}}, 50.0f, distance));
    EXPECT_FLOAT_EQ(distance, 0.0f);
    distance = 50.0f;
    EXPECT_FALSE(vessarine::camera_obstructed(scene, {{0, 2, 0}, {-1, 0, 0}}, 50.0f, distance));
    EXPECT_FLOAT_EQ(distance, 50.0f);
}

} // namespace
