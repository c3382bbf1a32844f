// The gamepad controls: each frame's zorl::gamepad_state (polled by the engine's
// input handler) turned into the game's reading of the pad -- which way to move
// and whether to walk, how far to turn the camera, how much to zoom, and the
// button presses (bar slots with a trigger bank, and eight button actions) -- plus
// whether a pad is connected, whether it has been used and how long it has been
// idle. Beside it: the interface's slot labels, button names and help table.
//
// Main thread only: the per-frame update owns one and updates it once a frame,
// before the world advances; a reading is valid until the next update.
#pragma once

#include "engine/platform/input_handler.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vessarine {

// The button actions (pad_action kinds 1..8); kind 0 is a bar slot.
enum pad_button : std::int32_t {
    pad_right_bumper = 1,
    pad_left_bumper = 2,
    pad_dpad_right = 3,
    pad_dpad_left = 4,
    pad_start = 5,
    pad_back = 6,
    pad_left_thumb = 7,
    pad_right_thumb = 8,
};

struct pad_action {
    std::int32_t kind = 0; // 0 bar slot, else a pad_button
    std::int64_t slot = 0; // bar slot 0..7 for kind 0; 0 otherwise
    bool operator==(const pad_action&) const = default;
};

struct pad_reading {
    // The left stick's direction; a diagonal sets two.
    bool forward = false, back = false, left = false, right = false;
    bool walk = false;               // the left stick is pushed only part of the way
    glm::vec2 look{0.0f, 0.0f};      // camera turn for this frame
    float zoom = 0.0f;               // camera zoom change for this frame; positive is pad up
    std::vector<pad_action> actions; // this frame's presses, in a fixed order
};

class pad_controls {
public:
    // The idle time starts large: no pad has been used yet.
    explicit pad_controls(float idle_seconds = 1e9f) : idle_time_(idle_seconds) {}

    // Once a frame with the frame's state and its elapsed seconds.
    void update(const zorl::gamepad_state& state, float dt);

    const pad_reading& reading() const { return reading_; }
    bool connected() const { return connected_; }
    // Connected and has given input at least once.
    bool in_use() const { return connected_ && in_use_; }
    // Connected and gave input within the last `seconds`.
    bool used_within(float seconds) const { return connected_ && idle_time_ <= seconds; }
    float idle_time() const { return idle_time_; }

private:
    pad_reading reading_;
    float idle_time_; // seconds since the pad last gave input
    bool connected_ = false;
    bool previous_buttons_[15] = {}; // the last update's buttons, GLFW's gamepad order
    bool in_use_ = false;            // set by the first input, never cleared
};

// "A", "B", "X", "Y" for slots 0..3, "LT+A" .. "LT+Y" for 4..7, "" otherwise.
std::string gamepad_slot_label(int slot);

// The name of a pad_button kind ("RB", "Pad left", ...); "" outside 1..8.
std::string gamepad_button_name(int kind);

// The controls help: (control, what it does), twelve rows.
const std::vector<std::pair<std::string, std::string>>& gamepad_help();

} // namespace vessarine
