#include "engine/platform/x_errors.h"

#include "tests/support/console_capture.h"
#include "tests/support/window_test.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <gtest/gtest.h>

namespace {

class gl_x_errors : public zorl::test::window_test {
protected:
    // A request the server refuses: mapping a window that does not exist (BadWindow).
    static void refused_request()
    {
        Display* display = glfwGetX11Display();
        ASSERT_NE(display, nullptr);
        XMapWindow(display, 0x7fffff0);
        XSync(display, False); // the error comes back, to whichever handler is installed
    }

    void run_one_frame()
    {
        window->on_update = [this](float) { glfwSetWindowShouldClose(window->glfw_window(), GLFW_TRUE); };
        window->run();
    }
};

TEST_F(gl_x_errors, a_refused_request_is_a_red_line_and_the_window_goes_on)
{
    const int before = zorl::x_errors_logged();
    zorl::test::console_capture console;
    refused_request();
    EXPECT_EQ(console.text().rfind("\x1b[31mx11: the server refused a request:,BadWindow", 0), 0u) << console.text();
    EXPECT_EQ(zorl::x_errors_logged(), before + 1);
    run_one_frame(); // still drawing
}

TEST_F(gl_x_errors, the_handler_stays_through_glfw_making_a_window)
{
    // Making a window, GLFW watches for errors with a handler of its own; it must put
    // the client's back, not Xlib's default, which ends the process on the next error.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* second = glfwCreateWindow(64, 64, "second", nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    glfwDestroyWindow(second);
    glfwDefaultWindowHints();
    glfwMakeContextCurrent(window->glfw_window());
    run_one_frame();
    const int before = zorl::x_errors_logged();
    zorl::test::console_capture console;
    refused_request();
    EXPECT_EQ(zorl::x_errors_logged(), before + 1) << console.text();
}

} // namespace
