// Polled GLFW input turned into edges: keys pressed, held and released, cursor
// movement and mouse-button changes, each handed to public listener lists in list
// order; and the first connected gamepad read on demand. The window makes one
// handler and polls the keyboard, then the mouse, once a frame; the game appends
// its listeners and polls the gamepad from its update. The window also tells the
// handler of each key and mouse-button press GLFW hears between two polls, so that a
// key or a click quicker than a frame (at two frames a second, most taps) still
// reaches the listeners once, while what is held follows the poll alone.
#pragma once

#include "engine/platform/input_handler.h"

#include <functional>
#include <vector>

struct GLFWwindow;
struct GLFWgamepadstate;

namespace zorl {

// The GLFW queries the handler makes, as plain function pointers with GLFW's own
// signatures. They default to GLFW; tests put a fake device behind them.
struct glfw_input_calls {
    int (*get_key)(GLFWwindow* window, int key);
    int (*get_mouse_button)(GLFWwindow* window, int button);
    void (*get_cursor_pos)(GLFWwindow* window, double* x, double* y);
    int (*joystick_is_gamepad)(int joystick);
    int (*get_gamepad_state)(int joystick, GLFWgamepadstate* state);

    static glfw_input_calls glfw();
};

// Main thread only. Lives as long as the window that made it.
class input_handler_glfw : public input_handler<GLFWwindow*> {
public:
    using key_listener = std::function<void(const int& key)>;
    using cursor_listener = std::function<void(const double& dx, double dy)>;
    using button_listener = std::function<void(const int& button, bool pressed, double x, double y)>;

    // A null window makes both polls do nothing.
    explicit input_handler_glfw(GLFWwindow* window);
    input_handler_glfw(GLFWwindow* window, const glfw_input_calls& calls);

    // First the keys heard going down since the last poll (key_went_down), in the
    // order they went down, each once however often it was pressed: the pressed
    // listeners, after the released ones when the key was down at the last poll (let
    // go and pressed again in between), and the released ones after them when it is
    // up again now (tapped between the polls: a press, never held). Then every other
    // key code GLFW defines, in increasing order: a key going down calls the pressed
    // listeners, a key still down the held listeners, a key going up the released
    // listeners.
    void poll_keyboard() override;
    // The window's key callback: GLFW heard the key go down (not a repeat). Codes
    // outside space..the last key are ignored.
    void key_went_down(int key);
    // The first poll only records the cursor. Later polls call the cursor listeners
    // every time (also with 0, 0), dy positive when the mouse moves up; then each
    // changed button calls the button listeners with this poll's cursor position. A
    // button heard going down since the last poll (button_went_down) and up again
    // now calls them twice, pressed and let go, with the cursor where it went down
    // (cursor_x and cursor_y say so while they run): a click, never held.
    void poll_mouse() override;
    // The window's mouse-button callback: GLFW heard the button go down with the
    // cursor there (window pixels). Buttons outside 0..7 are ignored.
    void button_went_down(int button, double x, double y);
    ~input_handler_glfw() override;
    // The queries the polls make from now on (a fake device behind the window's own
    // handler, in tests).
    void set_calls(const glfw_input_calls& calls) { calls_ = calls; }
    // The lowest joystick id that is a gamepad and can be read; triggers mapped to 0..1.
    gamepad_state poll_gamepad() override;
    // The cursor at the last mouse poll, window pixels from the top-left corner.
    double cursor_x() const { return last_x_; }
    double cursor_y() const { return last_y_; }

    // Appended to by the game; an empty function in a list throws std::bad_function_call.
    std::vector<key_listener> key_held_listeners;
    std::vector<key_listener> key_pressed_listeners;
    std::vector<key_listener> key_released_listeners;
    std::vector<cursor_listener> cursor_listeners;
    std::vector<button_listener> button_listeners;

    // Key codes are GLFW's, space (32) up to the last it defines (348); buttons 0 to 7.
    static constexpr int key_count = 1024;
    static constexpr int button_count = 8;

    // What the last polls saw: a key or button down (false outside the tables).
    bool key_held(int key) const { return key >= 0 && key < key_count && key_down_[key] != 0; }
    bool button_held(int button) const { return button >= 0 && button < button_count && button_down_[button] != 0; }

private:
    GLFWwindow* window_;
    glfw_input_calls calls_;
    bool mouse_seen_ = false;
    double last_x_ = 0.0, last_y_ = 0.0; // screen coordinates relative to the window, y down
    double dx_ = 0.0, dy_ = 0.0;         // listeners get dx by reference to this field
    unsigned char key_down_[key_count] = {};
    unsigned char button_down_[button_count] = {};
    // Keys heard going down since the last poll, in that order, each once.
    int heard_[key_count] = {};
    int heard_count_ = 0;
    unsigned char waiting_[key_count] = {}; // in heard_
    unsigned char handled_[key_count] = {}; // handled from heard_ by the running poll
    // Buttons heard going down since the last poll, with the cursor at the first press.
    unsigned char button_heard_[button_count] = {};
    double button_heard_x_[button_count] = {}, button_heard_y_[button_count] = {};
};

} // namespace zorl
