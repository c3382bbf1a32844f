// The small pieces of play that the frame, the listeners and the interface share:
// the back step over open windows, the pad's actions in the world, the in-world
// test, the finder's address and the menu track.
#include "game/main/back_and_escape.h"
#include "game/main/finder_address.h"
#include "game/main/front_phase.h"
#include "game/main/pad_controls.h"
#include "game/main/play_frame.h"
#include "game/main/world_functions.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "tests/support/console_capture.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include "game/main/play_state.h"

namespace vessarine {
namespace {

std::shared_ptr<player> make_player()
{
    character_class plain = character_class_for(character_class_id::priest);
    plain.spells = {};
    return std::make_shared<player>(character_class_id::priest, nullptr, faction::humans, &plain);
}

std::shared_ptr<monster> make_monster()
{
    return std::make_shared<monster>("wolf", nullptr, glm::vec3(0.0f), "", "", "", "", "", 10.0f, 1.0f);
}

// Open flags of windows the back step walks over, with a pending ground slot and a
// player who may have a target.
struct back_world {
    int pending = -1;
    bool menu = false, marketplace = false, letters = false, world_map = false, bag = false, skills = false;
    bool guild = false;      // not one of the back step's windows
    bool confirming = false; // the bag's throw-away confirmation holds the keys
    std::shared_ptr<player> user = make_player();

