// The hero's movement rules over play's state without a window: the keys, mouse look
// and pad into movement, zoom, portals with their block lines and dwell, the recall,
// the camera's shake, and the looks that need no GL (the status material).

// The support headers spell engine types zorl::... inside zorl::test, which the class
// zorl::zorl (declared with play's state) would hide, so they come first.
#include "tests/support/paths.h"

#include "engine/platform/input_handler_glfw.h"
#include "engine/scene/material.h"
#include "engine/scene/third_person_camera.h"
#include "game/level/level_writer.h"
#include "game/main/pad_controls.h"
#include "game/main/play_state.h"
#include "game/main/play_world.h"
#include "game/world/player.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace vessarine;

// A fake input device behind the handler: held keys, the left button and the cursor.
struct fake_device {
    // The device is static because the callbacks below capture nothing and can reach only static
    // data. GLFW's key codes end at 348, so 1024 entries hold them all.
    static inline bool keys[1024] = {};
    static inline bool left = false;
    static inline double x = 0, y = 0;
    // Builds the table of calls the input handler uses in place of GLFW's own. The braces zero
    // whatever is not set here. Each callback reads the device at the moment it is called, so a
    // test can change the fields after the handler is made.
    static zorl::glfw_input_calls calls()
    {
        zorl::glfw_input_calls c{};
        c.get_key = [](GLFWwindow*, int key) { return int(keys[key]); };
        // Button 0 is GLFW's left button. The others read as released, which is why the tests set
        // mouse_look directly instead of pressing a button for it.
        c.get_mouse_button = [](GLFWwindow*, int button) { return int(button == 0 && left); };
        c.get_cursor_pos = [](GLFWwindow*, double* px, double* py) {
            *px = x;
            *py = y;
        };
        // No pad is ever reported, so movement in the fixture's tests comes from the keys and
        // mouse alone; pad readings are tried in the table of rules.
        c.joystick_is_gamepad = [](int) { return 0; };
        c.get_gamepad_state = [](int, GLFWgamepadstate*) { return 0; };
        return c;
    }
    // Static fields outlive a test, so without this a button held in one test would still be down
    // in the next.
    static void reset()
    {
        for (bool& k : keys)
            k = false;
        left = false;
        x = y = 0;
    }
};

// Gives each test a human warrior, a camera, the fake device and an empty folder of levels. The
// tests set the state by hand, call one step of play with a chosen number of seconds, and look at
// what changed.
class play_movement : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_device::reset();
        state.camera = std::make_shared<zorl::third_person_camera>();
        state.hero.user = std::make_shared<player>(character_class_id::warrior, nullptr, faction::humans, nullptr);
        // The window is only a non-null handle: the address of the key array stands in for it, and
        // the fake callbacks ignore it. It must never reach a real GLFW call.
        state.input = std::make_shared<zorl::input_handler_glfw>(reinterpret_cast<GLFWwindow*>(&fake_device::keys),
                                                                 fake_device::calls());
        state.levels_folder = levels.path().string();
    }
    // Carries the fake device into the handler. A change to fake_device needs a poll before
    // control_player can act on it.
    void poll()
    {
        state.input->poll_keyboard();
        state.input->poll_mouse();
    }
    // Saves a level holding just a name and a lowest level. The file is called after the name, so
    // a portal whose target_level is that name leads to it.
    void write_level(const std::string& name, std::int32_t min_level)
    {
        level l;
        l.name = name;
        l.min_level = min_level;
        save_level(l, (levels.path() / (name + ".json")).string());
    }
    // A portal reaching 2 units around the given place. Its id, "gate_" and the target, is what
    // movement.portal holds while the hero dwells in it.
    level::portal portal_to(const std::string& target, glm::vec3 at)
    {
        level::portal p;
        p.id = "gate_" + target;
        p.label = "The " + target;
        p.position = at;
        p.radius = 2;
        p.target_level = target;
        return p;
    }

    // Declared before the state so that it is destroyed after it: the folder outlasts everything
    // that was told its path.
    zorl::test::temp_dir levels;
    play_state state;
};

