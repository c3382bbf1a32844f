// The engine's only window: a GLFW window with an OpenGL 3.3 core context (entry
// points loaded through GLEW), its polled input handler, and the main loop. Each
// frame the loop calls the update, then (when the window has area and is not
// iconified) the two draw callbacks, polls keyboard and mouse, presents, takes
// events and holds the frame-rate cap. The engine object makes it; the game sets
// the callbacks, mode, caps and vertical sync.
//
// Main thread only. The destructor ends GLFW for the whole process.
#pragma once

#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;
struct GLFWmonitor;

namespace zorl {

// Seconds one frame should last, 0 for no limit: 0.2 while iconified; otherwise the
// foreground cap while focused (or when the background cap is 0), else the background
// cap unless a lower positive foreground cap applies. Caps are frames per second, 0 none.
double frame_target_seconds(bool iconified, bool focused, int foreground_cap, int background_cap);

// Waits until target seconds have passed since start on the clock now(): sleeps while
// more than 2 ms remain (waking 1.5 ms early), then yields the processor until done.
void limit_frame(double target_seconds, double start_seconds, double (*now)());

// A monitor's area in virtual-screen coordinates; without a video mode it holds nothing.
struct monitor_area {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool has_mode = false;
};

// The index of the first area holding the point (right and bottom edges excluded), or -1.
int monitor_holding(const std::vector<monitor_area>& areas, int x, int y);

class window_glfw : public window<GLFWwindow*> {
public:
    // Throws std::runtime_error when GLFW or GLEW cannot be initialised (a window that
    // could not be created shows up as GLEW's error).
    window_glfw(int width, int height, const std::string& title);
    ~window_glfw() override;
    window_glfw(const window_glfw&) = delete;
    window_glfw& operator=(const window_glfw&) = delete;

    void run() override;
    // One pass of the loop without the frame-rate cap: the window's size read, the
    // update given `seconds`, the two draw callbacks when the window has area and is
    // not iconified, keyboard and mouse polled, before_swap called when given (a test
    // reads the frame's picture back there), the buffers swapped and the events
    // taken. run calls it every frame; a benchmark and the tests drive the client's
    // frame by it.
    void run_frame(float seconds, const std::function<void()>& before_swap = {});
    void close() override;
    void set_window_mode(int mode) override;
    int window_mode() const override;
    void set_cursor_visible(bool visible) override;
    bool cursor_visible() const override;
    void swap_buffers() override;
    double time() const override;

    // Frames per second while focused and while not; negatives are kept as 0 (no cap;
    // a background cap of 0 follows the foreground cap).
    void set_frame_caps(int foreground, int background);
    int foreground_cap() const { return foreground_cap_; }
    int background_cap() const { return background_cap_; }
    void set_vsync(bool on);
    // The last swap interval asked for through set_vsync (false before any call).
    bool vsync() const { return vsync_; }
    // The refresh rate of current_monitor's video mode, 60 without a monitor or mode.
    int refresh_rate();
    // The full-screen monitor; else the first monitor holding the window's centre;
    // else the primary monitor (null when there is none).
    GLFWmonitor* current_monitor();

    std::shared_ptr<input_handler_glfw> input_handler() { return input_; }
    GLFWwindow* glfw_window() const { return handle_; }

    // Window size in screen coordinates, refreshed at the start of every frame: the
    // viewport of the renderers.
    int width = 0;
    int height = 0;
    // A drawing-size override the 3D renderer uses instead of width and height when
    // at least 1; the engine never sets it.
    int render_width = 0;
    int render_height = 0;

    // Installed by others before the loop runs. on_draw is the 3D renderer's frame,
    // on_draw_ui the game's interface; on_update gets the seconds since the last frame.
    std::function<void()> on_draw;
    std::function<void()> on_draw_ui;
    std::function<void(float dt)> on_update;

private:
    // Declared after the callbacks so that the handler is released before them.
    GLFWwindow* handle_ = nullptr;
    int window_mode_ = 0;
    // The size the windowed mode returns to: the size made, or the one it had when
    // it last left the windowed mode.
    int windowed_width_ = 0;
    int windowed_height_ = 0;
    bool cursor_visible_ = false; // the cursor starts visible, but this reads false until set
    std::shared_ptr<input_handler_glfw> input_;
    int foreground_cap_ = 0;  // frames per second, 0 none
    int background_cap_ = 20; // frames per second, 0 follows the foreground cap
    bool vsync_ = false;
};

} // namespace zorl
