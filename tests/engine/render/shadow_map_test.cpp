/*
 * Checks a shadow map's settings, its light-space matrix and its OpenGL objects. The first two
 * tests call only setters, getters and matrix code, while the last derives from a GL fixture
 * because it reads back real context state. That last test is one running sequence: each step
 * relies on the enabled flag, size and texture left by the step before.
 */
#include "engine/render/shadow_map.h"

#include "tests/support/gl_test.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

TEST(shadow_map, keeps_its_size_and_distance_within_bounds)
{
    zorl::shadow_map map;
    EXPECT_FALSE(map.enabled());
    EXPECT_EQ(map.size(), 1024);
    EXPECT_EQ(map.distance(), 120.0f);
    const std::pair<int, int> sizes[] = {{100, 256}, {10000, 4096}, {2048, 2048}};
    // 100 is raised to 256, 10000 is lowered to 4096, and 2048 lies within the bounds and stays as
    // it is.
    for (auto [asked, kept] : sizes) {
        map.set_size(asked);
        EXPECT_EQ(map.size(), kept);
    }
    map.set_distance(5.0f);
    EXPECT_EQ(map.distance(), 10.0f);
    map.set_distance(300.0f);
    EXPECT_EQ(map.distance(), 300.0f);
}

// Takes a world point to normalised device coordinates, where -1 to 1 on each axis is inside the
// map and z = -1 is the near plane.
glm::vec3 clip(const glm::mat4& m, glm::vec3 p)
{
    const glm::vec4 c = m * glm::vec4(p, 1.0f);
    return glm::vec3(c) / c.w;
}

TEST(shadow_map, looks_along_the_light_from_its_distance_around_the_centre)
{
    zorl::shadow_map map; // distance 120: depth from 0.1 to 300 along the light
    const glm::vec3 centre(5.0f, 0.0f, -3.0f);

    // No direction: straight down, with +z up on the map.
    const glm::mat4 down = map.light_space(centre, glm::vec3(0.0f));
    EXPECT_EQ(down, map.last_light_space());
    EXPECT_NEAR(clip(down, centre).x, 0.0f, 1e-5f);
    // The eye is 120 above the centre, so this point is 0.1 in front of it, on the near plane. The
    // next one is 300 below the eye, on the far plane.
    EXPECT_NEAR(clip(down, centre + glm::vec3(0, 120 - 0.1f, 0)).z, -1.0f, 1e-4f);
    EXPECT_NEAR(clip(down, centre + glm::vec3(0, 120 - 300.0f, 0)).z, 1.0f, 1e-4f);
    // The map reaches 120 to each side of the centre, so 60 along its up axis gives 60 / 120 =
    // 0.5.
    EXPECT_NEAR(clip(down, centre + glm::vec3(0, 0, 60)).y, 0.5f, 1e-5f);
    // Right-handed: with +z up, seen from above, +x is on the map's left.
    EXPECT_NEAR(clip(down, centre + glm::vec3(120, 0, 0)).x, -1.0f, 1e-5f);

    // Slanted: the eye stands 120 back along the light, with +y up.
    const glm::mat4 slanted = map.light_space(centre, glm::vec3(1.0f, -1.0f, 0.0f));
    const glm::vec3 eye = centre + 120.0f * glm::vec3(-0.70710678f, 0.70710678f, 0.0f);
    EXPECT_NEAR(clip(slanted, eye + 0.1f * glm::vec3(0.70710678f, -0.70710678f, 0.0f)).z, -1.0f, 1e-3f);
    EXPECT_NEAR(clip(slanted, centre + glm::vec3(-1, 1, 0)).y, 0.0f, 1e-5f); // on the light's axis
    // Up on the map is (0.707, 0.707, 0), at right angles to the light. The offset measures 84.85
    // along it, and 84.85 / 120 = 0.7071.
    EXPECT_NEAR(clip(slanted, centre + glm::vec3(60, 60, 0)).y, 0.70710678f, 1e-4f);
    EXPECT_NEAR(clip(slanted, centre + glm::vec3(0, 0, 1)).y, 0.0f, 1e-5f);
}

class gl_shadow_map : public zorl::test::gl_test {};

TEST_F(gl_shadow_map, begins_only_when_enabled_and_restores_the_framebuffer)
{
    zorl::shadow_map map;
    zorl::test::framebuffer target(32, 32);
    EXPECT_FALSE(map.begin());
    // Never made: binding leaves the active unit and what it holds alone.
    GLuint held = 0;
    glGenTextures(1, &held);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, held);
    map.bind(12);
    GLint active = -1, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(GLuint(bound), held);
    // The binding query reports only the active unit, so unit 12 must be selected before it can be
    // read.
    glActiveTexture(GL_TEXTURE12);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "nothing bound on the shadow unit";
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &held);
    EXPECT_EQ(map.texture_id(), 0u);

    map.set_enabled(true);
    map.set_size(256);
    ASSERT_TRUE(map.begin());
    const GLuint made = map.texture_id();
    EXPECT_NE(made, 0u);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 256);
    map.end(32, 32);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(GLuint(framebuffer), target.id()) << "the target bound before begin, even when begin built the map";
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    map.bind(12);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE12);
    EXPECT_EQ(GLuint(bound), made);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    // The same size keeps the objects; a new one or switching off releases them.
    map.set_size(256);
    EXPECT_EQ(map.texture_id(), made);
    map.set_size(512);
    EXPECT_EQ(map.texture_id(), 0u);
    // Builds the map again, so that switching off has a texture to release; otherwise the id would
    // already be 0 and the last check would prove nothing.
    ASSERT_TRUE(map.begin());
    map.end(32, 32);
    map.set_enabled(false);
    EXPECT_EQ(map.texture_id(), 0u);
}

} // namespace