    static open_switch of(bool& flag)
    {
        return {[&flag] { return flag; }, [&flag](bool open) { flag = open; }};
    }
    back_targets targets()
    {
        return {&pending,    of(menu),      of(marketplace),
                of(letters), of(world_map), of(bag),
                of(skills),  user.get(),    [this] { return confirming; }};
    }
    void back() { back_and_escape(targets()); }
};

TEST(back_and_escape, undoes_one_thing_per_press_innermost_first)
{
    back_world w;
    w.pending = 2;
    w.bag = true;
    w.confirming = true;
    w.back();
    EXPECT_EQ(w.pending, 2) << "the confirmation's Escape is its own";
    EXPECT_TRUE(w.bag);
    w.confirming = false;
    w.back();
    EXPECT_EQ(w.pending, -1) << "the ground aim goes first";
    EXPECT_TRUE(w.bag);
    w.back();
    EXPECT_FALSE(w.bag);

    w.menu = w.marketplace = true;
    w.back();
    EXPECT_FALSE(w.menu);
    EXPECT_TRUE(w.marketplace) << "one thing per press";
    w.back();
    EXPECT_FALSE(w.marketplace);

    w.bag = w.world_map = true;
    w.back();
    EXPECT_FALSE(w.world_map) << "the world map before the bag";
    EXPECT_TRUE(w.bag);

    w.bag = false;
    w.letters = w.skills = true;
    w.back();
    EXPECT_FALSE(w.letters);
    EXPECT_TRUE(w.skills);
    w.back();
    EXPECT_FALSE(w.skills);
}

TEST(back_and_escape, with_nothing_open_clears_the_target_then_toggles_the_menu)
{
    back_world w;
    w.guild = true;
    w.user->set_target(make_monster());
    w.back();
    EXPECT_EQ(w.user->target(), nullptr);
    EXPECT_FALSE(w.menu);
    w.back();
    EXPECT_TRUE(w.menu) << "opened over the guild window, which stays";
    EXPECT_TRUE(w.guild);
    w.back();
    EXPECT_FALSE(w.menu);

    // A window the game does not have counts as closed and is never opened.
    back_targets none = w.targets();
    none.menu = {};
    back_and_escape(none);
    EXPECT_FALSE(w.menu);
}

// A run's state without an engine: enough for the pad's actions, which touch only
// the shared values, the windows and the player.
struct pad_world : ::testing::Test {
    play_state state;
    void SetUp() override { state.hero.user = make_player(); }
    void press(std::int32_t kind, std::int64_t slot = 0) { run_pad_action(state, pad_action{kind, slot}); }
};

TEST_F(pad_world, the_pad_turns_the_bar_pages_round_and_cancels_what_the_page_held)
{
    struct row {
        std::uint64_t page;
        std::int32_t kind;
        std::uint64_t after;
    };
    for (const row& r :
         {row{0, pad_dpad_left, 3}, row{3, pad_dpad_right, 0}, row{1, pad_dpad_right, 2}, row{2, pad_dpad_left, 1}}) {
        state.world.input.bar_page = r.page;
        state.casting.pending_ground_slot = 4;
        state.world.input.last_bar_text = "built";
        press(r.kind);
        EXPECT_EQ(state.world.input.bar_page, r.after) << r.page << " kind " << r.kind;
        EXPECT_EQ(state.casting.pending_ground_slot, -1);
        EXPECT_EQ(state.world.input.last_bar_text, "") << "the interface refills the slots";
    }
    EXPECT_EQ(next_bar_page(2, pad_start), 2u);
}

TEST_F(pad_world, the_pads_buttons_reach_their_windows_and_switches)
{
    press(pad_back);
    EXPECT_TRUE(state.bag_window.is_open());
    press(pad_left_thumb);
    EXPECT_TRUE(state.world.movement.autorun);
    press(pad_left_thumb);
    EXPECT_FALSE(state.world.movement.autorun);
    press(pad_start);
    EXPECT_FALSE(state.bag_window.is_open()) << "Start is the back step";
    press(pad_right_thumb);
    EXPECT_TRUE(state.hero.user->is_resting());
    press(pad_right_thumb);
    EXPECT_FALSE(state.hero.user->is_resting());
}

TEST_F(pad_world, a_bar_button_on_the_slot_that_waits_casts_at_the_ground_point)
{
    state.casting.pending_ground_slot = 5;
    state.world.around.ground_valid = true;
    state.world.around.ground_point = {3.0f, 0.0f, 4.0f};
    zorl::test::console_capture out;
    press(0, 5);
    EXPECT_EQ(state.casting.pending_ground_slot, -1);
    // The slot holds nothing here: the cast is refused and the refusal is reported.
    EXPECT_EQ(out.text(), "\x1b[33mvessarine-vevoze: slot,:,nothing in that slot\x1b[0m\n");
}

TEST(world_in_play, is_false_before_a_hero_exists_and_while_the_front_screen_shows)
{
    play_state state;
    EXPECT_FALSE(world_in_play(state)) << "no hero made yet";
    state.hero.user = make_player();
    EXPECT_FALSE(world_in_play(state)) << "no front screen (so none playing) and no terrain";
    EXPECT_FALSE(world_in_play(state.hero.user.get(), nullptr, true));
}

TEST(finder_address, strips_trailing_slashes_and_names_nothing_without_a_website)
{
    EXPECT_EQ(finder_address("https://site.example"), "https://site.example/game/server.json");
    EXPECT_EQ(finder_address("https://site.example///"), "https://site.example/game/server.json");
    EXPECT_EQ(finder_address("http://127.0.0.1:8080/base/"), "http://127.0.0.1:8080/base/game/server.json");
    EXPECT_EQ(finder_address(""), std::nullopt) << "not \"/game/server.json\"";
    EXPECT_EQ(finder_address("//"), std::nullopt);
}

TEST(front_phase, the_menu_track_is_the_first_candidate_present)
{
    struct row {
        std::vector<const char*> present;
        const char* chosen; // below the assets folder; empty for none
    };
    const row rows[] = {
        {{}, ""},
        {{"audio/MainMenu.ogg"}, "/audio/MainMenu.ogg"},
        {{"audio/Dorazid.mp3", "audio/MainMenu.ogg"}, "/audio/MainMenu.ogg"},
        {{"audio/Dorazid.mp3", "audio/MainMenu.mp3", "audio/MainMenu.ogg"}, "/audio/MainMenu.mp3"},
        {{"audio/Dorazid.mp3"}, "/audio/Dorazid.mp3"},
    };
    for (const row& r : rows) {
        zorl::test::temp_dir dir;
        for (const char* name : r.present)
            dir.write(std::string("assets/") + name, "sound");
        const std::string assets = (dir / "assets").string();
        EXPECT_EQ(choose_menu_track(assets), *r.chosen ? assets + r.chosen : "") << r.present.size();
    }
}

// A frame before the first player: the drink wait runs down, never below 0.
TEST(play_frame, a_frame_runs_down_the_drink_wait)
{
    play_state state;
    state.interface.drink_cooldown = 1.0f;
    update_frame(state, 0.25f);
    EXPECT_FLOAT_EQ(state.interface.drink_cooldown, 0.75f);
    update_frame(state, 1.0f);
    EXPECT_FLOAT_EQ(state.interface.drink_cooldown, 0.0f);
    EXPECT_FLOAT_EQ(state.shared.game_clock, 1.25f);
}

} // namespace
} // namespace vessarine
