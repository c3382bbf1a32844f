#include "engine/platform/input_handler_glfw.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A device the handler polls instead of GLFW. The handler's window pointer is the
// device itself, so the plain function pointers find it without globals.
struct fake_device {
    bool keys[GLFW_KEY_LAST + 1] = {};
    bool buttons[8] = {};
    double x = 0.0, y = 0.0;
    std::vector<int> asked_keys;
    // Per joystick id: whether it is a gamepad, whether its state can be read, and the state.
    bool is_gamepad[16] = {};
    bool readable[16] = {};
    GLFWgamepadstate pads[16] = {};

    GLFWwindow* window() { return reinterpret_cast<GLFWwindow*>(this); }
    static fake_device& of(GLFWwindow* window) { return *reinterpret_cast<fake_device*>(window); }
    static inline fake_device* joysticks = nullptr; // joystick calls carry no window

    static zorl::glfw_input_calls calls()
    {
        zorl::glfw_input_calls calls{};
        calls.get_key = [](GLFWwindow* w, int key) {
            of(w).asked_keys.push_back(key);
            return key >= 0 && key <= GLFW_KEY_LAST && of(w).keys[key] ? GLFW_PRESS : GLFW_RELEASE;
        };
        calls.get_mouse_button = [](GLFWwindow* w, int b) { return of(w).buttons[b] ? GLFW_PRESS : GLFW_RELEASE; };
        calls.get_cursor_pos = [](GLFWwindow* w, double* x, double* y) {
            *x = of(w).x;
            *y = of(w).y;
        };
        calls.joystick_is_gamepad = [](int id) { return joysticks->is_gamepad[id] ? GLFW_TRUE : GLFW_FALSE; };
        calls.get_gamepad_state = [](int id, GLFWgamepadstate* state) {
            if (!joysticks->readable[id])
                return GLFW_FALSE;
            *state = joysticks->pads[id];
            return GLFW_TRUE;
        };
        return calls;
    }
};

// Records every listener call as one line of text, in call order.
struct recorder {
    std::vector<std::string> lines;

    void listen(zorl::input_handler_glfw& handler)
    {
        handler.key_pressed_listeners.push_back(
            [this](const int& k) { lines.push_back("pressed " + std::to_string(k)); });
        handler.key_held_listeners.push_back([this](const int& k) { lines.push_back("held " + std::to_string(k)); });
        handler.key_released_listeners.push_back(
            [this](const int& k) { lines.push_back("released " + std::to_string(k)); });
        handler.cursor_listeners.push_back([this](const double& dx, double dy) {
            lines.push_back("cursor " + std::to_string(int(dx)) + " " + std::to_string(int(dy)));
        });
        handler.button_listeners.push_back([this](const int& b, bool pressed, double x, double y) {
            lines.push_back("button " + std::to_string(b) + (pressed ? " down " : " up ") + std::to_string(int(x)) +
                            " " + std::to_string(int(y)));
        });
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

using lines = std::vector<std::string>;

TEST(input_handler, key_edges_over_frames)
{
    fake_device device;
    zorl::input_handler_glfw handler(device.window(), fake_device::calls());
    recorder seen;
    seen.listen(handler);

    device.keys[GLFW_KEY_W] = true;
    device.keys[GLFW_KEY_SPACE] = true; // the lowest code GLFW defines
    device.keys[GLFW_KEY_MENU] = true;  // the highest
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"pressed 32", "pressed 87", "pressed 348"})) << "in increasing key order";

    device.keys[GLFW_KEY_SPACE] = false;
    device.keys[GLFW_KEY_MENU] = false;
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"released 32", "held 87", "released 348"}));
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"held 87"}));

    device.keys[GLFW_KEY_W] = false;
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"released 87"}));
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), lines{}) << "a key that stays up calls nothing";

    device.asked_keys.clear();
    handler.poll_keyboard();
    EXPECT_EQ(device.asked_keys.front(), GLFW_KEY_SPACE);
    EXPECT_EQ(device.asked_keys.back(), GLFW_KEY_LAST);
}

TEST(input_handler, listeners_run_in_list_order)
{
    fake_device device;
    zorl::input_handler_glfw handler(device.window(), fake_device::calls());
    std::string order;
    handler.key_pressed_listeners.push_back([&](const int&) { order += "a"; });
    handler.key_pressed_listeners.push_back([&](const int&) { order += "b"; });
    device.keys[GLFW_KEY_A] = true;
    handler.poll_keyboard();
    EXPECT_EQ(order, "ab");

    handler.key_held_listeners.emplace_back(); // an empty entry is not skipped
    EXPECT_THROW(handler.poll_keyboard(), std::bad_function_call);
}

