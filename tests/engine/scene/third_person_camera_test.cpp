#include "engine/scene/third_person_camera.h"

#include "engine/terrain/terrain_3d.h"
#include "tests/support/gl_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_about(const glm::vec3& got, const glm::vec3& want, float tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(third_person_camera, a_new_camera_stands_behind_and_above_the_target)
{
    zorl::third_person_camera camera;
    expect_about(camera.position(), {0.0f, 10.177f, 13.106f}, 1e-3f);
    expect_about(camera.rotation(), {-35.0f, 0.0f, 0.0f}, 1e-3f);
    EXPECT_EQ(camera.current_distance(), 16.0f);
    // Its view looks at the look-at point.
    const glm::vec3 towards = glm::normalize(camera.look_at_point() - camera.position());
    expect_about(camera.front(), towards, 1e-4f);
}

TEST(third_person_camera, setters_keep_their_limits)
{
    zorl::third_person_camera camera;
    const glm::vec3 placed = camera.position();
    struct {
        float in, yaw;
    } const yaws[] = {{-30, 330}, {725, 5}, {360, 0}, {0, 0}, {-720, 0}, {359.5f, 359.5f}};
    for (const auto& y : yaws) {
        camera.set_yaw(y.in);
        EXPECT_FLOAT_EQ(camera.yaw(), y.yaw) << y.in;
    }
    camera.set_pitch_limits(80.0f, -80.0f);
    EXPECT_EQ(camera.min_pitch(), -80.0f);
    EXPECT_EQ(camera.max_pitch(), 80.0f);
    camera.set_pitch(100.0f);
    EXPECT_EQ(camera.pitch(), 80.0f);
    camera.set_pitch(-95.0f);
    EXPECT_EQ(camera.pitch(), -80.0f);
    camera.set_pitch(50.0f);
    camera.set_pitch_limits(10.0f, 20.0f);
    EXPECT_EQ(camera.pitch(), 20.0f) << "new limits clamp the pitch";

    camera.set_distance(1.0f);
    EXPECT_EQ(camera.distance(), 1.5f);
    camera.set_min_distance(-1.0f);
    camera.set_distance(0.2f);
    EXPECT_EQ(camera.distance(), 0.2f) << "the min distance went to 0";
    camera.set_distance(16.0f);
    camera.set_min_distance(20.0f);
    EXPECT_EQ(camera.distance(), 20.0f);
    camera.set_ground_clearance(-2.0f);
    EXPECT_EQ(camera.ground_clearance(), 0.0f);

    EXPECT_EQ(camera.position(), placed) << "no setter moves the camera";
}

TEST(third_person_camera, turning)
{
    zorl::third_person_camera camera;
    camera.turn(40.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.yaw(), 350.0f) << "a positive dx lowers the yaw";
    camera.turn(0.0f, 10.0f);
    EXPECT_FLOAT_EQ(camera.pitch(), 37.5f);
    camera.set_invert_pitch(true);
    camera.turn(0.0f, 10.0f);
    EXPECT_FLOAT_EQ(camera.pitch(), 35.0f);
    camera.set_turn_rate(1.0f);
    camera.turn(0.0f, -100.0f);
    EXPECT_FLOAT_EQ(camera.pitch(), 80.0f);
}

TEST(third_person_camera, obstruction_test_only_shortens)
{
    zorl::third_person_camera camera;
    const glm::vec3 look_at = camera.look_at_point(), back = camera.back_direction();
    float asked = -1.0f;
    camera.set_obstruction_test([&](const zorl::ray& r, float max_distance, float& out) {
        asked = max_distance;
        EXPECT_EQ(r.origin, look_at);
        EXPECT_EQ(out, max_distance);
        out = 30.0f;
        return true;
    });
    EXPECT_EQ(camera.allowed_distance(look_at, back), 16.0f) << "an out beyond the distance changes nothing";
    EXPECT_EQ(asked, 16.0f);
    camera.set_obstruction_test([](const zorl::ray&, float, float& out) {
        out = 2.0f;
        return false;
    });
    EXPECT_EQ(camera.allowed_distance(look_at, back), 16.0f) << "a false answer is ignored";
    camera.set_obstruction_test([](const zorl::ray&, float, float& out) {
        out = 0.5f;
        return true;
    });
    EXPECT_EQ(camera.allowed_distance(look_at, back), 0.5f) << "short of the scenery, nearer than the min distance";
    camera.set_obstruction_test([](const zorl::ray&, float, float& out) {
        out = 6.0f;
        return true;
    });
    camera.update(0.1f);
    EXPECT_EQ(camera.current_distance(), 6.0f) << "pulls in at once";
    camera.set_obstruction_test({});
    camera.update(0.25f);
    EXPECT_FLOAT_EQ(camera.current_distance(), 9.0f) << "eases out at 12 per second";
    camera.snap();
    EXPECT_EQ(camera.current_distance(), 16.0f);
}

