// The keyboard and the pointer as the player uses them on the started client
// (tests/support/started_client.h), on an X server of the suite's own, at frames of
// half a second, far slower than the player: input fed within one frame goes where
// the player sent it. A click and the typing after it land in the field clicked, and
// a Space tap on what the keyboard points at ticks it once (on the front screen, before
// the world is entered); Enter and a line typed at once go to the chat's field and
// nowhere else; after a window is closed the arrows, Space, Tab and the bar keys are
// the game's; and keys typed in a burst between two frames all reach the chat's field,
// in order, the Enter among them sending the line.
#include "tests/game/main/flat_levels.h"
#include "tests/support/gl_context.h"
#include "tests/support/server_messages.h"
#include "tests/support/started_client.h"
#include "tests/support/started_suite.h"

#include "engine/platform/imgui_layer.h"
#include "engine/scene/third_person_camera.h"
#include "game/front/front_screen.h"
#include "game/level/level.h"
#include "game/level/level_writer.h"
#include "game/net/message_reader.h"
#include "game/world/monster.h"
#include "game/world/player.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <GLFW/glfw3.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// After play_state.h: Xlib's macros (None, Bool, Status) would spoil the game's headers.
#include "tests/game/main/x_screen.h"
#include "tests/game/main/x_window.h"

