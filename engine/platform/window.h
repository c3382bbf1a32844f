// The engine's window interface over a native window handle: the main loop, closing,
// window modes, the cursor mode, presenting and the clock. The one implementation is
// window_glfw (engine/platform/window_glfw.h).
#pragma once

namespace zorl {

template <typename native_handle>
class window {
public:
    virtual ~window() = default;
    // The main loop; returns once the window has been asked to close.
    virtual void run() = 0;
    // Asks the window to close; the loop ends after the current frame.
    virtual void close() = 0;
    // 0 windowed, 1 borderless, 2 full screen; any other value is kept and does nothing.
    virtual void set_window_mode(int mode) = 0;
    virtual int window_mode() const = 0;
    // False hides the cursor and holds it in the window (mouse look).
    virtual void set_cursor_visible(bool visible) = 0;
    virtual bool cursor_visible() const = 0;
    // Presents the back buffer and takes pending events, for code that draws outside the loop.
    virtual void swap_buffers() = 0;
    // Seconds on the window library's clock.
    virtual double time() const = 0;
};

} // namespace zorl
