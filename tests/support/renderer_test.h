// A fixture for tests that draw a 3D scene through zorl::renderer_3d into a real window:
// a window of width by height pixels, a renderer drawing into it, an empty scene set on
// that renderer, and the game's lit program. Suites deriving from it are named gl_...
#pragma once

#include "tests/support/gl_context.h"
#include "tests/support/window_test.h"

#include <glm/glm.hpp>

#include <memory>

namespace zorl {
class renderer_3d;
class scene_3d;
class shader;
} // namespace zorl

namespace zorl::test {

class renderer_test : public window_test {
protected:
    static constexpr int width = 320;
    static constexpr int height = 240;

    void SetUp() override;
    void TearDown() override;

    // Where a world point lands in the window, top-left origin, as seen by the scene's camera.
    glm::ivec2 screen(const glm::vec3& point);
    rgba8 pixel(int x, int y);
    rgba8 pixel(glm::ivec2 at) { return pixel(at.x, at.y); }
    // The window's pixel where a world point lands.
    rgba8 pixel_at(const glm::vec3& world) { return pixel(screen(world)); }

    std::shared_ptr<renderer_3d> renderer;
    std::shared_ptr<scene_3d> scene;
    std::shared_ptr<shader> lit;
};

} // namespace zorl::test