namespace {

using namespace vessarine;
using zorl::test::started_client;

constexpr const char* level_name = "keyfield";
constexpr std::uint32_t rat_id = (1u << 30) + 70;

// Flat ground 60 across with a humans' spawn at the origin.
std::string test_level()
{
    level l = test::flat_level(level_name, "The Key Field", 60);
    return level_to_json(l).dump();
}

std::size_t cast_requests(const zorl::test::session_log& log)
{
    std::size_t n = 0;
    for (const zorl::test::bytes& body : log.requests())
        n += net::message_reader(body).kind() == net::message_kind::cast ? 1 : 0;
    return n;
}

std::vector<std::string> chat_lines(const zorl::test::session_log& log)
{
    std::vector<std::string> out;
    for (const zorl::test::bytes& body : log.requests()) {
        net::message_reader r(body);
        if (r.kind() != net::message_kind::chat)
            continue;
        r.get_u8(); // channel
        out.push_back(r.get_string());
    }
    return out;
}

class gl_play_keyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        screen = std::make_unique<vessarine::test::private_x_server>();
        started_client::options how;
        how.level = level_name;
        how.files = {
            {std::string("levels/") + level_name + ".json", test_level()},
            {"assets/release_notes.json", "[]"}, // no "What's new" window over the world
        };
        how.frame_seconds = 0.5f;
        client = std::make_unique<started_client>(how);
        if (!client->ok())
            return;
        x = std::make_unique<vessarine::test::x_display>();
        if (const auto found = x->find("Vessarine Vevoze"))
            window = found->id;
        client->frames_until([] {
            x->focus(window);
            return x->has_focus(window);
        });
        client->frame(); // the window hears of its focus
        client->frame();
    }
    static void TearDownTestSuite()
    {
        x.reset();
        client.reset();
        screen.reset();
    }
    void SetUp() override
    {
        zorl::test::require_started(*client);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(window, 0u) << "the client's window is not on the screen";
        ASSERT_TRUE(x->has_focus(window));
    }

    // The hero in the world, entered the first time a test asks (the tests before it
    // stay on the front screen).
    static bool in_world()
    {
        if (!world_tried) {
            world_tried = true;
            entered = client->enter_world();
            // The other players far off: Tab finds nobody ahead but the rat.
            for (const std::uint32_t id : {zorl::test::other_player, zorl::test::second_player})
                client->server().send(zorl::test::player_moved_body(id, 200, 200, 0));
            then_frames();
        }
        return entered;
    }

    static play_state& state() { return client->state(); }
    static void then_frames()
    {
        client->frame();
        client->frame();
    }
    // A key held for two frames, then let go for two: what any frame rate sees.
    static void press(KeySym key)
    {
        x->key(window, key, true);
        then_frames();
        x->key(window, key, false);
        then_frames();
    }
    static void click(ImVec2 at)
    {
        x->move_to(window, int(at.x), int(at.y));
        then_frames();
        x->button(window, int(at.x), int(at.y), true);
        then_frames();
        x->button(window, int(at.x), int(at.y), false);
        then_frames();
    }
    // Keys typed faster than a frame: every event sent before the next frame begins.
    // Without the sync, for adding to a burst that ends with one.
    static void type(const std::vector<std::pair<KeySym, bool>>& taps)
    {
        for (const auto& [key, shift] : taps) {
            x->key(window, key, true, shift);
            x->key(window, key, false, shift);
        }
    }
    static void type(const std::string& lower_case)
    {
        for (const char c : lower_case) {
            x->key(window, KeySym(c), true);
            x->key(window, KeySym(c), false);
        }
    }
    static void burst(const std::vector<std::pair<KeySym, bool>>& taps)
    {
        type(taps);
        x->sync();
    }
    // A click (the pointer moved there, pressed and let go) sent at once, to be
    // followed by more of the same burst.
    static void quick_click(ImVec2 at)
    {
        x->move_to(window, int(at.x), int(at.y));
        x->button(window, int(at.x), int(at.y), true);
        x->button(window, int(at.x), int(at.y), false);
    }
    // Frames until the condition holds, then two more for anything that would follow.
    static bool settles(const std::function<bool()>& done)
    {
        const bool reached = client->frames_until(done);
        then_frames();
        return reached;
    }
    static const char* chat_input() { return state().interface.chat.input; }
    static ImGuiWindow* shown_window(const char* name)
    {
        ImGuiWindow* found = ImGui::FindWindowByName(name);
        return found && found->WasActive ? found : nullptr;
    }
    static ImVec2 centre_of(const std::string& text)
    {
        float cx = 0, cy = 0;
        client->frames_until([&] { return client->text_centre(text, cx, cy); });
        return ImVec2(cx, cy);
    }

    // The game master's window opened, then found on the screen: where its X is.
    static bool game_master_shown(ImVec2& close_at)
    {
        state().interface.windows.game_master.open();
        if (!client->frames_until([] { return shown_window("###game master") != nullptr; }))
            return false;
        then_frames();
        const ImGuiWindow* gm = shown_window("###game master");
        if (!gm)
            return false;
        // ImGui's close button sits at the title bar's right end.
        const ImGuiStyle& style = ImGui::GetStyle();
        close_at = ImVec2(gm->Pos.x + gm->Size.x - style.FramePadding.x - ImGui::GetFontSize() * 0.5f,
                          gm->Pos.y + ImGui::GetFrameHeight() * 0.5f);
        return true;
    }
    // The player has used the chat window (a click on its title): it is next in line
    // for the focus when a window closes.
    static bool chat_clicked()
    {
        ImGuiWindow* chat = shown_window("###chat");
        if (!chat)
            return false;
        click(ImVec2(chat->Pos.x + chat->Size.x * 0.5f, chat->Pos.y + ImGui::GetFrameHeight() * 0.5f));
        return true;
    }
    // A rat ahead, a spell in the bar's first slot.
    static void rat_ahead()
    {
        client->server().send(zorl::test::monster_spawned_body(rat_id, "plagueratling", 0, -6, "", 100, 100));
        client->frames_until([] { return state().casting.monsters_by_server_id.contains(rat_id); });
        spell s;
        s.id = "test_bolt";
        s.power = 20;
        player& hero = *state().hero.user;
        hero.caster().update({}, false, 5); // any cooldown of earlier casts over
        hero.caster().set_slot(0, s);
    }
    static void rat_gone()
    {
        state().hero.user->set_target(nullptr);
        client->server().send(zorl::test::monster_died_body(rat_id, 0));
        then_frames();
    }

    static inline std::unique_ptr<vessarine::test::private_x_server> screen;
    static inline std::unique_ptr<started_client> client;
    static inline std::unique_ptr<vessarine::test::x_display> x;
    static inline unsigned long window = 0;
    static inline bool world_tried = false;
    static inline bool entered = false;
};

TEST_F(gl_play_keyboard, a_click_and_the_typing_after_it_fill_the_field_clicked_and_a_space_tap_ticks_once)
{
    ASSERT_FALSE(world_tried) << "runs on the front screen, before the world is entered";
    front_screen& front = *state().front;
    const ImVec2 name = centre_of("your name or email");
    const ImVec2 name_caption = centre_of("Name or email");
    const ImVec2 password_caption = centre_of("Password");
    ASSERT_GT(name.y, name_caption.y) << "the sign-in card is not drawn";
    const ImVec2 password(name.x, password_caption.y + (name.y - name_caption.y));

    click(name);
    burst({{XK_a, false}, {XK_r, false}, {XK_d, false}, {XK_o, false}});
    ASSERT_TRUE(settles([&] { return std::string(front.name_field) == "ardo"; })) << front.name_field;

    // Into the password and on typing, as a player does it: all within one frame.
    quick_click(password);
    burst({{XK_s, false}, {XK_e, false}, {XK_c, false}, {XK_r, false}, {XK_e, false}, {XK_t, false}});
    settles([&] { return std::string(front.password_field) == "secret"; });
    EXPECT_STREQ(front.password_field, "secret");
    EXPECT_STREQ(front.name_field, "ardo") << "typed before the click moved the focus";

    // The keyboard moves on to "Remember me"; Space pressed and let go within a frame
    // ticks it once.
    ASSERT_TRUE(front.remember_me);
    press(XK_Down);
    burst({{XK_space, false}});
    then_frames();
    then_frames();
    EXPECT_FALSE(front.remember_me) << "the tap was not seen, or seen twice";
    EXPECT_STREQ(front.password_field, "secret");
}