TEST(play_movement_rules, keys_mouse_autorun_and_pad_into_movement)
{
    // One case: first what goes in (keys, mouse look, alive, autorun, pad), then the five movement
    // keys and the autorun flag that must come out.
    struct row {
        const char* what;
        held_input keys;
        bool mouse_look, alive, autorun;
        pad_reading pad;
        bool forward, back, left, right, walk, autorun_after;
    };
    held_input w;
    w.w = true;
    // Every movement key and shift are held while text is typed. None of them may move the hero,
    // but an autorun already on keeps going.
    held_input typing_wasd;
    typing_wasd.w = typing_wasd.a = typing_wasd.s = typing_wasd.d = typing_wasd.shift = true;
    typing_wasd.text_input = true;
    held_input left_button;
    left_button.left_button = true;
    held_input shift_a;
    shift_a.shift = shift_a.a = true;
    pad_reading pad_walk_only;
    pad_walk_only.walk = true;
    pad_reading pad_right_walk;
    pad_right_walk.right = pad_right_walk.walk = true;
    pad_reading pad_back;
    pad_back.back = true;
    const row rows[] = {
        {"W", w, false, true, false, {}, true, false, false, false, false, false},
        {"mouse look and left button run", left_button, true, true, false, {}, true, false, false, false, false, false},
        {"left button alone", left_button, false, true, false, {}, false, false, false, false, false, false},
        {"typing: no keys, autorun runs", typing_wasd, false, true, true, {}, true, false, false, false, false, true},
        {"typing, no autorun", typing_wasd, false, true, false, {}, false, false, false, false, false, false},
        {"dead: autorun off", {}, false, false, true, {}, false, false, false, false, false, false},
        {"shift walks", shift_a, false, true, false, {}, false, false, true, false, true, false},
        {"pad walk without a direction",
         {},
         false,
         true,
         false,
         pad_walk_only,
         false,
         false,
         false,
         false,
         false,
         false},
        {"pad right walking", {}, false, true, false, pad_right_walk, false, false, false, true, true, false},
        {"pad back stops autorun", {}, false, true, true, pad_back, false, true, false, false, false, false},
    };
    for (const row& r : rows) {
        // decide_movement both reads and changes autorun, so it gets a copy. Death and the pad's
        // back each turn a true into false here, while typing leaves it true.
        bool autorun = r.autorun;
        const movement_keys got = decide_movement(r.keys, r.mouse_look, r.alive, autorun, r.pad);
        EXPECT_EQ(got.forward, r.forward) << r.what;
        EXPECT_EQ(got.back, r.back) << r.what;
        EXPECT_EQ(got.left, r.left) << r.what;
        EXPECT_EQ(got.right, r.right) << r.what;
        EXPECT_EQ(got.walk, r.walk) << r.what;
        EXPECT_EQ(autorun, r.autorun_after) << r.what;
    }
    // Running gives 2 and walking 1, whatever the direction. The flags outrank both: the third
    // alone turns the walk's 1 into 5, and with both set the result is 4, so the second decides
    // over the third.
    movement_keys running;
    running.left = true;
    EXPECT_EQ(motion_of(running, false, false), 2);
    running.walk = true;
    EXPECT_EQ(motion_of(running, false, false), 1);
    EXPECT_EQ(motion_of(running, false, true), 5);
    EXPECT_EQ(motion_of(running, true, true), 4);
    EXPECT_EQ(motion_of({}, false, false), 0);
}

TEST_F(play_movement, the_look_drag_turns_the_camera_and_counts_its_length)
{
    poll();
    movement_values& m = state.world.movement;
    m.mouse_look = true;
    // Each control_player call uses up one skip, even without a new poll, so two calls bring it to
    // 0. The cursor's jump to 100 falls within them and must not count as a drag.
    m.mouse_skip = 2; // the press hid the cursor
    fake_device::x = 100;
    poll();
    control_player(state, 0.0f);
    control_player(state, 0.0f);
    EXPECT_EQ(m.mouse_skip, 0);
    const float yaw = state.camera->yaw();

    fake_device::x = 103; // 3 pixels: still a click
    poll();
    // No time passes in these calls, so the turn comes from the pixels moved and not from the
    // seconds.
    control_player(state, 0.0f);
    EXPECT_FALSE(m.dragged);
    EXPECT_NE(state.camera->yaw(), yaw);
    fake_device::x = 105; // 5 in all
    poll();
    control_player(state, 0.0f);
    EXPECT_TRUE(m.dragged);
    // The length is 3 + 2 = 5: the earlier jump of 100 is left out. A drag therefore begins
    // somewhere above 3 pixels and at 5 or less.
    EXPECT_FLOAT_EQ(m.drag_distance, 5);
    EXPECT_FLOAT_EQ(state.hero.user->yaw(), state.camera->yaw()) << "the player faces the camera's way";
}

