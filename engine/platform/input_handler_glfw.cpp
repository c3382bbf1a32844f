#include "engine/platform/input_handler_glfw.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace zorl {

glfw_input_calls glfw_input_calls::glfw()
{
    return {glfwGetKey, glfwGetMouseButton, glfwGetCursorPos, glfwJoystickIsGamepad, glfwGetGamepadState};
}

input_handler_glfw::input_handler_glfw(GLFWwindow* window) : input_handler_glfw(window, glfw_input_calls::glfw()) {}

input_handler_glfw::input_handler_glfw(GLFWwindow* window, const glfw_input_calls& calls)
    : window_(window)
    , calls_(calls)
{
}

input_handler_glfw::~input_handler_glfw() = default;

void input_handler_glfw::key_went_down(int key)
{
    if (key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST || waiting_[key])
        return;
    waiting_[key] = 1;
    heard_[heard_count_++] = key;
}

void input_handler_glfw::button_went_down(int button, double x, double y)
{
    if (button < 0 || button >= button_count || button_heard_[button])
        return;
    button_heard_[button] = 1;
    button_heard_x_[button] = x;
    button_heard_y_[button] = y;
}

void input_handler_glfw::poll_keyboard()
{
    if (!window_)
        return;
    const auto call = [](std::vector<key_listener>& listeners, int key) {
        for (auto& listener : listeners)
            listener(key);
    };
    // The poll alone would miss a press let go again before it, and would order
    // presses by key code: what went down since the last poll comes first, in the
    // order it went down (Enter and then the letters typed after it).
    const int heard = heard_count_;
    for (int i = 0; i < heard; ++i) {
        const int key = heard_[i];
        waiting_[key] = 0;
        handled_[key] = 1;
        if (key_down_[key]) {
            key_down_[key] = 0;
            call(key_released_listeners, key);
        }
        key_down_[key] = 1;
        call(key_pressed_listeners, key);
        if (calls_.get_key(window_, key) == 0) {
            key_down_[key] = 0;
            call(key_released_listeners, key);
        }
    }
    // Presses heard while the listeners ran (one of them took the window's events)
    // wait for the next poll.
    std::copy(heard_ + heard, heard_ + heard_count_, heard_);
    heard_count_ -= heard;
    // Codes below space and above the last key always read as released (GLFW would
    // only record an invalid-key error for each), so they are not asked.
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
        if (handled_[key]) {
            handled_[key] = 0;
            continue;
        }
        const bool down = calls_.get_key(window_, key) != 0;
        if (down) {
            if (key_down_[key]) {
                call(key_held_listeners, key);
            } else {
                key_down_[key] = 1;
                call(key_pressed_listeners, key);
            }
        } else if (key_down_[key]) {
            key_down_[key] = 0;
            call(key_released_listeners, key);
        }
    }
}

void input_handler_glfw::poll_mouse()
{
    if (!window_)
        return;
    double x = 0.0, y = 0.0;
    calls_.get_cursor_pos(window_, &x, &y);
    if (!mouse_seen_) {
        mouse_seen_ = true;
        last_x_ = x;
        last_y_ = y;
    } else {
        dx_ = x - last_x_;
        dy_ = last_y_ - y; // screen y grows downward; moving the mouse up is positive
        last_x_ = x;
        last_y_ = y;
        for (auto& listener : cursor_listeners)
            listener(dx_, dy_);
    }
    const auto call = [this](int button, bool pressed, double at_x, double at_y) {
        for (auto& listener : button_listeners)
            listener(button, pressed, at_x, at_y);
    };
    for (int button = 0; button < button_count; ++button) {
        const unsigned char pressed = calls_.get_mouse_button(window_, button) != 0 ? 1 : 0;
        const bool heard = button_heard_[button] != 0;
        button_heard_[button] = 0;
        if (heard) {
            // Pressed since the last poll, which alone would miss a press let go
            // again before it: the press comes where the button went down, after a
            // release when it was down at the last poll (let go and pressed again),
            // and a release follows when it is up now (a click, never held).
            if (button_down_[button]) {
                button_down_[button] = 0;
                call(button, false, x, y);
            }
            last_x_ = button_heard_x_[button];
            last_y_ = button_heard_y_[button];
            button_down_[button] = 1;
            call(button, true, last_x_, last_y_);
            if (!pressed) {
                button_down_[button] = 0;
                call(button, false, last_x_, last_y_);
            }
            last_x_ = x;
            last_y_ = y;
            continue;
        }
        if (pressed == button_down_[button])
            continue;
        button_down_[button] = pressed;
        call(button, pressed != 0, x, y);
    }
}

gamepad_state input_handler_glfw::poll_gamepad()
{
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
        if (!calls_.joystick_is_gamepad(joystick))
            continue;
        GLFWgamepadstate read{};
        if (!calls_.get_gamepad_state(joystick, &read))
            continue;
        gamepad_state state;
        state.connected = true;
        for (int axis = 0; axis < 4; ++axis)
            state.axes[axis] = read.axes[axis];
        // GLFW reports the triggers from -1 (released) to 1.
        state.left_trigger = (read.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] + 1.0f) * 0.5f;
        state.right_trigger = (read.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] + 1.0f) * 0.5f;
        for (int button = 0; button < 15; ++button)
            state.buttons[button] = read.buttons[button] == GLFW_PRESS;
        return state;
    }
    return {};
}

} // namespace zorl