TEST_F(gl_play_keyboard, enter_and_a_line_typed_at_once_go_to_the_chat_and_move_nobody)
{
    ASSERT_TRUE(in_world()) << "the hero did not enter the world";
    ASSERT_FALSE(state().interface_layer->wants_text_input());
    const glm::vec3 stood = state().hero.user->position();
    const bool lights = state().world.input.lights_on;
    const std::size_t lines_before = chat_lines(client->server()).size();

    // The chat key, the line and the key that sends it, quicker than a frame: the game
    // hears none of the letters (L would switch the lights).
    x->key(window, XK_Return, true);
    x->key(window, XK_Return, false);
    type("hello");
    burst({{XK_Return, false}});
    EXPECT_TRUE(client->frames_until([&] { return chat_lines(client->server()).size() > lines_before; }))
        << "nothing was sent; the field holds \"" << chat_input() << "\"";
    then_frames();
    std::vector<std::string> lines = chat_lines(client->server());
    ASSERT_EQ(lines.size(), lines_before + 1);
    EXPECT_EQ(lines.back(), "hello");
    EXPECT_EQ(state().world.input.lights_on, lights) << "the L of the line reached the game";

    // The chat key, then a movement key held while the field is on its way: it is
    // typed, and nobody strafes.
    x->key(window, XK_Return, true);
    x->key(window, XK_Return, false);
    x->key(window, XK_d, true);
    x->sync();
    then_frames();
    x->key(window, XK_d, false);
    type("one");
    burst({{XK_Return, false}});
    EXPECT_TRUE(client->frames_until([&] { return chat_lines(client->server()).size() > lines_before + 1; }));
    then_frames();
    lines = chat_lines(client->server());
    ASSERT_EQ(lines.size(), lines_before + 2);
    EXPECT_EQ(lines.back(), "done");
    const glm::vec3 now = state().hero.user->position();
    EXPECT_LT(glm::distance(glm::vec2(now.x, now.z), glm::vec2(stood.x, stood.z)), 0.01f)
        << "the hero moved from (" << stood.x << ", " << stood.z << ") to (" << now.x << ", " << now.z << ")";
    EXPECT_FALSE(state().interface_layer->wants_text_input());
}

TEST_F(gl_play_keyboard, after_a_window_is_closed_the_arrows_and_space_are_the_games)
{
    ASSERT_TRUE(in_world()) << "the hero did not enter the world";
    // The player has written to those nearby: a click on the chat's channel chip (the
    // last "City" it draws, after its tabs and lines).
    float chip_x = 0, chip_y = 0;
    ASSERT_TRUE(client->text_centre("City", chip_x, chip_y, -1));
    click(ImVec2(chip_x, chip_y));
    ASSERT_EQ(state().interface.chat.say_channel, 1) << "the chip did not go on to Nearby";
    ImVec2 close_at;
    ASSERT_TRUE(game_master_shown(close_at));
    rat_ahead();
    player& hero = *state().hero.user;
    const std::uint8_t channel = state().interface.chat.say_channel;
    // The player's own keys for three actions.
    std::map<std::string, std::int32_t>& keys = state().record.keys;
    keys["target"] = GLFW_KEY_UP;
    keys["page_2"] = GLFW_KEY_DOWN;
    keys["rest"] = GLFW_KEY_SPACE;

    // The window closed with its X, then Up, Down and Space, each within one frame.
    quick_click(close_at);
    x->sync();
    ASSERT_TRUE(settles([] { return !state().interface.windows.game_master.is_open(); })) << "its X closed it";
    burst({{XK_Up, false}, {XK_Down, false}, {XK_space, false}});
    then_frames();
    then_frames();
    EXPECT_EQ(state().interface.chat.say_channel, channel) << "the keys pressed the chat's channel chip";
    EXPECT_FALSE(state().interface_layer->wants_keyboard()) << "the keyboard drives the interface";
    EXPECT_EQ(hero.target(), state().casting.monsters_by_server_id.at(rat_id)) << "Up targets the rat ahead";
    EXPECT_EQ(state().world.input.bar_page, 1u) << "Down shows the bar's second page";
    EXPECT_TRUE(hero.is_resting()) << "Space sits the hero down";

    keys.clear();
    hero.set_resting(false);
    press(XK_F1);
    state().interface.chat.say_channel = 0;
    rat_gone();
}

