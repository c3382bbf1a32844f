#include "tests/support/window_test.h"

#include "tests/support/gl_context.h"

#include <GL/glew.h>

#include <cstdlib>
#include <stdexcept>

namespace zorl::test {

void window_test::SetUp()
{
    gl_context::release();
    try {
        window = std::make_shared<window_glfw>(320, 240, "zorl window test");
    } catch (const std::runtime_error& e) {
        // The README's test command asks for GL; there a missing window is a failure.
        if (std::getenv("ZORL_REQUIRE_GL")) FAIL() << "no window: " << e.what();
        GTEST_SKIP() << "no window: " << e.what();
    }
}

void window_test::TearDown()
{
    if (window) {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL error was left behind";
    }
    window.reset();
}

} // namespace zorl::test
