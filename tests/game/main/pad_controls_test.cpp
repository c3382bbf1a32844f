/*
 * Checks how a gamepad's raw state becomes one frame's movement, camera look, zoom and actions,
 * and how the time since its last use is tracked. Two helpers build a connected pad with chosen
 * buttons or stick positions; the tests pass it to update and then examine the reading. The table
 * test looks at single frames, while the sequence test feeds one object a series of updates whose
 * order matters, since presses and idle time depend on the frames before. The last test checks the
 * texts shown for slots, buttons and help, including numbers out of range.
 */
#include "game/main/pad_controls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vessarine::pad_action;
using vessarine::pad_controls;
using zorl::gamepad_state;

// GLFW's gamepad button order.
enum { A, B, X, Y, LB, RB, BACK, START, GUIDE, LTHUMB, RTHUMB, UP, RIGHT, DOWN, LEFT };

// The order of the list has no effect, because each entry only sets the flag at its index. Sticks
// and triggers keep their defaults.
gamepad_state pad(std::initializer_list<int> held = {})
{
    gamepad_state state;
    state.connected = true;
    for (int button : held)
        state.buttons[button] = true;
    return state;
}

// Axes 0 and 1 are the left stick, 2 and 3 the right. Negative y means pushed up, so forward is ly
// = -1.
gamepad_state with_sticks(float lx, float ly, float rx = 0.0f, float ry = 0.0f)
{
    gamepad_state state = pad();
    state.axes[0] = lx;
    state.axes[1] = ly;
    state.axes[2] = rx;
    state.axes[3] = ry;
    return state;
}

