// The window's own tests. Those that open a window use zorl::test::window_test, which
// makes and destroys a real window_glfw per test and stays clear of the shared GL
// context (the window's destructor ends GLFW; see tests/support/window_test.h).
#include "engine/platform/window_glfw.h"

#include "tests/support/gl_test.h"
#include "tests/support/window_test.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, True) would clash with names in the headers above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

TEST(window_frame_target, caps_by_focus_and_iconified)
{
    struct row {
        bool iconified, focused;
        int foreground, background;
        double seconds; // 0: no limit
    };
    const row rows[] = {
        {false, true, 0, 20, 0.0},        {false, false, 0, 20, 1.0 / 20},
        {false, true, 30, 20, 1.0 / 30},  {false, false, 30, 20, 1.0 / 20},
        {false, false, 15, 20, 1.0 / 15}, // the lower positive cap applies
        {false, false, 20, 20, 1.0 / 20}, {false, true, 60, 0, 1.0 / 60},
        {false, false, 60, 0, 1.0 / 60}, // a background cap of 0 follows the foreground
        {false, false, 0, 0, 0.0},        {true, true, 0, 0, 0.2},
        {true, false, 144, 20, 0.2},      {false, true, 144, 20, 1.0 / 144},
    };
    for (const row& r : rows) {
        EXPECT_DOUBLE_EQ(zorl::frame_target_seconds(r.iconified, r.focused, r.foreground, r.background), r.seconds)
            << "iconified " << r.iconified << " focused " << r.focused << " caps " << r.foreground << "/"
            << r.background;
    }
}

// A clock that moves on half a millisecond each time it is read.
double fake_seconds = 0.0;
int fake_reads = 0;
double fake_clock()
{
    ++fake_reads;
    fake_seconds += 0.0005;
    return fake_seconds;
}

TEST(window_frame_limiter, returns_at_the_first_reading_past_the_target)
{
    struct row {
        double target;
        int reads; // the reading at or past start + target is the last
    };
    const row rows[] = {
        {0.0, 1},    // no limit: one look
        {0.0012, 3}, // under 2 ms left from the start: yields only
        {0.0031, 7}, // sleeps first (the real sleep does not move this clock), then yields
    };
    for (const row& r : rows) {
        fake_seconds = 10.0;
        fake_reads = 0;
        zorl::limit_frame(r.target, 10.0, fake_clock);
        EXPECT_EQ(fake_reads, r.reads) << "target " << r.target;
        EXPECT_GE(fake_seconds - 10.0, r.target - 1e-9) << "target " << r.target;
    }
}

