// The window's own tests. Those that open a window use zorl::test::window_test, which
// makes and destroys a real window_glfw per test and stays clear of the shared GL
// context (the window's destructor ends GLFW; see tests/support/window_test.h).
#include "engine/window_glfw.h"

#include "tests/support/gl_context.h"
#include "tests/support/window_test.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Covers the window at two levels. The frame limit and the choice of monitor are plain functions,
// checked from tables of rows with no window open. The other tests drive a real window: the order
// of the run loop's callbacks and how it ends, then the context, cursor and cap state, then the
// window modes read back through GLFW. Each of them gets its own window, so a callback, mode or
// close request left by one does not reach the next.
TEST(window_frame_target, caps_by_focus_and_iconified)
{
    struct row {
        bool iconified, focused;
        int foreground, background;
        double seconds; // 0: no limit
    };
    // Being iconified outranks both caps and focus: 0.2 s a frame, five frames a second, even with
    // caps of 0/0 or 144/20. With focus only the foreground cap counts. Without it the lower
    // positive cap wins, so 30/20 gives 1/20, and a foreground of 0 does not count as the lower
    // one: 0/20 also gives 1/20.
    const row rows[] = {
        {false, true, 0, 20, 0.0},
        {false, false, 0, 20, 1.0 / 20},
        {false, true, 30, 20, 1.0 / 30},
        {false, false, 30, 20, 1.0 / 20},
        {false, false, 15, 20, 1.0 / 15}, // the lower positive cap applies
        {false, false, 20, 20, 1.0 / 20},
        {false, true, 60, 0, 1.0 / 60},
        {false, false, 60, 0, 1.0 / 60}, // a background cap of 0 follows the foreground
        {false, false, 0, 0, 0.0},
        {true, true, 0, 0, 0.2},
        {true, false, 144, 20, 0.2},
        {false, true, 144, 20, 1.0 / 144},
    };
    for (const row& r : rows) {
        EXPECT_DOUBLE_EQ(zorl::frame_target_seconds(r.iconified, r.focused, r.foreground, r.background), r.seconds)
            << "iconified " << r.iconified << " focused " << r.focused << " caps " << r.foreground << "/"
            << r.background;
    }
}

TEST(window_monitor, centre_picks_first_monitor_holding_it)
{
    // Two monitors side by side with different heights. Areas include their left and top edges but
    // not their right and bottom ones, so x 1919 is on the first, 1920 to 3199 on the second and
    // 3200 on neither.
    const std::vector<zorl::monitor_area> pair = {{0, 0, 1920, 1080, true}, {1920, 0, 1280, 1024, true}};
    struct row {
        int x, y, expected;
    };
    // The expected value is an index into the list, or -1 when no monitor holds the point.
    const row rows[] = {
        {960, 540, 0},
        {1919, 10, 0},
        {1920, 10, 1}, // on the left monitor's right edge: the monitor on the right
        {3199, 1023, 1},
        {3200, 10, -1},
        {100, 1080, -1}, // bottom edge excluded, and nothing below
        {-1, 0, -1},
    };
    for (const row& r : rows) EXPECT_EQ(zorl::monitor_holding(pair, r.x, r.y), r.expected) << r.x << "," << r.y;

    const std::vector<zorl::monitor_area> overlapping = {{0, 0, 800, 600, false}, {0, 0, 800, 600, true}, {0, 0, 800, 600, true}};
    EXPECT_EQ(zorl::monitor_holding(overlapping, 10, 10), 1) << "a monitor without a video mode holds nothing; first wins";
    EXPECT_EQ(zorl::monitor_holding({}, 0, 0), -1);
}

class gl_window : public zorl::test::window_test {};

