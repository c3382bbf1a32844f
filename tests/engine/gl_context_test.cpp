#include "tests/support/gl_context.h"

#include <GL/glew.h>

#include <cstring>

namespace {

class gl_fixture : public zorl::test::gl_test {};

TEST_F(gl_fixture, core_context_draws_and_reads_back)
{
    zorl::test::expect_core_context_33();

    zorl::test::framebuffer target(32, 16);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 8, 16, 8); // the top-left quarter, in GL's bottom-up rows
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    EXPECT_EQ(zorl::test::read_pixel(2, 2, 16), (zorl::test::rgba8{0, 0, 255, 255}));
    EXPECT_EQ(zorl::test::read_pixel(30, 14, 16), (zorl::test::rgba8{255, 0, 0, 255}));
    zorl::test::save_framebuffer_png("gl_fixture_clear", 32, 16);
}

} // namespace