TEST(pad_controls, one_frame_from_a_fresh_pad)
{
    // One input frame and the whole reading expected from it. An action is a pair of kind and
    // slot; kind 0 is a bar slot, and kinds 1 to 8 are the other buttons with slot 0.
    struct row {
        const char* what;
        gamepad_state state;
        float dt;
        bool forward, back, left, right, walk;
        float look_x, look_y, zoom;
        std::vector<pad_action> actions;
        bool gave_input; // idle time back to 0 and the pad in use
    };
    // Both axes at 0.7071 give a push of length 1, so the diagonal row is a full push and must
    // run, not walk.
    const float d = std::sqrt(0.5f);
    // Look is the push past the 0.22 dead zone, rescaled and squared, times 620 a second: full
    // right for 0.016 s gives 9.92, and 0.61 gives (0.61 - 0.22) / 0.78 = 0.5, squared 0.25, so
    // 77.5 in 0.5 s. Zoom runs at 5 a second, 0.5 in 0.1 s. In the mostly left row the 0.3 down is
    // beyond the dead zone but too small a share of the push to count as back. Up and down
    // together leave no zoom and so do not count as input.
    const row rows[] = {
        {"nothing", pad(), 0.016f, false, false, false, false, false, 0, 0, 0, {}, false},
        {"left stick inside the dead zone",
         with_sticks(0.22f, 0.0f),
         0.016f,
         false,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         {},
         false},
        {"right stick inside the dead zone",
         with_sticks(0, 0, 0.1f, -0.15f),
         0.016f,
         false,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         {},
         false},
        {"half up walks forward", with_sticks(0.0f, -0.5f), 0.016f, true, false, false, false, true, 0, 0, 0, {}, true},
        {"fully down runs back", with_sticks(0.0f, 1.0f), 0.016f, false, true, false, false, false, 0, 0, 0, {}, true},
        {"up and right at 45 degrees", with_sticks(d, -d), 0.016f, true, false, false, true, false, 0, 0, 0, {}, true},
        {"mostly left", with_sticks(-0.9f, 0.3f), 0.016f, false, false, true, false, false, 0, 0, 0, {}, true},
        {"right stick full right",
         with_sticks(0, 0, 1.0f, 0.0f),
         0.016f,
         false,
         false,
         false,
         false,
         false,
         9.92f,
         0,
         0,
         {},
         true},
        // Past the dead zone by half the rest: 0.61 push, squared.
        {"right stick part up",
         with_sticks(0, 0, 0.0f, -0.61f),
         0.5f,
         false,
         false,
         false,
         false,
         false,
         0,
         -0.25f * 620.0f * 0.5f,
         0,
         {},
         true},
        {"face buttons are slots 0..3",
         pad({A, B, X, Y}),
         0.016f,
         false,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}},
         true},
        {"every action in its order",
         pad({LEFT, RTHUMB, LTHUMB, BACK, START, RIGHT, LB, RB, GUIDE}),
         0.016f,
         false,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}},
         true},
        {"pad up zooms in", pad({UP}), 0.1f, false, false, false, false, false, 0, 0, 0.5f, {}, true},
        {"pad down zooms out", pad({DOWN}), 0.1f, false, false, false, false, false, 0, 0, -0.5f, {}, true},
        {"up and down cancel out", pad({UP, DOWN}), 0.1f, false, false, false, false, false, 0, 0, 0.0f, {}, false},
        {"the guide button does nothing", pad({GUIDE}), 0.016f, false, false, false, false, false, 0, 0, 0, {}, false},
    };
    for (const auto& r : rows) {
        // A new object for each row, since a button still held from the row before would not count
        // as a press and earlier use would show in in_use.
        pad_controls controls;
        controls.update(r.state, r.dt);
        const auto& got = controls.reading();
        EXPECT_EQ(got.forward, r.forward) << r.what;
        EXPECT_EQ(got.back, r.back) << r.what;
        EXPECT_EQ(got.left, r.left) << r.what;
        EXPECT_EQ(got.right, r.right) << r.what;
        EXPECT_EQ(got.walk, r.walk) << r.what;
        EXPECT_NEAR(got.look.x, r.look_x, 1e-3f) << r.what;
        // Wider than for x because the largest value expected here is 77.5, where float rounding
        // weighs more.
        EXPECT_NEAR(got.look.y, r.look_y, 1e-2f) << r.what;
        EXPECT_NEAR(got.zoom, r.zoom, 1e-6f) << r.what;
        EXPECT_EQ(got.actions, r.actions) << r.what;
        // An exact comparison works because input sets the idle time to 0 itself, without adding
        // that frame's dt.
        EXPECT_EQ(controls.idle_time() == 0.0f, r.gave_input) << r.what;
        EXPECT_EQ(controls.in_use(), r.gave_input) << r.what;
    }
}

// Either trigger alone moves the face buttons up by four slots: A goes from 0 to 4 and Y from 3 to
// 7.
TEST(pad_controls, triggers_bank_the_face_buttons)
{
    for (bool left : {false, true}) {
        pad_controls controls;
        gamepad_state state = pad({A, Y});
        (left ? state.left_trigger : state.right_trigger) = 0.41f;
        controls.update(state, 0.016f);
        EXPECT_EQ(controls.reading().actions, (std::vector<pad_action>{{0, 4}, {0, 7}})) << left;
    }
    pad_controls controls;
    gamepad_state state = pad({B});
    // Both triggers sit exactly on the threshold, which has to be exceeded, so B stays in slot 1.
    state.left_trigger = state.right_trigger = 0.4f;
    controls.update(state, 0.016f);
    EXPECT_EQ(controls.reading().actions, (std::vector<pad_action>{{0, 1}})) << "0.4 is not beyond the threshold";
}

