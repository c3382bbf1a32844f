// A fixture for tests that need a real zorl::window_glfw (the main loop, the ImGui
// layer, anything that takes the engine's window): each test makes its own window
// and destroys it at the end. Suites using it are named gl_... so CTest labels them.
//
// The window's destructor ends GLFW, which would take the shared GL test context's
// window with it. So these tests never use that context: SetUp first releases it
// (gl_context::release), and a later gl_test in the same process makes a new one.
// Under CTest every test runs in its own process anyway; this keeps a direct run of
// a whole test program sound too.
#pragma once

#include "engine/platform/window_glfw.h"

#include <gtest/gtest.h>

#include <memory>

namespace zorl::test {

class window_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Made by SetUp: 320 by 240, titled "zorl window test". Its context is current.
    std::shared_ptr<window_glfw> window;
};

} // namespace zorl::test
