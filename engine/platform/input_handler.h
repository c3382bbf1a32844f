// The polled-input interface the window drives once a frame, and the gamepad
// snapshot the game reads from its own update. The one implementation is
// input_handler_glfw (engine/platform/input_handler_glfw.h).
#pragma once

namespace zorl {

// One reading of the first connected gamepad. A default value is "not connected",
// every field false or 0.
struct gamepad_state {
    bool connected = false;
    // Left stick x, left stick y, right stick x, right stick y, -1 to 1 as GLFW gives them.
    float axes[4] = {};
    // 0 released to 1 fully pressed.
    float left_trigger = 0.0f;
    float right_trigger = 0.0f;
    // GLFW's gamepad order: A, B, X, Y, left bumper, right bumper, back, start, guide,
    // left thumb, right thumb, pad up, pad right, pad down, pad left.
    bool buttons[15] = {};
};

// Polled input over a native window handle. Main thread only; listeners run inside
// the polls.
template <typename native_handle>
class input_handler {
public:
    virtual void poll_keyboard() = 0;
    virtual void poll_mouse() = 0;
    virtual ~input_handler() = default;
    virtual gamepad_state poll_gamepad() { return {}; }
};

} // namespace zorl