TEST_F(gl_play_keyboard, after_a_window_is_closed_tab_and_the_bar_keys_stay_the_games)
{
    ASSERT_TRUE(in_world()) << "the hero did not enter the world";
    ASSERT_TRUE(chat_clicked());
    ImVec2 close_at;
    ASSERT_TRUE(game_master_shown(close_at));
    click(close_at);
    ASSERT_TRUE(client->frames_until([] { return !state().interface.windows.game_master.is_open(); }))
        << "its X closed it";
    then_frames();
    rat_ahead();
    player& hero = *state().hero.user;

    press(XK_Tab);
    EXPECT_EQ(std::string(chat_input()), "");
    EXPECT_FALSE(state().interface_layer->wants_text_input()) << "Tab gave a text field the keyboard";

    hero.set_target(state().casting.monsters_by_server_id.at(rat_id));
    const std::size_t casts_before = cast_requests(client->server());
    press(XK_1);
    EXPECT_EQ(std::string(chat_input()), "") << "the bar key typed into the chat";
    EXPECT_TRUE(client->frames_until([&] { return cast_requests(client->server()) > casts_before; }))
        << "the bar key cast nothing";

    // Nor does ImGui's keyboard navigation: the arrows lead from the chat's lines past
    // its channel chip onto its field, where Space would make the field active.
    for (const KeySym key : {XK_Down, XK_Down, XK_Down, XK_Right, XK_space}) {
        press(key);
        EXPECT_FALSE(state().interface_layer->wants_text_input()) << "navigation gave a text field the keyboard";
    }
    press(XK_1);
    EXPECT_EQ(std::string(chat_input()), "");
    rat_gone();
}

TEST_F(gl_play_keyboard, a_burst_of_keys_within_one_frame_reaches_the_chat_in_order)
{
    ASSERT_TRUE(in_world()) << "the hero did not enter the world";
    // The chat key gives the chat's field the keyboard.
    press(XK_Return);
    ASSERT_TRUE(client->frames_until([] { return state().interface_layer->wants_text_input(); }));
    ASSERT_EQ(std::string(chat_input()), "");

    const auto settles_at = [](const std::string& text) {
        client->frames_until([&] { return chat_input() == text; });
        then_frames();
        return std::string(chat_input());
    };
    burst({{XK_g, true},
           {XK_o, false},
           {XK_r, false},
           {XK_m, false},
           {XK_BackSpace, false},
           {XK_BackSpace, false},
           {XK_BackSpace, false}});
    EXPECT_EQ(settles_at("G"), "G") << "three Backspaces typed after the name";
    burst({{XK_a, false}, {XK_b, false}, {XK_BackSpace, false}, {XK_c, false}});
    EXPECT_EQ(settles_at("Gac"), "Gac") << "characters and Backspaces interleaved";

    const std::size_t lines_before = chat_lines(client->server()).size();
    burst({{XK_d, false}, {XK_Return, false}});
    EXPECT_TRUE(client->frames_until([&] { return chat_lines(client->server()).size() > lines_before; }))
        << "the Enter within the burst sent nothing";
    const std::vector<std::string> lines = chat_lines(client->server());
    ASSERT_EQ(lines.size(), lines_before + 1);
    EXPECT_EQ(lines.back(), "Gacd");
    EXPECT_EQ(std::string(chat_input()), "");
}

TEST_F(gl_play_keyboard, a_click_on_a_monster_quicker_than_a_frame_targets_it)
{
    ASSERT_TRUE(in_world()) << "the hero did not enter the world";
    rat_ahead();
    player& hero = *state().hero.user;
    hero.set_target(nullptr);
    then_frames();
    const std::shared_ptr<monster> rat = state().casting.monsters_by_server_id.at(rat_id);
    const glm::vec2 size(float(state().window->width), float(state().window->height));
    glm::vec2 at;
    ASSERT_TRUE(state().camera->world_to_screen(rat->position() + glm::vec3(0, 0.3f, 0), size, at));

    // Pressed and let go on the rat before the next frame polls the mouse.
    quick_click(ImVec2(at.x, at.y));
    x->sync();
    EXPECT_TRUE(settles([&] { return hero.target() != nullptr; })) << "the click was lost between two frames";
    EXPECT_EQ(hero.target(), rat);
    rat_gone();
}

} // namespace
