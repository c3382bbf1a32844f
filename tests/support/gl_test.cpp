/*
 * Wraps each GL test in a before-and-after check: the constructor counts live GPU objects, SetUp
 * gets the context and clears old messages and errors, TearDown looks for new ones, and the
 * destructor compares the object counts.
 */
#include "tests/support/gl_test.h"

#include <GL/glew.h>

#include <string>

namespace zorl::test {

void expect_core_context_33()
{
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
}

// Runs before the derived fixture's members are built, so what they create counts as new.
gl_test::gl_test() : at_start_(live_gpu_objects()) {}

gl_test::~gl_test()
{
    if (check_gpu_objects_)
        expect_no_gpu_objects_left();
}

void gl_test::expect_no_gpu_objects_left() const
{
    const std::string changes = gpu_object_changes(at_start_, live_gpu_objects());
    if (!changes.empty())
        ADD_FAILURE() << "GPU objects at the end of the test: " << changes
                      << " (a suite whose code caches GPU objects for the process on purpose calls "
                         "allow_cached_gpu_objects())";
}

void gl_test::SetUp()
{
    std::string why;
    gl_context* context = gl_context::get(&why);
    if (!context) {
        // The destructor still runs after a failed or skipped SetUp, so the object check is turned
        // off first.
        check_gpu_objects_ = false;
        if (!gl_skip_allowed())
            FAIL() << "no GL context (ZORL_ALLOW_NO_GL=1 skips instead): " << why;
        GTEST_SKIP() << "no GL context: " << why;
    }
    context->reset_messages();
    // glGetError clears one flag per call, so errors left by earlier code are drained in a loop.
    while (glGetError() != GL_NO_ERROR) {}
}

void gl_test::TearDown()
{
    gl_context* context = gl_context::get();
    if (!context)
        return;
    EXPECT_EQ(context->high_severity_messages(), 0) << "the GL driver reported high-severity debug messages";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL error was left behind";
}

} // namespace zorl::test