TEST_F(play_movement, mouse_look_with_the_left_button_runs_and_releasing_it_stops)
{
    fake_device::left = true;
    poll();
    state.world.movement.mouse_look = true;
    control_player(state, 0.1f);
    EXPECT_TRUE(state.hero.user->is_moving());
    EXPECT_EQ(state.world.movement.motion, 2);
    // The left button stays down and only mouse look ends. The button alone does not run, so the
    // hero stops.
    state.world.movement.mouse_look = false;
    control_player(state, 0.1f);
    EXPECT_FALSE(state.hero.user->is_moving());
    EXPECT_EQ(state.world.movement.motion, 0);
}

TEST_F(play_movement, zoom_steps_change_the_wanted_distance_and_the_camera_eases_to_it)
{
    movement_values& m = state.world.movement;
    // The camera and the wanted distance start equal, so any easing comes from the zoom step
    // alone.
    state.camera->set_distance(10);
    m.wanted_distance = 10;
    m.zoom_steps = 1;
    control_player(state, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(m.wanted_distance, 10 / 1.15f);
    EXPECT_FLOAT_EQ(m.zoom_steps, 0);
    // One step in wants 10 / 1.15, about 8.70. A sixtieth of a second covers a fifth of the way
    // there, which puts the camera at about 9.74.
    EXPECT_NEAR(state.camera->distance(), 10 + (10 / 1.15f - 10) * 0.2f, 1e-4f);
    m.zoom_steps = -40; // far out: held at the upper limit
    // A whole second is enough for the camera to arrive, and it must stop exactly at the limit
    // instead of easing past it.
    control_player(state, 1.0f);
    EXPECT_FLOAT_EQ(m.wanted_distance, m.max_distance);
    EXPECT_FLOAT_EQ(state.camera->distance(), m.max_distance);
}

TEST_F(play_movement, a_blocked_portal_logs_once_a_visit_and_never_travels)
{
    write_level("keep", 30);
    state.current_level.portals = {portal_to("keep", {10, 0, 0})};
    player& hero = *state.hero.user;
    // One unit from the portal's middle, inside its radius of 2. The 120 calls that follow make 4
    // seconds of standing there, yet they count as one visit and log one line.
    hero.move_to({10, 0, 1});
    for (int i = 0; i < 120; ++i)
        use_portals(state, 1.0f / 30.0f);
    ASSERT_EQ(state.log_window.lines().size(), 1u);
    EXPECT_EQ(state.log_window.lines()[0].text, "The keep is for level 30 and above");
    EXPECT_FLOAT_EQ(state.world.movement.portal_dwell, 0);
    EXPECT_TRUE(state.world.movement.travel_armed);

    hero.move_to({0, 0, 0}); // out, and in again: a new visit
    // This call is what notices that the hero has left. Without it the move back would still
    // belong to the first visit and log nothing.
    use_portals(state, 0.1f);
    hero.move_to({10, 0, 0});
    use_portals(state, 0.1f);
    EXPECT_EQ(state.log_window.lines().size(), 2u);
}

TEST_F(play_movement, travel_switched_off_or_failed_does_nothing_and_stays_armed)
{
    write_level("meadow", 1);
    state.current_level.portals = {portal_to("meadow", {0, 0, 0})};
    movement_values& m = state.world.movement;
    m.travelling = false;
    // Six seconds in the portal, far more than the 1.2 that bring on a travel attempt below, and
    // still no dwell.
    for (int i = 0; i < 60; ++i)
        use_portals(state, 0.1f);
    EXPECT_FLOAT_EQ(m.portal_dwell, 0);
    EXPECT_TRUE(state.log_window.lines().empty());

    // With travel on, the dwell counts up; a level that cannot be entered (no scene
    // here) keeps travel armed and starts the dwell again.
    m.travelling = true;
    use_portals(state, 0.6f);
    EXPECT_EQ(m.portal, "gate_meadow");
    EXPECT_FLOAT_EQ(m.portal_dwell, 0.6f);
    // The dwell reaches 1.2 seconds and the level is tried; 0.6 was too short. The failed attempt
    // clears both the portal and the dwell, so a new try has to count from zero.
    use_portals(state, 0.6f);
    EXPECT_TRUE(m.travel_armed);
    EXPECT_FLOAT_EQ(m.portal_dwell, 0);
    EXPECT_TRUE(m.portal.empty());
}

TEST_F(play_movement, portals_of_other_sides_and_without_targets_do_not_count)
{
    // A level open only to the smorcs, while the fixture's hero is one of the humans.
    level other;
    other.name = "camp";
    other.factions = {"smorcs"};
    save_level(other, (levels.path() / "camp.json").string());
    level::portal empty = portal_to("", {0, 0, 0});
    // Both portals lie on the same spot, so neither the one without a target nor the one to the
    // other side's camp may be picked in place of the other.
    state.current_level.portals = {empty, portal_to("camp", {0, 0, 0})};
    use_portals(state, 0.5f);
    EXPECT_TRUE(state.world.movement.portal.empty());
}

TEST_F(play_movement, the_recall_counts_while_standing_and_moving_cancels_it)
{
    struct level::spawn_point home {
        "home", {20, 0, 30}, 45, "humans"
    };
    state.current_level.spawns = {home};
    movement_values& m = state.world.movement;
    // The recall holds the seconds left, and -1 means none is running. Here it goes 1.0, 0.5, and
    // then 0.6 more takes it past zero, which moves the hero and the camera's target to the spawn
    // point.
    m.recall = 1.0f;
    run_recall(state, 0.5f);
    EXPECT_FLOAT_EQ(m.recall, 0.5f);
    run_recall(state, 0.6f);
    EXPECT_FLOAT_EQ(m.recall, -1);
    EXPECT_FLOAT_EQ(state.hero.user->position().x, 20);
    EXPECT_FLOAT_EQ(state.hero.user->position().z, 30);
    EXPECT_FLOAT_EQ(state.camera->target().x, 20);

    m.recall = 1.0f;
    state.hero.user->set_move_keys(true, false, false, false);
    run_recall(state, 0.1f);
    EXPECT_FLOAT_EQ(m.recall, -1);
    state.hero.user->set_move_keys(false, false, false, false);
    // Two seconds are more than the cancelled recall had left, so a recall that was merely paused
    // would finish here.
    run_recall(state, 2.0f);
    EXPECT_FLOAT_EQ(m.recall, -1) << "a cancelled recall does not resume";
}

TEST(play_movement_rules, the_shake_is_zero_at_its_ends_and_largest_between)
{
    camera_shake shake;
    shake.direction = {1, 0, 0};
    shake.strength = 2;
    shake.seconds = 0.18f;
    // 0.18 seconds is the shake's full length. The offset there is compared with a tolerance, but
    // at 0 seconds it must be exactly zero.
    EXPECT_NEAR(shake_offset(shake).x, 0, 1e-5f);
    shake.seconds = 0;
    EXPECT_EQ(shake_offset(shake), glm::vec3(0.0f));
    float largest = 0;
    // Samples the shake every hundredth of a second and keeps the largest offset, so the test does
    // not depend on where the peak lies.
    for (float t = 0.17f; t > 0.01f; t -= 0.01f) {
        shake.seconds = t;
        largest = std::max(largest, shake_offset(shake).x);
    }
    EXPECT_GT(largest, 0.5f);
}

TEST(play_world_rules, speech_lasts_with_its_length_within_4_and_10_seconds)
{
    // 10 letters meet the lower limit and 200 the upper one; 50 fall between them and show that
    // the length counts.
    EXPECT_DOUBLE_EQ(speech_seconds(std::string(10, 'a')), 4.0);
    EXPECT_DOUBLE_EQ(speech_seconds(std::string(200, 'a')), 10.0);
    EXPECT_DOUBLE_EQ(speech_seconds(std::string(50, 'a')), 6.0);
}

TEST(play_looks_rules, the_status_material_goes_by_rank_not_list_order)
{
    play_state state;
    state.looks.hidden = std::make_shared<zorl::material>();
    state.looks.shadow_form = std::make_shared<zorl::material>();
    state.looks.enrage = std::make_shared<zorl::material>();
    state.looks.bloodlust = std::make_shared<zorl::material>();
    // The effects differ only in their id and the texts made from it. Kind and time left are the
    // same for all, so neither can decide which material wins.
    const auto with = [](std::initializer_list<const char*> ids) {
        status_effects effects;
        for (const char* id : ids) {
            status_effect e;
            e.id = id;
            e.label = id;
            e.cause = id;
            e.by_id_only = true;
            e.kind = status_kind::might;
            e.seconds_left = 10;
            effects.add(e);
        }
        return effects;
    };
    EXPECT_EQ(status_material(state, with({})), nullptr);
    EXPECT_EQ(status_material(state, with({"bloodlust"})), state.looks.bloodlust);
    EXPECT_EQ(status_material(state, with({"bloodlust", "enrage"})), state.looks.enrage);
    EXPECT_EQ(status_material(state, with({"enrage", "bloodlust"})), state.looks.enrage);
    // The highest rank stands in the middle of the list, so taking either the first or the last
    // effect would fail.
    EXPECT_EQ(status_material(state, with({"bloodlust", "shadowform", "enrage"})), state.looks.shadow_form);
}

} // namespace