// What the window's key callback heard between two polls, as GLFW hears it while it
// takes events: each key heard going down is one press, in the order heard, whatever
// the keyboard reads at the poll; what stays down is held from the next poll on.
TEST(input_handler, presses_heard_between_polls_come_once_each_in_their_order)
{
    fake_device device;
    zorl::input_handler_glfw handler(device.window(), fake_device::calls());
    recorder seen;
    seen.listen(handler);

    // Enter tapped, then "ha" typed with the a still down, h tapped twice: all before the poll.
    for (const int key : {GLFW_KEY_ENTER, GLFW_KEY_H, GLFW_KEY_H, GLFW_KEY_A})
        handler.key_went_down(key);
    device.keys[GLFW_KEY_A] = true;
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"pressed 257", "released 257", "pressed 72", "released 72", "pressed 65"}))
        << "in the order they went down, a tap as a press never held, a key tapped twice once";
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"held 65"}));

    // The a let go and pressed again between two polls: a new press, not held.
    handler.key_went_down(GLFW_KEY_A);
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"released 65", "pressed 65"}));
    device.keys[GLFW_KEY_A] = false;
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"released 65"}));

    // Codes GLFW does not define are not keys.
    handler.key_went_down(GLFW_KEY_UNKNOWN);
    handler.key_went_down(GLFW_KEY_LAST + 1);
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), lines{});

    // A press heard while a listener runs (it took the window's events) waits for the next poll.
    handler.key_pressed_listeners.push_back([&](const int& key) {
        if (key == GLFW_KEY_E)
            handler.key_went_down(GLFW_KEY_B);
    });
    handler.key_went_down(GLFW_KEY_E);
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"pressed 69", "released 69"}));
    handler.poll_keyboard();
    EXPECT_EQ(seen.take(), (lines{"pressed 66", "released 66"}));
}

TEST(input_handler, mouse_first_poll_is_silent_then_deltas_then_buttons)
{
    fake_device device;
    zorl::input_handler_glfw handler(device.window(), fake_device::calls());
    recorder seen;
    seen.listen(handler);

    device.x = 100;
    device.y = 100;
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), lines{}) << "no jump for the cursor's first position";

    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0"})) << "called also when nothing moved";

    device.x = 110;
    device.y = 90; // up the screen: a positive dy
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 10 10"}));

    device.x = 120;
    device.y = 95;
    device.buttons[GLFW_MOUSE_BUTTON_RIGHT] = true;
    device.buttons[7] = true;
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 10 -5", "button 1 down 120 95", "button 7 down 120 95"}))
        << "cursor listeners first, then the buttons at this poll's position";

    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0"})) << "a held button calls nothing";

    device.buttons[GLFW_MOUSE_BUTTON_RIGHT] = false;
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0", "button 1 up 120 95"}));
}

TEST(input_handler, clicks_heard_between_polls_come_as_a_press_and_a_release_where_they_went_down)
{
    fake_device device;
    zorl::input_handler_glfw handler(device.window(), fake_device::calls());
    recorder seen;
    seen.listen(handler);
    std::vector<std::string> cursor_seen;
    handler.button_listeners.push_back([&](const int&, bool, double, double) {
        cursor_seen.push_back(std::to_string(int(handler.cursor_x())) + " " + std::to_string(int(handler.cursor_y())));
    });
    device.x = 10;
    device.y = 20;
    handler.poll_mouse();
    seen.take();

    // Left clicked at (30, 40), then the pointer moved on to (50, 60): all before the poll.
    handler.button_went_down(GLFW_MOUSE_BUTTON_LEFT, 30, 40);
    device.x = 50;
    device.y = 60;
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 40 -40", "button 0 down 30 40", "button 0 up 30 40"}))
        << "a click where it went down, never held";
    EXPECT_EQ(cursor_seen, (lines{"30 40", "30 40"})) << "the cursor the listeners read is the click's";
    EXPECT_EQ(handler.cursor_x(), 50);
    EXPECT_FALSE(handler.button_held(GLFW_MOUSE_BUTTON_LEFT));
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0"})) << "heard once";

    // Right held across a poll, then let go and clicked again before the next one.
    device.buttons[GLFW_MOUSE_BUTTON_RIGHT] = true;
    handler.button_went_down(GLFW_MOUSE_BUTTON_RIGHT, 50, 60);
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0", "button 1 down 50 60"})) << "still down: held, as the poll sees it";
    device.buttons[GLFW_MOUSE_BUTTON_RIGHT] = false;
    handler.button_went_down(GLFW_MOUSE_BUTTON_RIGHT, 52, 61);
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0", "button 1 up 50 60", "button 1 down 52 61", "button 1 up 52 61"}));
    // Down at a poll, let go and pressed again before the next, still down: a new press.
    device.buttons[GLFW_MOUSE_BUTTON_RIGHT] = true;
    handler.poll_mouse();
    seen.take();
    handler.button_went_down(GLFW_MOUSE_BUTTON_RIGHT, 51, 61);
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0", "button 1 up 50 60", "button 1 down 51 61"}));

    // Buttons GLFW does not have are ignored.
    handler.button_went_down(-1, 0, 0);
    handler.button_went_down(8, 0, 0);
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"cursor 0 0"}));
}

