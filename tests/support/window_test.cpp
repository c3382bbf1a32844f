/*
 * Gives each test its own current GLFW window, made after the shared GL context is released and
 * dropped at the end. A window that cannot be made fails the test, or skips it where
 * gl_skip_allowed() says so.
 */
#include "tests/support/window_test.h"

#include "tests/support/gl_context.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zorl::test {

void window_test::SetUp()
{
    gl_context::release();
    try {
        window = std::make_shared<window_glfw>(320, 240, "zorl window test");
    } catch (const std::runtime_error& e) {
        const char* glfw_says = nullptr;
        glfwGetError(&glfw_says);
        const std::string why = std::string(e.what()) + " (" + (glfw_says ? glfw_says : "no GLFW error") + ")";
        if (!gl_skip_allowed())
            FAIL() << "no window (ZORL_ALLOW_NO_GL=1 skips instead): " << why;
        GTEST_SKIP() << "no window: " << why;
    }
}

void window_test::TearDown()
{
    // Still null when SetUp failed or skipped, and then there is no context to ask for errors.
    if (window) {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL error was left behind";
    }
    window.reset();
}

} // namespace zorl::test
