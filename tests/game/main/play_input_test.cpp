// The key and mouse listeners over play's state, in the world without a window: the
// bindings' mapping, the fixed keys, the page keys, the marketplace rule, the game
// master's key, resting, and the right button's look and click.

// The support headers spell engine types zorl::... inside zorl::test, which the class
// zorl::zorl (declared with play's state) would hide, so they come first.
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/server_messages.h"

#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/main/pad_controls.h"
#include "game/main/play_frame.h"
#include "game/main/play_input.h"
#include "game/main/play_state.h"
#include "game/net/message_writer.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/spell.h"

#include <gtest/gtest.h>

namespace {

using namespace vessarine;

// Letters and digits carry their ASCII codes, the letters in upper case (E is 69); the keys
// without a character have codes above 255.
constexpr int key_1 = 49, key_e = 69, key_l = 76, key_t = 84, key_tab = 258, key_f2 = 291, key_h = 72, key_f9 = 298,
              key_c = 67, key_x = 88, key_w = 87, key_p = 80;

// The terrain the in-world test asks for builds its mesh, so the suite runs in a GL context.
class gl_play_input : public zorl::test::gl_test {
protected:
    // Fills in the parts of play's state that the listeners read. The base comes first because it
    // provides the GL context. The two hooks count their calls instead of opening windows, so a
    // test can tell whether a key got through to them.
    void SetUp() override
    {
        gl_test::SetUp();
        // "entered world" puts the client in its playing state, and with it the front
        // screen, which the in-world test asks.
        state.client.apply_body(zorl::test::entered_world_message().body);
        state.front.emplace(state.client, "");
        state.terrain = std::make_shared<zorl::terrain_3d>(4, 40.0f);
        state.hero.user = std::make_shared<player>(character_class_id::warrior, nullptr, faction::humans, nullptr);
        state.camera = std::make_shared<zorl::third_person_camera>();
        state.units.add(state.hero.user);
        state.hooks.toggle_gm = [this] { ++gm_toggles; };
        state.hooks.toggle_marketplace = [this] { ++market_toggles; };
    }
    // A foe straight ahead of the camera (which looks along -z from behind +z).
    std::shared_ptr<monster> foe_ahead()
    {
        // The foe joins the hero in the units and is handed back, so a test can compare the hero's
        // target with this very object.
        auto wolf = std::make_shared<monster>("wolf", nullptr, glm::vec3(0, 0, -6), "", "", "", "", "", 50, 1);
        state.units.add(wolf);
        return wolf;
    }
    // Slot n holds a ground-area spell.
    void give_ground_spell(std::size_t n)
    {
        // Slots count from 0, so the key of the first slot uses slot 0. The cast time is left at
        // its default, so a test must not assume that the spell is released within the click.
        spell rain;
        rain.id = "rain";
        rain.targeting = spell_targeting::ground_area;
        rain.radius = 4;
        rain.range = 20;
        state.hero.user->caster().set_slot(n, rain);
    }

    // The fixture's members outlive TearDown, so the terrain is let go by hand here, before the
    // base's own teardown, and not later along with the state.
    void TearDown() override
    {
        state.terrain.reset();
        gl_test::TearDown();
    }

