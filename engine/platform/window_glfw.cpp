#include "engine/platform/window_glfw.h"

#include "engine/console.h"
#include "engine/gpu/context_objects.h"
#include "engine/platform/x_errors.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sched.h>
#include <stdexcept>
#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

namespace zorl {

namespace {

// Sleeps for the given seconds; a signal does not cut the sleep short.
void sleep_seconds(double seconds)
{
    timespec left;
    left.tv_sec = time_t(seconds);
    left.tv_nsec = long((seconds - double(left.tv_sec)) * 1e9);
    if (left.tv_nsec >= 1000000000L) {
        ++left.tv_sec;
        left.tv_nsec -= 1000000000L;
    }
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {}
}

const char* gl_string(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// The fatal texts name the library that failed; this line says what most likely lies
// behind it, with GLFW's own description. It reads (and so clears) GLFW's last error.
void report_likely_cause(bool at_init)
{
    const char* description = nullptr;
    const int code = glfwGetError(&description);
    const char* cause = nullptr;
    if (at_init) {
        cause = "window: no display";
    } else if (code == GLFW_VERSION_UNAVAILABLE || code == GLFW_API_UNAVAILABLE || code == GLFW_FORMAT_UNAVAILABLE) {
        cause = "window: OpenGL 3.3 core is not available";
    }
    if (!cause)
        return;
    if (description) {
        console_red({cause, description});
    } else {
        console_red({cause});
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Leak reports come at exit, after the GL driver has been unloaded with the X display,
// so its allocations would show as "<unknown module>" and no suppression could name
// them. In address-sanitizer builds the driver's libraries are kept loaded.
void keep_gl_driver_loaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libLLVM") || std::strstr(name, "libglapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

} // namespace

double frame_target_seconds(bool iconified, bool focused, int foreground_cap, int background_cap)
{
    if (iconified)
        return 0.2;
    int cap = foreground_cap;
    if (!focused && background_cap >= 1) {
        cap = background_cap;
        if (foreground_cap >= 1 && foreground_cap < background_cap)
            cap = foreground_cap;
    }
    return cap >= 1 ? 1.0 / cap : 0.0;
}

void limit_frame(double target_seconds, double start_seconds, double (*now)())
{
    for (;;) {
        const double remaining = target_seconds - (now() - start_seconds);
        if (remaining <= 0.0)
            return;
        // The last 1.5 to 2 ms are yielded away rather than slept: a sleep can
        // overshoot by a scheduler tick, a yield lands close to the target.
        if (remaining > 0.002) {
            sleep_seconds(remaining - 0.0015);
        } else {
            sched_yield();
        }
    }
}

int monitor_holding(const std::vector<monitor_area>& areas, int x, int y)
{
    for (size_t i = 0; i < areas.size(); ++i) {
        const monitor_area& area = areas[i];
        if (!area.has_mode)
            continue;
        if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
            return int(i);
    }
    return -1;
}

window_glfw::window_glfw(int initial_width, int initial_height, const std::string& title)
{
    const int initialised = glfwInit();
    if (initialised != GLFW_TRUE) {
        report_likely_cause(true);
        throw std::runtime_error("fatal_error: could not initialize glfw. error code: " + std::to_string(initialised));
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    // A failed creation is caught by glewInit below, which finds no current context.
    windowed_width_ = initial_width;
    windowed_height_ = initial_height;
    handle_ = glfwCreateWindow(initial_width, initial_height, title.c_str(), nullptr, nullptr);
    if (!handle_)
        report_likely_cause(false);
    glfwMakeContextCurrent(handle_);
    // Core contexts report extensions only through glGetStringi; without this GLEW
    // would leave some entry points unloaded.
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    if (glew != GLEW_OK) {
        throw std::runtime_error("fatal_error: could not initialize glew. error code: " + std::to_string(glew));
    }
    // GLEW's probe of a core context leaves GL_INVALID_ENUM behind; later code checks glGetError.
    while (glGetError() != GL_NO_ERROR) {}
    install_x_error_handler();
#if defined(__SANITIZE_ADDRESS__)
    keep_gl_driver_loaded();
#endif
    input_ = std::make_shared<input_handler_glfw>(handle_);
    // The polls alone miss a key or a button pressed and let go between two frames:
    // the presses GLFW hears while it takes events reach the handler's next poll. The
    // ImGui layer chains its own key and button callbacks to these.
    glfwSetWindowUserPointer(handle_, this);
    glfwSetKeyCallback(handle_, [](GLFWwindow* native, int key, int, int action, int) {
        auto* self = static_cast<window_glfw*>(glfwGetWindowUserPointer(native));
        if (self && self->input_ && action == GLFW_PRESS)
            self->input_->key_went_down(key);
    });
    glfwSetMouseButtonCallback(handle_, [](GLFWwindow* native, int button, int action, int) {
        auto* self = static_cast<window_glfw*>(glfwGetWindowUserPointer(native));
        if (!self || !self->input_ || action != GLFW_PRESS)
            return;
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(native, &x, &y);
        self->input_->button_went_down(button, x, y);
    });
    console_line(console_colour::green, {gl_string(GL_VENDOR)});
    console_line(console_colour::green, {gl_string(GL_RENDERER)});
}

window_glfw::~window_glfw()
{
    // What the process keeps of this context goes with it, not later without one.
    if (handle_) {
        glfwMakeContextCurrent(handle_);
        release_context_objects();
    }
    glfwDestroyWindow(handle_);
    glfwTerminate();
    // The members then go in reverse order: the input handler, then the callbacks.
}

void window_glfw::run()
{
    double previous = glfwGetTime();
    while (!glfwWindowShouldClose(handle_)) {
        const double now = glfwGetTime();
        run_frame(float(now - previous));
        // Iconified and focused are read again: the events just taken may have changed them.
        const bool focused = glfwGetWindowAttrib(handle_, GLFW_FOCUSED) != 0;
        const bool now_iconified = glfwGetWindowAttrib(handle_, GLFW_ICONIFIED) != 0;
        limit_frame(frame_target_seconds(now_iconified, focused, foreground_cap_, background_cap_), now, glfwGetTime);
        previous = now;
    }
}

void window_glfw::run_frame(float seconds, const std::function<void()>& before_swap)
{
    glfwGetWindowSize(handle_, &width, &height);
    const bool iconified = glfwGetWindowAttrib(handle_, GLFW_ICONIFIED) != 0;
    const bool visible = width >= 1 && height >= 1 && !iconified;
    if (on_update)
        on_update(seconds);
    if (visible) {
        if (on_draw)
            on_draw();
        if (on_draw_ui)
            on_draw_ui();
    }
    input_->poll_keyboard();
    input_->poll_mouse();
    if (before_swap)
        before_swap();
    glfwSwapBuffers(handle_);
    glfwPollEvents();
}

void window_glfw::close() { glfwSetWindowShouldClose(handle_, GLFW_TRUE); }

int window_glfw::window_mode() const { return window_mode_; }

void window_glfw::set_cursor_visible(bool visible)
{
    cursor_visible_ = visible;
    glfwSetInputMode(handle_, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
}

bool window_glfw::cursor_visible() const { return cursor_visible_; }

void window_glfw::swap_buffers()
{
    glfwSwapBuffers(handle_);
    glfwPollEvents();
}

double window_glfw::time() const { return glfwGetTime(); }

void window_glfw::set_frame_caps(int foreground, int background)
{
    foreground_cap_ = foreground < 0 ? 0 : foreground;
    background_cap_ = background < 0 ? 0 : background;
}

void window_glfw::set_vsync(bool on)
{
    glfwMakeContextCurrent(handle_);
    glfwSwapInterval(on ? 1 : 0);
    vsync_ = on;
}

int window_glfw::refresh_rate()
{
    GLFWmonitor* monitor = current_monitor();
    if (!monitor)
        return 60;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    return mode ? mode->refreshRate : 60;
}

GLFWmonitor* window_glfw::current_monitor()
{
    if (GLFWmonitor* full_screen = glfwGetWindowMonitor(handle_))
        return full_screen;
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetWindowPos(handle_, &x, &y);
    glfwGetWindowSize(handle_, &w, &h);
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // Asked each frame (the options show the refresh rate): the list keeps its room.
    static std::vector<monitor_area> areas;
    areas.assign(size_t(count > 0 ? count : 0), monitor_area{});
    for (int i = 0; i < count; ++i) {
        glfwGetMonitorPos(monitors[i], &areas[i].x, &areas[i].y);
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitors[i])) {
            areas[i].width = mode->width;
            areas[i].height = mode->height;
            areas[i].has_mode = true;
        }
    }
    const int found = monitor_holding(areas, x + w / 2, y + h / 2);
    if (found >= 0)
        return monitors[found];
    return glfwGetPrimaryMonitor();
}

void window_glfw::set_window_mode(int mode)
{
    const int before = window_mode_;
    window_mode_ = mode;
    if (mode < 0 || mode > 2)
        return;
    GLFWmonitor* monitor = current_monitor();
    const GLFWvidmode* video = monitor ? glfwGetVideoMode(monitor) : nullptr;
    int mx = 0, my = 0;
    if (monitor)
        glfwGetMonitorPos(monitor, &mx, &my);
    // Borderless and full screen take their size from the video mode; without one
    // they change nothing.
    if (mode != 0 && !video)
        return;
    // Leaving the windowed mode keeps the window's size for the way back.
    if (before == 0 && mode != 0)
        glfwGetWindowSize(handle_, &windowed_width_, &windowed_height_);
    glfwSetWindowAttrib(handle_, GLFW_AUTO_ICONIFY, GLFW_FALSE);
    glfwSetWindowAttrib(handle_, GLFW_DECORATED, mode == 1 ? GLFW_FALSE : GLFW_TRUE);
    if (mode == 1) {
        glfwSetWindowMonitor(handle_, nullptr, mx, my, video->width, video->height, 0);
    } else if (mode == 2) {
        glfwSetWindowMonitor(handle_, monitor, 0, 0, video->width, video->height, video->refreshRate);
    } else {
        // Back to the window's own size, centred on the monitor.
        const int w = windowed_width_ > 0 ? windowed_width_ : 480;
        const int h = windowed_height_ > 0 ? windowed_height_ : 480;
        int x = mx, y = my;
        if (video) {
            x = mx + (video->width - w) / 2;
            y = my + (video->height - h) / 2;
        }
        glfwSetWindowMonitor(handle_, nullptr, x, y, w, h, 0);
    }
}

} // namespace zorl