// The updates build on each other: the idle times expected further down are sums of the dt values
// passed since the last input.
TEST(pad_controls, presses_idle_time_and_reconnection_over_frames)
{
    pad_controls controls;
    EXPECT_FALSE(controls.used_within(5.0f)) << "nothing connected";
    EXPECT_FLOAT_EQ(controls.idle_time(), 1e9f);

    // Being connected is not use: the idle time stays at its huge starting value, so even a window
    // of 5 seconds fails.
    controls.update(pad(), 1.0f);
    EXPECT_TRUE(controls.connected());
    EXPECT_FALSE(controls.in_use()) << "connected but never touched";
    EXPECT_FALSE(controls.used_within(5.0f));

    controls.update(pad({A}), 0.5f);
    EXPECT_EQ(controls.reading().actions.size(), 1u);
    // Holding A is not fresh input, so this frame's 0.5 s is added to the 0 left by the press. The
    // limit of used_within is inclusive: 0.5 passes and 0.4 does not.
    controls.update(pad({A}), 0.5f);
    EXPECT_TRUE(controls.reading().actions.empty()) << "a held button counts on its first frame only";
    EXPECT_FLOAT_EQ(controls.idle_time(), 0.5f);
    EXPECT_TRUE(controls.used_within(0.5f));
    EXPECT_FALSE(controls.used_within(0.4f));

    gamepad_state gone; // unplugged: all zero
    // Idle time goes on counting while the pad is away: 0.5 + 10 = 10.5.
    controls.update(gone, 10.0f);
    EXPECT_FALSE(controls.connected());
    EXPECT_FALSE(controls.in_use());
    EXPECT_FALSE(controls.used_within(1e9f)) << "not connected, whatever the idle time";
    EXPECT_FLOAT_EQ(controls.idle_time(), 10.5f);

    // The frame without a pad had no button down, so A counts as a new press here although it was
    // also down before the pad went.
    controls.update(pad({A}), 0.016f);
    EXPECT_EQ(controls.reading().actions, (std::vector<pad_action>{{0, 0}})) << "held through the reconnection";
    EXPECT_TRUE(controls.in_use()) << "in use is never cleared";

    controls.update(with_sticks(0.0f, -1.0f), 0.016f);
    EXPECT_TRUE(controls.reading().forward);
    EXPECT_TRUE(controls.reading().actions.empty()) << "the reading is cleared each frame";
    controls.update(pad(), 0.016f);
    EXPECT_FALSE(controls.reading().forward);
}

TEST(pad_controls, labels_names_and_help)
{
    const char* const labels[] = {"A", "B", "X", "Y", "LT+A", "LT+B", "LT+X", "LT+Y"};
    // Slots 4 to 7 are labelled with LT, though either trigger reaches them. Numbers outside 0 to
    // 7 give an empty text.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(vessarine::gamepad_slot_label(slot), labels[slot]);
    EXPECT_EQ(vessarine::gamepad_slot_label(-1), "");
    EXPECT_EQ(vessarine::gamepad_slot_label(8), "");

    const char* const names[] = {"RB",    "LB",   "Pad right",          "Pad left",
                                 "Start", "Back", "left stick pressed", "right stick pressed"};
    // These are the action kinds used in the table test, so the order of the names must follow
    // them. Kind 0 has no name here because it stands for a bar slot, which has its own label.
    for (int kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(vessarine::gamepad_button_name(kind), names[kind - 1]);
    EXPECT_EQ(vessarine::gamepad_button_name(0), "");
    EXPECT_EQ(vessarine::gamepad_button_name(9), "");

    const auto& help = vessarine::gamepad_help();
    // ASSERT, not EXPECT, because front, back and help[3] below need a list that is long enough.
    ASSERT_EQ(help.size(), 12u);
    EXPECT_EQ(help.front(), (std::pair<std::string, std::string>{"Left stick", "Move -- pushed a little, walk"}));
    EXPECT_EQ(help[3], (std::pair<std::string, std::string>{"Either trigger held", "A  B  X  Y are slots 5 to 8"}));
    EXPECT_EQ(help.back(), (std::pair<std::string, std::string>{"Right stick pressed", "Sit down, and get up"}));
    // Compares addresses, not contents: a second call must return the same list.
    EXPECT_EQ(&vessarine::gamepad_help(), &help) << "built once";
}

} // namespace