TEST(third_person_camera, a_zero_distance_puts_the_eye_on_the_look_at_point)
{
    zorl::third_person_camera camera;
    camera.set_target({3.0f, 1.0f, -2.0f});
    camera.set_min_distance(0.0f);
    camera.set_distance(0.0f);
    const glm::vec3 rotation = camera.rotation();
    camera.update(1.0f);
    EXPECT_EQ(camera.position(), camera.look_at_point());
    EXPECT_EQ(camera.rotation(), rotation);
}

class gl_third_person_camera : public zorl::test::gl_test {};

TEST_F(gl_third_person_camera, keeps_above_the_terrain)
{
    auto flat = std::make_shared<zorl::terrain_3d>(8, 200.0f);
    flat->set_height_function([](float, float) { return 5.0f; });
    zorl::third_person_camera camera;
    camera.set_terrain(flat);

    // The look-at point under ground plus clearance: only the min distance.
    camera.set_target({0.0f, 4.0f, 0.0f});
    EXPECT_EQ(camera.allowed_distance(camera.look_at_point(), camera.back_direction()), 1.5f);
    // Min distance 0 and a wanted 0.2 skip the march.
    camera.set_min_distance(0.0f);
    camera.set_distance(0.2f);
    camera.set_target({0.0f, 10.0f, 0.0f});
    camera.set_pitch(-60.0f);
    EXPECT_EQ(camera.allowed_distance(camera.look_at_point(), camera.back_direction()), 0.2f);

    // Looking up from below, the eye would go under ground: the march stops where
    // the line of sight meets ground plus clearance, within the bisection's reach.
    camera.set_distance(16.0f);
    const float allowed = camera.allowed_distance(camera.look_at_point(), camera.back_direction());
    const float expected = (11.0f - 5.6f) / std::sin(60.0f * 0.017453292f);
    EXPECT_NEAR(allowed, expected, 0.25f / 4096.0f + 1e-4f);
    EXPECT_LE(allowed, expected);
    // And the eye itself is lifted to the clearance when it would be below it.
    camera.snap();
    EXPECT_GE(camera.position().y, 5.6f - 1e-5f);
}

// Tilted up (the eye below the look-at point), the camera slides back along the
// ground at its clearance and keeps its distance on the map, rather than sinking
// under the ground into the target's body; ground rising in between still pulls it in.
TEST_F(gl_third_person_camera, tilted_under_the_ground_it_slides_along_it)
{
    auto flat = std::make_shared<zorl::terrain_3d>(8, 200.0f);
    flat->set_height_function([](float, float) { return 0.0f; });
    zorl::third_person_camera camera; // as play sets it up
    camera.set_terrain(flat);
    camera.set_distance(15.8f);
    camera.set_pitch_limits(-80.0f, 80.0f);
    camera.set_min_distance(2.0f);
    camera.set_ground_clearance(0.8f);
    for (const float pitch : {-10.0f, -45.0f, -80.0f}) {
        camera.set_pitch(pitch);
        camera.snap();
        const glm::vec3 eye = camera.position();
        EXPECT_NEAR(eye.y, 0.8f, 1e-3f) << pitch;
        EXPECT_NEAR(eye.z, 15.8f * std::cos(pitch * 0.017453292f), 0.01f) << pitch;
        EXPECT_NEAR(camera.current_distance(), glm::distance(eye, camera.look_at_point()), 0.01f) << pitch;
    }
    EXPECT_GT(camera.position().z, 2.5f) << "at the lowest tilt still well behind the target";

    // A bank 3 high from z = 4 to z = 5 stands between: the eye comes in before it.
    flat->set_height_function([](float, float z) { return z > 4.0f && z < 5.0f ? 3.0f : 0.0f; });
    camera.set_pitch(-45.0f);
    camera.snap();
    EXPECT_LE(camera.position().z, 4.0f);
    EXPECT_GT(camera.position().z, 3.5f);
    EXPECT_GE(camera.position().y, 0.8f - 1e-5f);
}

TEST_F(gl_third_person_camera, a_ridge_pulls_in_at_once_and_eases_back)
{
    // A wall 8 high across x from z = 5 to z = 7; the camera stands on the +z side.
    auto ridge = std::make_shared<zorl::terrain_3d>(8, 200.0f);
    ridge->set_height_function([](float, float z) { return z > 5.0f && z < 7.0f ? 8.0f : 0.0f; });
    zorl::third_person_camera camera;
    camera.set_terrain(ridge);
    camera.snap();
    const float blocked = camera.current_distance();
    EXPECT_LT(blocked, 8.0f);
    EXPECT_GT(blocked, 4.0f);

    // The target walks past the ridge: the way is clear and the camera eases out.
    camera.set_target({0.0f, 0.0f, 40.0f});
    camera.update(0.5f);
    EXPECT_FLOAT_EQ(camera.current_distance(), blocked + 6.0f);
    camera.update(10.0f);
    EXPECT_EQ(camera.current_distance(), 16.0f);

    // Walking back behind it, one update pulls the camera in.
    camera.set_target({0.0f, 0.0f, 0.0f});
    camera.update(0.016f);
    EXPECT_FLOAT_EQ(camera.current_distance(), blocked);
}

} // namespace