// Start-up failures throw the window's own texts. The window is made by hand here:
// GLFW must start afresh, first without a display.
std::string start_failure(int width, int height)
{
    try {
        zorl::window_glfw window(width, height, "zorl start test");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(gl_window_start, failures_throw_the_fatal_texts)
{
    zorl::test::gl_context::release();
    glfwTerminate();
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display ? display : "";
    setenv("DISPLAY", ":4095", 1); // no X server there
    EXPECT_EQ(start_failure(320, 240), "fatal_error: could not initialize glfw. error code: 0");
    if (display)
        setenv("DISPLAY", kept.c_str(), 1);
    else
        unsetenv("DISPLAY");
    glfwTerminate();

    if (!glfwInit()) {
        if (!zorl::test::gl_skip_allowed())
            FAIL() << "no display (ZORL_ALLOW_NO_GL=1 skips instead)";
        GTEST_SKIP() << "no display";
    }
    // GLFW refuses a window of no size; with no context current GLEW finds no GL
    // version (its error 1).
    EXPECT_EQ(start_failure(0, 0), "fatal_error: could not initialize glew. error code: 1");
    glfwTerminate();
}

TEST(window_monitor, centre_picks_first_monitor_holding_it)
{
    const std::vector<zorl::monitor_area> pair = {{0, 0, 1920, 1080, true}, {1920, 0, 1280, 1024, true}};
    struct row {
        int x, y, expected;
    };
    const row rows[] = {
        {960, 540, 0},   {1919, 10, 0},  {1920, 10, 1},   // on the left monitor's right edge: the monitor on the right
        {3199, 1023, 1}, {3200, 10, -1}, {100, 1080, -1}, // bottom edge excluded, and nothing below
        {-1, 0, -1},
    };
    for (const row& r : rows)
        EXPECT_EQ(zorl::monitor_holding(pair, r.x, r.y), r.expected) << r.x << "," << r.y;

    const std::vector<zorl::monitor_area> overlapping = {
        {0, 0, 800, 600, false}, {0, 0, 800, 600, true}, {0, 0, 800, 600, true}};
    EXPECT_EQ(zorl::monitor_holding(overlapping, 10, 10), 1)
        << "a monitor without a video mode holds nothing; first wins";
    EXPECT_EQ(zorl::monitor_holding({}, 0, 0), -1);
}

class gl_window : public zorl::test::window_test {};

TEST_F(gl_window, loop_calls_update_draw_interface_in_order_then_input)
{
    std::string calls;
    int frames = 0;
    float total_dt = 0.0f;
    window->on_update = [&](float dt) {
        EXPECT_GE(dt, 0.0f);
        total_dt += dt;
        calls += 'u';
        if (++frames == 4)
            window->close(); // the loop finishes this frame, then ends
    };
    window->on_draw = [&] {
        calls += 'd';
        EXPECT_EQ(window->width, 320);
        EXPECT_EQ(window->height, 240);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    window->on_draw_ui = [&] {
        calls += 'i';
        EXPECT_EQ(zorl::test::read_pixel(10, 10, window->height), (zorl::test::rgba8{0, 255, 0, 255}))
            << "the interface draws over the 3D frame in the same back buffer";
    };
    // From the second frame on every mouse poll calls the cursor listeners.
    window->input_handler()->cursor_listeners.push_back([&](const double&, double) { calls += 'c'; });

    window->run();
    EXPECT_EQ(calls,
              "udi"
              "udic"
              "udic"
              "udic");
    EXPECT_GT(total_dt, 0.0f);

    window->run(); // already asked to close: no frame at all
    EXPECT_EQ(frames, 4);
}

// Within a frame's input the keyboard is polled before the mouse: a key that went
// down reaches its listeners before that frame's cursor listeners. The key press is
// an X event sent to the window, which GLFW takes in at the end of the first frame.
TEST_F(gl_window, the_keyboard_is_polled_before_the_mouse)
{
    Display* display = glfwGetX11Display();
    ASSERT_NE(display, nullptr) << "not an X11 window";
    XKeyEvent event{};
    event.display = display;
    event.window = glfwGetX11Window(window->glfw_window());
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, XK_a);
    // A release and then a press, so that the key goes down whatever the window took
    // in before (an event that came while the window was still being made is lost).
    auto tap = [&] {
        for (const int type : {KeyRelease, KeyPress}) {
            event.type = type;
            XSendEvent(display, event.window, False, KeyPressMask | KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
        }
        XFlush(display);
    };
    tap();

    // The X server may hand the event over a few frames late on a loaded machine, so
    // frames run until the key has arrived (it is sent again every 20 frames); the
    // frame that has it shows the order.
    std::vector<std::string> frames;
    window->on_update = [&](float) {
        const bool key_seen = !frames.empty() && frames.back().find('k') != std::string::npos;
        if (key_seen || frames.size() >= 300) {
            window->close();
            return;
        }
        if (!frames.empty() && frames.size() % 20 == 0)
            tap();
        frames.emplace_back();
    };
    window->input_handler()->key_pressed_listeners.push_back([&](int key) {
        if (key == GLFW_KEY_A && !frames.empty())
            frames.back() += 'k';
    });
    window->input_handler()->cursor_listeners.push_back([&](const double&, double) {
        if (!frames.empty())
            frames.back() += 'c';
    });
    window->run();
    ASSERT_FALSE(frames.empty());
    ASSERT_NE(frames.back().find('k'), std::string::npos) << "the key never arrived";
    const std::string& last = frames.back();
    ASSERT_NE(last.find('c'), std::string::npos) << last;
    EXPECT_LT(last.find('k'), last.find('c')) << "the key's listeners run before the cursor's: " << last;
}

TEST_F(gl_window, context_and_state)
{
    zorl::test::expect_core_context_33();
    EXPECT_EQ(glfwGetWindowAttrib(window->glfw_window(), GLFW_AUTO_ICONIFY), GLFW_FALSE);

    EXPECT_FALSE(window->cursor_visible()) << "reads false until set, though the cursor shows";
    window->set_cursor_visible(false);
    EXPECT_EQ(glfwGetInputMode(window->glfw_window(), GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    window->set_cursor_visible(true);
    EXPECT_TRUE(window->cursor_visible());
    EXPECT_EQ(glfwGetInputMode(window->glfw_window(), GLFW_CURSOR), GLFW_CURSOR_NORMAL);

    window->set_frame_caps(-5, -1);
    EXPECT_EQ(window->foreground_cap(), 0) << "negative caps are kept as no cap";
    EXPECT_EQ(window->background_cap(), 0);

    glfwMakeContextCurrent(nullptr);
    window->set_vsync(true); // the swap interval belongs to the window's own context
    EXPECT_EQ(glfwGetCurrentContext(), window->glfw_window());
    EXPECT_TRUE(window->vsync());
    window->set_vsync(false);
    EXPECT_FALSE(window->vsync());

    const double before = window->time();
    window->swap_buffers();
    EXPECT_GE(window->time(), before);
    EXPECT_NE(window->current_monitor(), nullptr) << "the X server's screen";
}

// Where and how big the window is, as the window system reports it.
struct geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const geometry& g)
{
    return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

// The window system may carry out a move or resize after the call that asked for it
// has returned (a window manager does it in its own time, and later still on a loaded
// machine), so events are taken until the window reports the wanted geometry or five
// seconds pass. What it reports then is compared exactly by the caller.
geometry settled_geometry(GLFWwindow* handle, const geometry& wanted)
{
    const double deadline = glfwGetTime() + 5.0;
    geometry got;
    for (;;) {
        glfwPollEvents();
        glfwGetWindowPos(handle, &got.x, &got.y);
        glfwGetWindowSize(handle, &got.width, &got.height);
        if (got == wanted || glfwGetTime() > deadline)
            return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(gl_window, window_modes)
{
    GLFWwindow* handle = window->glfw_window();
    GLFWmonitor* monitor = window->current_monitor();
    ASSERT_NE(monitor, nullptr);
    // A copy: GLFW rewrites the record it hands out each time a video mode is asked
    // for, as the window does on every mode change.
    ASSERT_NE(glfwGetVideoMode(monitor), nullptr);
    const GLFWvidmode video = *glfwGetVideoMode(monitor);
    int mx = 0, my = 0;
    glfwGetMonitorPos(monitor, &mx, &my);
    EXPECT_EQ(window->refresh_rate(), video.refreshRate);

    int w = 0, h = 0;
    window->set_window_mode(7);
    EXPECT_EQ(window->window_mode(), 7);
    glfwGetWindowSize(handle, &w, &h);
    EXPECT_EQ(w, 320) << "an unknown mode changes nothing";
    EXPECT_EQ(h, 240);

    window->set_window_mode(0);
    EXPECT_EQ(window->window_mode(), 0);
    const geometry windowed{mx + (video.width - 320) / 2, my + (video.height - 240) / 2, 320, 240};
    EXPECT_EQ(settled_geometry(handle, windowed), windowed) << "its own size, centred on the monitor";
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_DECORATED), GLFW_TRUE);

    window->set_window_mode(1);
    const geometry borderless{mx, my, video.width, video.height};
    EXPECT_EQ(settled_geometry(handle, borderless), borderless) << "exactly covering the monitor";
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_DECORATED), GLFW_FALSE);
    EXPECT_EQ(glfwGetWindowMonitor(handle), nullptr);

    window->set_window_mode(2);
    EXPECT_EQ(glfwGetWindowMonitor(handle), monitor);
    EXPECT_EQ(window->current_monitor(), monitor) << "a full-screen window's own monitor";
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_AUTO_ICONIFY), GLFW_FALSE);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_DECORATED), GLFW_TRUE);
    const geometry full_screen{mx, my, video.width, video.height};
    EXPECT_EQ(settled_geometry(handle, full_screen), full_screen);

    // Leaving full screen returns to the window's own size, not to a fixed one.
    window->set_window_mode(0);
    EXPECT_EQ(glfwGetWindowMonitor(handle), nullptr);
    EXPECT_EQ(settled_geometry(handle, windowed), windowed) << "back to 320 by 240";
}

} // namespace