TEST_F(gl_window, loop_calls_update_draw_interface_in_order_then_input)
{
    // Every callback appends its own letter, so one string records the order across all frames.
    std::string calls;
    int frames = 0;
    float total_dt = 0.0f;
    window->on_update = [&](float dt) {
        EXPECT_GE(dt, 0.0f);
        total_dt += dt;
        calls += 'u';
        if (++frames == 4) window->close(); // the loop finishes this frame, then ends
    };
    window->on_draw = [&] {
        calls += 'd';
        EXPECT_EQ(window->width, 320);
        EXPECT_EQ(window->height, 240);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // The pixel is read here, before the frame's buffers are swapped, while the back buffer still
    // holds the green from the draw callback.
    window->on_draw_ui = [&] {
        calls += 'i';
        EXPECT_EQ(zorl::test::read_pixel(10, 10, window->height), (zorl::test::rgba8{0, 255, 0, 255}))
            << "the interface draws over the 3D frame in the same back buffer";
    };
    // From the second frame on every mouse poll calls the cursor listeners.
    window->input_handler()->cursor_listeners.push_back([&](const double&, double) { calls += 'c'; });

    window->run();
    // The literals join into one string of four frames. The last still has its d, i and c although
    // close was asked for in its update.
    EXPECT_EQ(calls, "udi" "udic" "udic" "udic");
    EXPECT_GT(total_dt, 0.0f);

    window->run(); // already asked to close: no frame at all
    EXPECT_EQ(frames, 4);
}

TEST_F(gl_window, context_and_state)
{
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Version 3.3 gives 33 and 4.6 gives 46, so one comparison covers major and minor.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(glfwGetWindowAttrib(window->glfw_window(), GLFW_AUTO_ICONIFY), GLFW_FALSE);

    EXPECT_FALSE(window->cursor_visible()) << "reads false until set, though the cursor shows";
    window->set_cursor_visible(false);
    // The disabled mode also holds the cursor to the window, which GLFW's hidden mode does not.
    EXPECT_EQ(glfwGetInputMode(window->glfw_window(), GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    window->set_cursor_visible(true);
    EXPECT_TRUE(window->cursor_visible());
    EXPECT_EQ(glfwGetInputMode(window->glfw_window(), GLFW_CURSOR), GLFW_CURSOR_NORMAL);

    window->set_frame_caps(-5, -1);
    EXPECT_EQ(window->foreground_cap(), 0) << "negative caps are kept as no cap";
    EXPECT_EQ(window->background_cap(), 0);

    const double before = window->time();
    window->swap_buffers();
    EXPECT_GE(window->time(), before);
    EXPECT_NE(window->current_monitor(), nullptr) << "the X server's screen";
}

TEST_F(gl_window, window_modes)
{
    GLFWwindow* handle = window->glfw_window();
    GLFWmonitor* monitor = window->current_monitor();
    ASSERT_NE(monitor, nullptr);
    const GLFWvidmode* video = glfwGetVideoMode(monitor);
    ASSERT_NE(video, nullptr);
    int mx = 0, my = 0;
    // A monitor's origin need not be 0,0 on the desktop, so the centring check below adds it.
    glfwGetMonitorPos(monitor, &mx, &my);
    EXPECT_EQ(window->refresh_rate(), video->refreshRate);

    int x = 0, y = 0, w = 0, h = 0;
    // The unknown number is still stored and read back; only the window itself stays as it was.
    window->set_window_mode(7);
    EXPECT_EQ(window->window_mode(), 7);
    glfwGetWindowSize(handle, &w, &h);
    EXPECT_EQ(w, 320) << "an unknown mode changes nothing";
    EXPECT_EQ(h, 240);

    window->set_window_mode(0);
    EXPECT_EQ(window->window_mode(), 0);
    // The window system may apply size and position changes late, so events are polled before they
    // are read back.
    glfwPollEvents();
    glfwGetWindowSize(handle, &w, &h);
    glfwGetWindowPos(handle, &x, &y);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 480);
    // On a monitor 1920 wide the left edge is 720 past the monitor's own.
    EXPECT_EQ(x, mx + (video->width - 480) / 2);
    EXPECT_EQ(y, my + (video->height - 480) / 2);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_DECORATED), GLFW_TRUE);

    window->set_window_mode(1);
    glfwPollEvents();
    glfwGetWindowSize(handle, &w, &h);
    EXPECT_EQ(w, video->width);
    EXPECT_EQ(h, video->height);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_DECORATED), GLFW_FALSE);
    // Mode 1 covers the screen as an undecorated ordinary window, for which GLFW reports no
    // monitor; mode 2 below is tied to one.
    EXPECT_EQ(glfwGetWindowMonitor(handle), nullptr);

    window->set_window_mode(2);
    EXPECT_EQ(glfwGetWindowMonitor(handle), monitor);
    EXPECT_EQ(window->current_monitor(), monitor) << "a full-screen window's own monitor";
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_AUTO_ICONIFY), GLFW_FALSE);
}

} // namespace
