/*
 * Checks how a camera turns its position, rotation and lens settings into matrices, screen points,
 * rays and JSON. The expected values come from glm or from small scenes worked by hand. Each test
 * builds its own camera, so no state passes between them and their order does not matter. The ray
 * test leans on world_to_screen: it projects points along a ray back to the screen and expects the
 * pixel it started from.
 */
#include "engine/scene/camera.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

namespace {

void expect_near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

TEST(camera, defaults)
{
    zorl::camera cam;
    EXPECT_EQ(cam.fov(), 45.0f);
    EXPECT_EQ(cam.near_plane(), 0.1f);
    EXPECT_EQ(cam.far_plane(), 1000.0f);
    EXPECT_EQ(cam.turn_speed(), 1.0f);
    EXPECT_FALSE(cam.free_roam());
    EXPECT_EQ(cam.id().size(), 16u);
}

TEST(camera, projection_takes_the_field_of_view_as_radians)
{
    zorl::camera cam;
    struct row {
        float fov, aspect, near, far;
    };
    // The last two rows give an aspect of 0 and -2, which the camera must replace by 1. Passed on
    // as they are, 0 would be a division by zero inside glm::perspective and -2 would mirror the
    // picture.
    const row rows[] = {{45.0f, 1.0f, 0.1f, 1000.0f},
                        {1.0f, 1.6f, 0.5f, 200.0f},
                        {0.8f, 0.0f, 1.0f, 10.0f},
                        {0.8f, -2.0f, 1.0f, 10.0f}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "fov " << r.fov << " aspect " << r.aspect);
        cam.set_fov(r.fov);
        cam.set_near_plane(r.near);
        cam.set_far_plane(r.far);
        const glm::mat4 expected = glm::perspective(r.fov, r.aspect > 0 ? r.aspect : 1.0f, r.near, r.far);
        const glm::mat4 actual = cam.projection_matrix(r.aspect);
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(actual[c][k], expected[c][k], 1e-4f) << "[" << c << "][" << k << "]";
    }
    cam.set_fov(45.0f);
    // The [1][1] entry is 1 / tan(fov / 2). With 45 read as radians that is 1 / tan(22.5) =
    // 1.7926; read as degrees it would be about 2.4142.
    EXPECT_NEAR(cam.projection_matrix(1.0f)[1][1], 1.7926f, 1e-4f);
}

TEST(camera, view_matrix_looks_along_front_from_the_position)
{
    zorl::camera cam;
    cam.set_position({1, 2, 3});
    cam.set_rotation({0, 90, 0}); // front (-1, 0, 0)
    const glm::mat4 view = cam.view_matrix();
    expect_near(glm::vec3(view * glm::vec4(1, 2, 3, 1)), {0, 0, 0});
    // View space looks down -z, so a point 5 units along front lands at z = -5, not +5.
    expect_near(glm::vec3(view * glm::vec4(-4, 2, 3, 1)), {0, 0, -5}); // 5 ahead
    expect_near(glm::vec3(view * glm::vec4(1, 3, 3, 1)), {0, 1, 0});   // above
}

TEST(camera, world_to_screen)
{
    zorl::camera cam;
    // Unrotated, the camera looks along -z from z = 10: the origin is 10 units ahead in the middle
    // of the view, and z = 20 lies behind the eye.
    cam.set_position({0, 0, 10});
    const glm::vec2 viewport(800, 600);
    // A start value no projected point here would leave behind, so the check below shows that a
    // refused point does not touch out.
    glm::vec2 out(-7, -7);
    EXPECT_FALSE(cam.world_to_screen({0, 0, 20}, viewport, out)); // behind the eye
    EXPECT_EQ(out, glm::vec2(-7, -7));

    ASSERT_TRUE(cam.world_to_screen({0, 0, 0}, viewport, out));
    EXPECT_NEAR(out.x, 400.0f, 1e-3f);
    EXPECT_NEAR(out.y, 300.0f, 1e-3f);

    ASSERT_TRUE(cam.world_to_screen({1, 1, 0}, viewport, out)); // up and right: y grows downwards
    EXPECT_GT(out.x, 400.0f);
    EXPECT_LT(out.y, 300.0f);

    EXPECT_TRUE(cam.world_to_screen({0, 0, -5000}, viewport, out)); // beyond the far plane still true
    // This point is 1 unit ahead and 1000 to the right. A true result only says it is not behind
    // the eye; the caller must compare the result with the viewport to know if it is visible.
    EXPECT_TRUE(cam.world_to_screen({1000, 0, 9}, viewport, out));  // far off the side
    EXPECT_GT(out.x, 800.0f);

    ASSERT_TRUE(cam.world_to_screen({0, 0, 0}, {0, 0}, out)); // 0 x 0 counts as 1 x 1
    EXPECT_NEAR(out.x, 0.5f, 1e-5f);
    EXPECT_NEAR(out.y, 0.5f, 1e-5f);
}

