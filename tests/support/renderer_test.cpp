/*
 * Sets up a renderer, an empty scene and the lit program on top of the base fixture's window, and
 * turns world points into pixels. Without a window the set-up stops early and those members stay
 * null.
 */
#include "tests/support/renderer_test.h"

#include "engine/scene/camera.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "tests/support/lit_scene.h"

namespace zorl::test {

void renderer_test::SetUp()
{
    window_test::SetUp();
    if (!window)
        return;
    window->width = width;
    window->height = height;
    renderer = std::make_shared<renderer_3d>(window);
    scene = std::make_shared<scene_3d>();
    renderer->set_scene(scene);
    lit = lit_shader();
}

void renderer_test::TearDown()
{
    // The scene and the renderer hold GL objects: gone before the window's context is.
    scene.reset();
    renderer.reset();
    lit.reset();
    window_test::TearDown();
}

glm::ivec2 renderer_test::screen(const glm::vec3& point)
{
    glm::vec2 at(0.0f);
    EXPECT_TRUE(scene->camera()->world_to_screen(point, glm::vec2(width, height), at));
    // The cast drops the fraction: 10.7 becomes pixel 10.
    return glm::ivec2(at);
}

rgba8 renderer_test::pixel(int x, int y) { return read_pixel(x, y, height); }

} // namespace zorl::test
