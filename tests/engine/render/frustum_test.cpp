/*
 * Checks the planes a frustum extracts from a view-projection matrix, and the sphere test built on
 * them. Each plane is a vec4 whose xyz is an inward normal and whose w is an offset, so dot(xyz,
 * p) + w is the signed distance, negative outside.
 */
#include "engine/render/frustum.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace {

TEST(frustum, planes_of_an_orthographic_box_are_normalised_in_order)
{
    // A box from -10..10 in x and y, depth 1..101 in front of an eye at the origin.
    const zorl::frustum f(glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 101.0f));
    // Left, right, bottom, top, near, far. The near plane reads -z - 1 >= 0, so it keeps z <= -1.
    const glm::vec4 expected[] = {{1, 0, 0, 10},  {-1, 0, 0, 10}, {0, 1, 0, 10},
                                  {0, -1, 0, 10}, {0, 0, -1, -1}, {0, 0, 1, 101}};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(f.planes()[i][k], expected[i][k], 1e-4f) << "plane " << i << " component " << k;
}

TEST(frustum, sphere_cases)
{
    const zorl::frustum f(glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 101.0f));
    const zorl::frustum seen(glm::perspective(1.0f, 1.5f, 0.1f, 100.0f) *
                             glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)));
    // Brace initialisation keeps the temporary default frustum alive through the reference member;
    // a constructor here would leave it dangling.
    struct row {
        const char* what;
        const zorl::frustum& frustum;
        glm::vec3 centre;
        float radius;
        bool inside;
    };
    // A sphere is out once its distance falls below -radius: x = -12 gives -2, rejected at 1.9 but
    // touching at 2. For the far plane, -110 + 101 = -9 passes with radius 10.
    const row rows[] = {
        {"centre inside", f, {0, 0, -50}, 0.0f, true},
        {"point on the left plane", f, {-10, 0, -50}, 0.0f, true},
        {"2 behind the left plane, radius 1.9", f, {-12, 0, -50}, 1.9f, false},
        {"2 behind the left plane, radius 2", f, {-12, 0, -50}, 2.0f, true},
        {"behind the eye", f, {0, 0, 5}, 1.0f, false},
        {"beyond the far plane", f, {0, 0, -200}, 50.0f, false},
        {"crossing the far plane", f, {0, 0, -110}, 10.0f, true},
        {"ahead in perspective", seen, {0, 0, -20}, 1.0f, true},
        {"behind in perspective", seen, {0, 0, 20}, 1.0f, false},
        {"far off to the side", seen, {100, 0, -20}, 1.0f, false},
        {"default contains anything", zorl::frustum(), {1e6f, -1e6f, 3}, 0.0f, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.frustum.contains_sphere(r.centre, r.radius), r.inside) << r.what;
}

TEST(frustum, a_zero_normal_plane_is_left_as_it_is)
{
    glm::mat4 m(0.0f);
    m[3][3] = 2.0f; // only row 3 is non-zero: every plane is (0, 0, 0, 2)
    const zorl::frustum f(m);
    // Dividing by the zero length would give NaN and infinity instead.
    for (const glm::vec4& plane : f.planes())
        EXPECT_EQ(plane, glm::vec4(0, 0, 0, 2));
}

} // namespace