TEST(input_handler, button_down_on_the_first_poll_is_reported)
{
    fake_device device;
    zorl::input_handler_glfw handler(device.window(), fake_device::calls());
    recorder seen;
    seen.listen(handler);
    device.x = 5;
    device.y = 6;
    device.buttons[GLFW_MOUSE_BUTTON_LEFT] = true;
    handler.poll_mouse();
    EXPECT_EQ(seen.take(), (lines{"button 0 down 5 6"}));
}

TEST(input_handler, null_window_polls_nothing)
{
    zorl::glfw_input_calls calls{};
    calls.get_key = [](GLFWwindow*, int) -> int { throw std::logic_error("asked"); };
    calls.get_mouse_button = [](GLFWwindow*, int) -> int { throw std::logic_error("asked"); };
    calls.get_cursor_pos = [](GLFWwindow*, double*, double*) { throw std::logic_error("asked"); };
    zorl::input_handler_glfw handler(nullptr, calls);
    EXPECT_NO_THROW(handler.poll_keyboard());
    EXPECT_NO_THROW(handler.poll_mouse());
}

TEST(input_handler, gamepad_reading)
{
    fake_device device;
    fake_device::joysticks = &device;
    zorl::input_handler_glfw handler(device.window(), fake_device::calls());

    const zorl::gamepad_state none = handler.poll_gamepad();
    EXPECT_FALSE(none.connected);

    device.is_gamepad[1] = true; // a gamepad whose state cannot be read is passed over
    device.is_gamepad[3] = true;
    device.readable[3] = true;
    device.is_gamepad[5] = true;
    device.readable[5] = true;
    device.readable[2] = true; // a joystick without a gamepad mapping
    device.pads[3].axes[GLFW_GAMEPAD_AXIS_LEFT_X] = -0.5f;
    device.pads[3].axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = 0.25f;
    device.pads[3].axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = -1.0f;
    device.pads[3].axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f;
    device.pads[3].buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    device.pads[3].buttons[GLFW_GAMEPAD_BUTTON_DPAD_LEFT] = GLFW_PRESS;
    device.pads[5].axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.9f;

    const zorl::gamepad_state pad = handler.poll_gamepad();
    EXPECT_TRUE(pad.connected);
    EXPECT_FLOAT_EQ(pad.axes[0], -0.5f) << "the lower joystick id is read";
    EXPECT_FLOAT_EQ(pad.axes[3], 0.25f);
    EXPECT_FLOAT_EQ(pad.left_trigger, 0.0f) << "a trigger at rest";
    EXPECT_FLOAT_EQ(pad.right_trigger, 1.0f) << "a trigger fully pressed";
    EXPECT_TRUE(pad.buttons[0]);
    EXPECT_TRUE(pad.buttons[14]);
    for (int b = 1; b < 14; ++b)
        EXPECT_FALSE(pad.buttons[b]) << b;

    // In between, the triggers' -1..1 maps linearly onto 0..1.
    for (const auto& [raw, mapped] : {std::pair{0.0f, 0.5f}, {-0.5f, 0.25f}, {0.6f, 0.8f}}) {
        device.pads[3].axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = raw;
        device.pads[3].axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = raw;
        const zorl::gamepad_state pressed = handler.poll_gamepad();
        EXPECT_FLOAT_EQ(pressed.left_trigger, mapped) << raw;
        EXPECT_FLOAT_EQ(pressed.right_trigger, mapped) << raw;
    }

    // The base interface reads nothing.
    struct no_gamepad : zorl::input_handler<GLFWwindow*> {
        void poll_keyboard() override {}
        void poll_mouse() override {}
    } base;
    EXPECT_FALSE(base.poll_gamepad().connected);
    fake_device::joysticks = nullptr;
}

} // namespace
