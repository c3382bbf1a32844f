// The GL test fixture: derive a fixture whose suite name begins with "gl_" (CTest
// labels those "gl"), e.g.  class gl_texture : public zorl::test::gl_test {};
// SetUp makes the process's GL context current (tests/support/gl_context.h); a
// high-severity driver message or a GL error left behind fails the test, and so do
// textures, shaders, meshes or render targets still alive when the fixture is
// destroyed that were not alive when it was made (a leak report).
#pragma once

#include "engine/gpu/gpu_counts.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

namespace zorl::test {

// Expects (as a non-fatal test failure) that the current context is OpenGL 3.3 or
// newer with the core profile.
void expect_core_context_33();

class gl_test : public ::testing::Test {
protected:
    gl_test();
    // The leak report runs here rather than in TearDown, after the derived
    // fixture's members (meshes, shaders) have gone.
    ~gl_test() override;
    void SetUp() override;
    void TearDown() override;

    // For suites whose code keeps process-wide model or texture caches on purpose:
    // what those caches hold outlives the test, so no leak report is made. Call it
    // in the fixture's SetUp or in the test.
    void allow_cached_gpu_objects() { check_gpu_objects_ = false; }

    // Adds a test failure naming the GPU objects alive now that were not when the
    // fixture was made; the destructor calls it.
    void expect_no_gpu_objects_left() const;

private:
    gpu_object_counts at_start_;
    bool check_gpu_objects_ = true;
};

} // namespace zorl::test