TEST(camera, screen_ray_runs_from_the_near_plane_through_the_pixel)
{
    zorl::camera cam;
    cam.set_position({2, 1, 5});
    cam.set_rotation({20, 30, 0});
    const glm::vec2 viewport(640, 480);
    // The pixel (320, 240) is the middle of 640 x 480, so its ray follows front and starts 0.1
    // ahead of the eye, the default near distance.
    const zorl::ray centre = cam.screen_ray({320, 240}, viewport);
    expect_near(centre.direction, cam.front());
    expect_near(centre.origin, cam.position() + cam.front() * 0.1f);

    // A ray and its pixel agree with world_to_screen.
    const glm::vec2 pixels[] = {{10, 20}, {600, 50}, {320, 470}};
    for (glm::vec2 pixel : pixels) {
        const zorl::ray r = cam.screen_ray(pixel, viewport);
        EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
        glm::vec2 back;
        // The direction has length 1, so this is a point 30 units down the ray; it must fall on
        // the same pixel within 0.05.
        ASSERT_TRUE(cam.world_to_screen(r.origin + r.direction * 30.0f, viewport, back));
        EXPECT_NEAR(back.x, pixel.x, 0.05f);
        EXPECT_NEAR(back.y, pixel.y, 0.05f);
    }
}

TEST(camera, json_round_trip_and_errors)
{
    zorl::camera cam;
    cam.set_id("eye");
    cam.set_position({1, 2, 3});
    cam.set_turn_speed(2.5f);
    cam.set_free_roam(true);
    cam.set_fov(1.2f);
    nlohmann::json form = cam.to_json();
    EXPECT_EQ(form["turn_speed"], 2.5);
    EXPECT_EQ(form["speed"], 1.0);
    EXPECT_EQ(form["free_roam"], true);
    EXPECT_FALSE(form.contains("fov"));
    EXPECT_EQ(form["id"], "eye");

    // An integer is accepted where a float is stored: 4 reads back as 4.0.
    form["speed"] = 4;
    zorl::camera copy;
    copy.from_json(form);
    EXPECT_EQ(copy.id(), "eye");
    EXPECT_EQ(copy.position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy.turn_speed(), 2.5f);
    EXPECT_TRUE(copy.free_roam());
    EXPECT_EQ(copy.to_json()["speed"], 4.0);
    EXPECT_EQ(copy.fov(), 45.0f); // not part of the form

    nlohmann::json bad = form;
    bad["free_roam"] = "yes";
    bad["id"] = "changed";
    zorl::camera target;
    EXPECT_THROW(target.from_json(bad), nlohmann::json::type_error);
    // A failed from_json is not rolled back. The id is already replaced when the string in
    // free_roam throws, so a caller that catches the error holds a partly changed camera.
    EXPECT_EQ(target.id(), "changed"); // the object part was applied first
    bad = form;
    bad.erase("turn_speed");
    EXPECT_THROW(target.from_json(bad), nlohmann::json::exception);
    EXPECT_THROW(target.from_json(nlohmann::json("camera")), nlohmann::json::exception);
}

} // namespace