    play_state state;
    int gm_toggles = 0;
    int market_toggles = 0;
};

// The mapping gives back the default key of the action, so a listener needs to know the default
// codes alone. With the target on T, 84 comes back as 258, and 258 itself comes back as -1,
// because its action has moved. A binding also wins over a fixed key such as L.
TEST(play_input_rules, a_key_stands_for_its_action_default_key_or_nothing)
{
    settings record;
    EXPECT_EQ(key_to_handle(record, key_tab), key_tab);
    EXPECT_EQ(key_to_handle(record, key_l), key_l);
    record.keys["target"] = key_t;
    EXPECT_EQ(key_to_handle(record, key_t), key_tab) << "T now targets";
    EXPECT_EQ(key_to_handle(record, key_tab), -1) << "Tab was bound away";
    record.keys["slot_1"] = key_l;
    EXPECT_EQ(key_to_handle(record, key_l), key_1) << "L uses the first slot, the lights key is gone";
    EXPECT_EQ(key_to_handle(record, key_1), -1);
}

// The same mapping seen through the listener: the press of Tab becomes -1 and is dropped, while
// the press of T arrives as Tab and picks the wolf.
TEST_F(gl_play_input, a_rebound_target_key_targets_and_the_old_one_does_nothing)
{
    const auto wolf = foe_ahead();
    state.record.keys["target"] = key_t;
    on_key(state, key_tab);
    EXPECT_EQ(state.hero.user->target(), nullptr);
    on_key(state, key_t);
    EXPECT_EQ(state.hero.user->target(), wolf);

    state.record.keys["slot_1"] = key_l;
    on_key(state, key_l);
    // The flag still has its starting value, so the binding took L before the fixed lights key
    // could act on it.
    EXPECT_TRUE(state.world.input.lights_on) << "L went to the bar slot";
}

TEST_F(gl_play_input, keys_reset_the_idle_time_and_do_nothing_outside_the_world)
{
    // The idle time is reset before the listener asks for a hero: without one the press still
    // takes 5 back to 0, but X does not start the autorun.
    state.world.input.idle_seconds = 5;
    state.hero.user.reset();
    on_key(state, key_x);
    EXPECT_FLOAT_EQ(state.world.input.idle_seconds, 0);
    EXPECT_FALSE(state.world.movement.autorun);

    // The options window waiting for a key takes every key, before anything else.
    int captured = -1;
    // The hero is still gone here, so the capture also comes ahead of the check for being in the
    // world. Even Escape (256) goes to the waiting window and not to the menu.
    state.hooks.capturing_key = [] { return true; };
    state.hooks.capture_key = [&](int key) { captured = key; };
    on_key(state, 256);
    EXPECT_EQ(captured, 256);
}

TEST_F(gl_play_input, the_page_keys_change_the_page_once_and_cancel_the_ground_slot)
{
    // Pages count from 0, so F2 stands for page 1. A real change also drops the waiting slot and
    // empties the remembered bar text, which was built for the page before.
    state.casting.pending_ground_slot = 3;
    on_key(state, key_f2);
    EXPECT_EQ(state.world.input.bar_page, 1u);
    EXPECT_EQ(state.casting.pending_ground_slot, -1);
    EXPECT_TRUE(state.world.input.last_bar_text.empty());
    // Both values are ones that a change of page would wipe, so finding them intact shows that
    // choosing the current page again does nothing.
    state.world.input.last_bar_text = "built";
    state.casting.pending_ground_slot = 2;
    on_key(state, key_f2);
    EXPECT_EQ(state.casting.pending_ground_slot, 2) << "the same page again changes nothing";
    EXPECT_EQ(state.world.input.last_bar_text, "built");
}

// The steps share one hero and build on each other: he is killed near the end, and the game
// master's key is tried after that. A new step that needs him alive has to go before the damage.
TEST_F(gl_play_input, autorun_travelling_resting_and_the_game_master_key)
{
    on_key(state, key_x);
    EXPECT_TRUE(state.world.movement.autorun);
    on_key(state, key_w);
    EXPECT_FALSE(state.world.movement.autorun);

    // Travelling starts switched on, so two presses print off and then on, and leave it as it was.
    zorl::test::console_capture console;
    on_key(state, key_p);
    on_key(state, key_p);
    EXPECT_EQ(console.text(),
              "\033[32mvessarine-vevoze: travelling,off\033[0m\n"
              "\033[32mvessarine-vevoze: travelling,on\033[0m\n");
    EXPECT_TRUE(state.world.movement.travelling);

    on_key(state, key_c);
    EXPECT_TRUE(state.hero.user->is_resting());
    on_key(state, key_c);
    EXPECT_FALSE(state.hero.user->is_resting());
    // The dead hero stays in the state, so the key still counts as pressed in the world, and it is
    // his death that keeps him from resting.
    state.hero.user->take_damage(1e6f);
    on_key(state, key_c);
    EXPECT_FALSE(state.hero.user->is_resting()) << "the dead do not sit down";

    // The key works for a game master only.
    on_key(state, key_f9);
    EXPECT_EQ(gm_toggles, 0);
    // The messages go in the order of a session, the sign-in and then the entry, so that the
    // client is back in its playing state when the key is pressed.
    state.client.apply_body(zorl::test::sign_in_messages()[1].body); // "logged in" as a game master
    state.client.apply_body(zorl::test::entered_world_message().body);
    on_key(state, key_f9);
    EXPECT_EQ(gm_toggles, 1);
}

TEST_F(gl_play_input, the_marketplace_key_tells_where_the_market_is)
{
    struct row {
        bool market_level;
        float trader_distance;
        const char* line; // empty: the marketplace opens
    };
    // The level is asked before the trader: in the first row he stands 1 away, within his reach of
    // 2, and the answer is still the city. In the market level 10 is beyond the reach and gives
    // the hint, while 1 opens the marketplace.
    const row rows[] = {
        {false, 1, "the marketplace is in the city"},
        {true, 10, "find the market trader"},
        {true, 1, ""},
    };
    for (const row& r : rows) {
        // "travelled" sets the market flag of the level.
        net::message_writer travelled(net::message_kind::travelled);
        // The reader takes the fields in the order they are written: the level's name, then three
        // bytes, of which the middle one is the market flag.
        travelled.put_string("town/square");
        travelled.put_u8(0);
        travelled.put_u8(r.market_level ? 1 : 0);
        travelled.put_u8(0);
        state.client.apply_body(travelled.bytes());
        level::npc trader;
        trader.role = "market";
        trader.reach = 2;
        trader.position = {r.trader_distance, 0, 0};
        state.current_level.npcs = {trader};
        // The count goes back to 0 for each row, since a row expects exactly one call or none.
        market_toggles = 0;
        zorl::test::console_capture console;
        on_key(state, key_h);
        const std::string text = console.text();
        if (*r.line)
            EXPECT_EQ(text, std::string("\033[32m") + r.line + "\033[0m\n");
        else
            EXPECT_TRUE(text.empty()) << text;
        EXPECT_EQ(market_toggles, *r.line ? 0 : 1);
    }
}

TEST_F(gl_play_input, a_right_press_looks_and_its_release_without_a_drag_cancels_the_ground_slot)
{
    // Nothing moves the mouse between this press and its release, so the release counts as a
    // click, and a click drops the waiting slot.
    state.casting.pending_ground_slot = 4;
    on_mouse_button(state, 1, true);
    EXPECT_TRUE(state.world.movement.mouse_look);
    EXPECT_EQ(state.world.movement.mouse_skip, 2);
    on_mouse_button(state, 1, false);
    EXPECT_FALSE(state.world.movement.mouse_look);
    EXPECT_EQ(state.casting.pending_ground_slot, -1);

    // A drag only turns the camera.
    state.casting.pending_ground_slot = 4;
    on_mouse_button(state, 1, true);
    // The flag is set by hand, as there is no window to drag in, and after the press, which is
    // when a real movement would come.
    state.world.movement.dragged = true;
    on_mouse_button(state, 1, false);
    EXPECT_EQ(state.casting.pending_ground_slot, 4);

    // Outside the world a release still ends the look.
    on_mouse_button(state, 1, true);
    // The hero goes while the button is held, as when the world is left in the middle of a look.
    // If the release were ignored without a hero, the look would stay on with no release left to
    // end it.
    state.hero.user.reset();
    on_mouse_button(state, 1, false);
    EXPECT_FALSE(state.world.movement.mouse_look);
}

TEST_F(gl_play_input, a_left_click_on_valid_ground_casts_the_waiting_slot)
{
    give_ground_spell(2);
    state.casting.pending_ground_slot = 2;
    state.world.around.ground_valid = false;
    on_mouse_button(state, 0, true);
    EXPECT_EQ(state.casting.pending_ground_slot, 2) << "no ground point: it keeps waiting";
    state.world.around.ground_valid = true;
    // This point is about 4.2 from the origin, well inside the spell's range of 20, so distance
    // does not stop the cast.
    state.world.around.ground_point = {3, 0, -3};
    on_mouse_button(state, 0, true);
    EXPECT_EQ(state.casting.pending_ground_slot, -1);
    // Either sign will do: depending on the default cast time, the cast is still running or is
    // already over with its cooldown begun.
    EXPECT_TRUE(state.hero.user->caster().is_casting() || state.hero.user->caster().cooldown_left(2) > 0)
        << "the spell was cast";
}

TEST_F(gl_play_input, a_left_click_on_nothing_clears_the_target)
{
    // A target is set first, since one that was null from the start would prove nothing. No ground
    // slot is waiting, so the click is free to go to the targeting.
    state.hero.user->set_target(foe_ahead());
    on_mouse_button(state, 0, true);
    EXPECT_EQ(state.hero.user->target(), nullptr);
}

// The hooks play fills, behind the real listeners: each window key opens its window,
// the talk key and a click serve the townsfolk, and the bar reads the bag.
class gl_play_hooks : public gl_play_input {
protected:
    // The order matters: the base installs its counting hooks, and fill_input_hooks then puts the
    // real ones in their place, so gm_toggles and market_toggles say nothing in these tests. The
    // windows and the scene are made before the hooks that use them.
    void SetUp() override
    {
        gl_play_input::SetUp();
        // What the interface's context needs before the townsfolk can serve.
        state.world_scene = std::make_shared<zorl::scene_3d>();
        state.hud.emplace(nullptr);
        state.icons.emplace("");
        state.skills.emplace();
        state.chests.emplace(state.world_scene, "");
        fill_input_hooks(state);
        // "travelled" to a level with a market.
        net::message_writer travelled(net::message_kind::travelled);
        travelled.put_string("town/square");
        travelled.put_u8(0);
        travelled.put_u8(1);
        travelled.put_u8(0);
        state.client.apply_body(travelled.bytes());
    }
    void TearDown() override
    {
        // The interface's context goes first, then the chests, which were built on the scene, then
        // the scene itself, all before the base's teardown.
        state.interface.context.reset();
        state.chests.reset();
        state.world_scene.reset();
        gl_play_input::TearDown();
    }
    // Adds to the level's people without clearing them. The name serves as the id too, so two
    // people in one test need different names.
    void add_townsperson(const std::string& name, const std::string& role, const glm::vec3& at, float reach)
    {
        level::npc n;
        n.id = name;
        n.name = name;
        n.role = role;
        n.position = at;
        n.reach = reach;
        state.current_level.npcs.push_back(n);
    }
};

TEST_F(gl_play_hooks, each_window_key_opens_its_window_and_a_second_press_closes_it)
{
    // Two of the windows have conditions. The game master's needs this sign-in, and the
    // marketplace needs a trader in reach (Mira is 1 away with a reach of 2) in a level with a
    // market, which SetUp has announced.
    state.client.apply_body(zorl::test::sign_in_messages()[1].body); // a game master
    state.client.apply_body(zorl::test::entered_world_message().body);
    add_townsperson("Mira", "market", {1, 0, 0}, 2);
    interface_windows& windows = state.interface.windows;
    struct row {
        const char* name;
        int key;
        // A function and not a plain value, so that the window is asked after each press and not
        // once when the table is built.
        std::function<bool()> open;
    };
    const row rows[] = {
        {"bag", 66, [&] { return state.bag_window.is_open(); }},
        {"skills", 75, [&] { return state.skills->is_open(); }},
        {"world map", 77, [&] { return state.world_map.is_open(); }},
        {"guild", 71, [&] { return windows.guild.is_open(); }},
        {"marketplace", key_h, [&] { return state.marketplace.is_open(); }},
        {"game master", key_f9, [&] { return windows.game_master.is_open(); }},
    };
    for (const row& r : rows) {
        on_key(state, r.key);
        EXPECT_TRUE(r.open()) << r.name;
        on_key(state, r.key);
        EXPECT_FALSE(r.open()) << r.name;
    }
    for (int enter : {257, 335}) {
        // Set back before each of the two keys, or the countdown started by the first would let
        // the second pass without doing anything.
        state.interface.chat.focus_countdown = 0;
        on_key(state, enter);
        EXPECT_GT(state.interface.chat.focus_countdown, 0) << "Enter puts the keyboard on the chat line";
    }
}

TEST_F(gl_play_hooks, escape_closes_the_menu_the_letters_and_the_world_map_in_turn_then_opens_the_menu)
{
    constexpr int key_escape = 256;
    interface_windows& windows = state.interface.windows;
    // All three are open together, so that the order of closing shows; each press closes one and
    // leaves the rest. The menu is closed first but opened last: Escape brings it up only once the
    // others are shut.
    windows.menu.set_open(true);
    windows.letters.set_open(true);
    state.world_map.set_open(true);
    on_key(state, key_escape);
    EXPECT_FALSE(windows.menu.is_open());
    EXPECT_TRUE(windows.letters.is_open());
    on_key(state, key_escape);
    EXPECT_FALSE(windows.letters.is_open());
    EXPECT_TRUE(state.world_map.is_open());
    on_key(state, key_escape);
    EXPECT_FALSE(state.world_map.is_open());
    on_key(state, key_escape);
    EXPECT_TRUE(windows.menu.is_open()) << "nothing open: the game menu";
}

TEST_F(gl_play_hooks, the_talk_key_and_the_pads_bumper_serve_the_nearest_townsperson_in_reach)
{
    add_townsperson("Mira", "market", {5, 0, 0}, 2);
    on_key(state, key_e);
    EXPECT_FALSE(state.marketplace.is_open()) << "out of reach";
    // Now she is 1 away and within her reach of 2; from the starting place she was 5 away.
    state.hero.user->place({4, 0, 0});
    on_key(state, key_e);
    EXPECT_TRUE(state.marketplace.is_open());
    // Serving a market trader switches the marketplace, so with it already open the same talk
    // action closes it.
    run_pad_action(state, pad_action{.kind = pad_left_bumper});
    EXPECT_FALSE(state.marketplace.is_open()) << "the bumper talks too";
}

// The ray decides whose click it is and the hero's distance decides the answer. At 3 away, beyond
// her reach of 2, he is asked to come closer; from x = 1.5 he is 1.5 away and is served. The hook
// returns true both times, because the click was on her and must not go on to targeting.
TEST_F(gl_play_hooks, a_click_on_a_townsperson_serves_in_reach_and_asks_to_come_closer_beyond)
{
    add_townsperson("Mira", "market", {3, 0, 0}, 2);
    // From above, straight down onto her aim point (1 m over the ground).
    const zorl::ray onto_her{{3, 10, 0}, {0, -1, 0}};
    // Five to the side of her, so it goes down through empty ground.
    const zorl::ray beside{{8, 10, 0}, {0, -1, 0}};
    EXPECT_FALSE(state.hooks.click_townsperson(beside)) << "nobody there: the click targets instead";
    EXPECT_TRUE(state.hooks.click_townsperson(onto_her));
    ASSERT_FALSE(state.log_window.lines().empty());
    EXPECT_EQ(state.log_window.lines().back().text, "Come closer to Mira");
    EXPECT_FALSE(state.marketplace.is_open());
    state.hero.user->place({1.5f, 0, 0});
    EXPECT_TRUE(state.hooks.click_townsperson(onto_her));
    EXPECT_TRUE(state.marketplace.is_open());
}

TEST_F(gl_play_hooks, a_left_press_closes_a_players_menu)
{
    zorl::test::imgui_frame ui; // the menu opens where the mouse is
    state.hooks.ask_player_menu(7, "Bryn", true, true);
    EXPECT_TRUE(state.interface.windows.party.has_player_menu());
    on_mouse_button(state, 0, true);
    EXPECT_FALSE(state.interface.windows.party.has_player_menu());
}

TEST_F(gl_play_hooks, the_bar_keys_count_the_arrows_in_the_bag)
{
    spell shot;
    shot.id = "shot";
    shot.needs_arrow = true;
    shot.range = 30;
    state.hero.user->caster().set_slot(0, shot);
    on_key(state, key_1);
    ASSERT_FALSE(state.log_window.lines().empty());
    EXPECT_EQ(state.log_window.lines().back().text, "no arrows left");
    // The first refusal stays in the log, so its last line would read the same either way; only
    // the number of lines shows whether the second press was refused.
    const std::size_t lines = state.log_window.lines().size();
    // The arrows come after the slot was set and after a refused press, so the bag has to be read
    // anew at each press.
    state.player_bag.add("arrow", 5);
    on_key(state, key_1);
    EXPECT_EQ(state.log_window.lines().size(), lines) << "an arrow in the bag: no refusal";
}

} // namespace
