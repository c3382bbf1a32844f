/*
 * Turns the raw gamepad state into one frame's reading: directions held, camera turn and zoom
 * already multiplied by dt, and a list of button presses. Each update empties the reading and
 * fills it again, so presses must be taken before the next call. The buttons of the last call are
 * kept to tell a new press from a held one. The texts at the end name the same slots and kinds for
 * display.
 */
#include "game/main/pad_controls.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

// GLFW's gamepad button order.
enum : int {
    // These values index state.buttons directly, so moving or inserting a name shifts the ones
    // after it onto other buttons.
    button_a,
    button_b,
    button_x,
    button_y,
    button_left_bumper,
    button_right_bumper,
    button_back,
    button_start,
    button_guide,
    button_left_thumb,
    button_right_thumb,
    button_pad_up,
    button_pad_right,
    button_pad_down,
    button_pad_left,
    button_count,
};

constexpr float dead_zone = 0.22f;
// About the sine of 22 degrees, which splits the circle into eight nearly equal sectors: four
// single directions and four diagonals where two flags are set.
constexpr float direction_threshold = 0.38f; // of the unit direction
// In raw stick length this is 0.22 + 0.6 * 0.78, about 0.69.
constexpr float walk_below = 0.6f;           // of the shaped length
constexpr float bank_trigger = 0.4f;
// The push is squared in update, so half push turns at 0.25 * 620 = 155 per second.
constexpr float look_rate = 620.0f; // camera turn per second at full push
constexpr float zoom_rate = 5.0f;   // per second

// A stick past the dead zone: its unit direction and the push rescaled to 0..1.
struct shaped_stick {
    bool centred = true;
    glm::vec2 direction{0.0f, 0.0f};
    float push = 0.0f;
};

shaped_stick shape(float x, float y)
{
    shaped_stick stick;
    const float length = std::hypot(x, y);
    // This also keeps a stick at exactly zero from being divided by its length below.
    if (length <= dead_zone)
        return stick;
    stick.centred = false;
    stick.direction = glm::vec2(x, y) / length;
    // Push starts from 0 at the edge of the dead zone rather than jumping to 0.22: a raw length of
    // 0.61 gives 0.39 / 0.78 = 0.5. Lengths above 1, possible in the corners, are capped.
    stick.push = std::min((length - dead_zone) / (1.0f - dead_zone), 1.0f);
    return stick;
}

} // namespace

void pad_controls::update(const zorl::gamepad_state& state, float dt)
{
    // Cleared before the connection check, so a pad that is gone reads as no input.
    reading_.forward = reading_.back = reading_.left = reading_.right = reading_.walk = false;
    reading_.look = glm::vec2(0.0f, 0.0f);
    reading_.zoom = 0.0f;
    reading_.actions.clear(); // keeps its capacity: no allocation after the first presses

    idle_time_ += dt;
    connected_ = state.connected;
    if (!connected_) {
        // A pad that comes back counts every held button as newly pressed.
        std::fill(std::begin(previous_buttons_), std::end(previous_buttons_), false);
        return;
    }

    const shaped_stick move = shape(state.axes[0], state.axes[1]);
    if (!move.centred) {
        idle_time_ = 0.0f;
        // y is positive when the stick is pushed down.
        reading_.forward = move.direction.y < -direction_threshold;
        reading_.back = move.direction.y > direction_threshold;
        reading_.left = move.direction.x < -direction_threshold;
        reading_.right = move.direction.x > direction_threshold;
        reading_.walk = move.push < walk_below;
    }

    const shaped_stick turn = shape(state.axes[2], state.axes[3]);
    if (!turn.centred) {
        idle_time_ = 0.0f;
        // Quadratic, so small pushes aim finely.
        reading_.look = turn.direction * (turn.push * turn.push * look_rate * dt);
    }

    // Either trigger moves the four face buttons up by four slots: B alone is slot 1, with a
    // trigger held slot 5. The trigger counts at the moment of the press.
    const std::int64_t bank = (state.left_trigger > bank_trigger || state.right_trigger > bank_trigger) ? 4 : 0;
    const auto pressed = [&](int button) { return state.buttons[button] && !previous_buttons_[button]; };
    const auto press = [&](int button, std::int32_t kind, std::int64_t slot) {
        if (pressed(button))
            reading_.actions.push_back({kind, slot});
    };
    press(button_a, 0, bank + 0);
    press(button_b, 0, bank + 1);
    press(button_x, 0, bank + 2);
    press(button_y, 0, bank + 3);
    press(button_right_bumper, pad_right_bumper, 0);
    press(button_left_bumper, pad_left_bumper, 0);
    press(button_pad_right, pad_dpad_right, 0);
    press(button_pad_left, pad_dpad_left, 0);
    press(button_start, pad_start, 0);
    press(button_back, pad_back, 0);
    press(button_left_thumb, pad_left_thumb, 0);
    press(button_right_thumb, pad_right_thumb, 0);

    // Zoom follows the held button, not the press. Up and down together cancel to 0 and do not
    // count as use.
    if (state.buttons[button_pad_up])
        reading_.zoom += zoom_rate * dt;
    if (state.buttons[button_pad_down])
        reading_.zoom -= zoom_rate * dt;

    if (!reading_.actions.empty() || reading_.zoom != 0.0f) {
        idle_time_ = 0.0f;
        in_use_ = true;
    } else if (idle_time_ == 0.0f) {
        in_use_ = true; // a stick moved
    }

    // Must stay after the presses are read; copied earlier, the buttons would match themselves and
    // no press would be seen.
    std::copy(std::begin(state.buttons), std::end(state.buttons), std::begin(previous_buttons_));
}

std::string gamepad_slot_label(int slot)
{
    static const char* const labels[] = {"A", "B", "X", "Y", "LT+A", "LT+B", "LT+X", "LT+Y"};
    if (slot < 0 || slot > 7)
        return "";
    return labels[slot];
}

std::string gamepad_button_name(int kind)
{
    static const char* const names[] = {
        "RB", "LB", "Pad right", "Pad left", "Start", "Back", "left stick pressed", "right stick pressed",
    };
    // Kind 0 is a bar slot, which gamepad_slot_label names instead. The names stand in the order
    // of the kind numbers, starting at 1.
    if (kind < 1 || kind > 8)
        return "";
    return names[kind - 1];
}

const std::vector<std::pair<std::string, std::string>>& gamepad_help()
{
    // Written by hand, so a change to the button mapping in update must be repeated here.
    static const std::vector<std::pair<std::string, std::string>> help = {
        {"Left stick", "Move -- pushed a little, walk"},
        {"Right stick", "Turn the camera"},
        {"A  B  X  Y", "Slots 1 to 4 of the bar"},
        {"Either trigger held", "A  B  X  Y are slots 5 to 8"},
        {"Right shoulder", "Choose a target, and the next one"},
        {"Left shoulder", "Open a chest, talk to somebody"},
        {"Pad left and right", "The bar's pages"},
        {"Pad up and down", "The camera in and out"},
        {"Start", "Back out of what is open, then the menu"},
        {"Back", "The bag"},
        {"Left stick pressed", "Run on, and stop"},
        {"Right stick pressed", "Sit down, and get up"},
    };
    return help;
}

} // namespace vessarine
