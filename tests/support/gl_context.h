// The GL context tests and benchmarks draw in: a hidden GLFW window with a real
// OpenGL 3.3 core context (Mesa's software renderer under Xvfb in CI), GLEW loaded,
// debug output on where the driver offers it; offscreen framebuffers, pixel reads
// and PNG writes. One context per process, made on first use and kept until exit
// (or release). Free of GoogleTest, so benchmarks use it too; tests use it through
// the gl_test fixture (tests/support/gl_test.h).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct GLFWwindow;

namespace zorl::test {

struct rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const rgba8&) const = default;
};
std::ostream& operator<<(std::ostream& out, const rgba8& c);

// True when the two colours differ by at most tolerance in every channel.
bool near(rgba8 a, rgba8 b, int tolerance);

// A test that needs GL and finds no context fails, so that a run without a display
// cannot pass by skipping every GL test. Only ZORL_ALLOW_NO_GL=1 in the environment
// turns the failure into a skip, for a machine that is known to have no display.
bool gl_skip_allowed();

class gl_context {
public:
    // The process-wide context, made current. Null (with a reason) when no display
    // or no GL 3.3 core context can be had.
    static gl_context* get(std::string* why_not = nullptr);
    // Destroys the context's window; the next get makes a new one. Tests that make
    // their own zorl::window_glfw call it first, since that window's destructor ends
    // GLFW and with it every window the process has (see tests/support/window_test.h).
    static void release();

    GLFWwindow* window() const { return window_; }
    int high_severity_messages() const;
    void reset_messages();

private:
    gl_context() = default;
    GLFWwindow* window_ = nullptr;
};

// An offscreen colour + depth-stencil framebuffer of the given size, bound on
// construction and deleted (with the default framebuffer rebound) on destruction.
class framebuffer {
public:
    framebuffer(int width, int height);
    ~framebuffer();
    framebuffer(const framebuffer&) = delete;
    framebuffer& operator=(const framebuffer&) = delete;

    void bind() const;
    unsigned id() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
};

// Reads the bound framebuffer's pixels, rows from the top (as a picture is seen).
std::vector<rgba8> read_pixels(int width, int height);
// One pixel, x from the left and y from the top.
rgba8 read_pixel(int x, int y, int height);

// Writes pixels (rows from the top) as <build>/test-output/<name>.png; returns the path.
std::string save_png(const std::string& name, int width, int height, const std::vector<rgba8>& pixels);
// Reads the bound framebuffer and saves it.
std::string save_framebuffer_png(const std::string& name, int width, int height);

} // namespace zorl::test
