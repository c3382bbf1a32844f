// The keyboard as the player uses it on the started client (tests/support/
// started_client.h), on an X server of the suite's own, at frames far slower than the
// keys: the keys go where the player sent them (Tab after a window was closed is the
// game's, and so is the bar key after it), and keys typed in a burst between two
// frames all reach the chat's field, in order, the Enter among them sending the line.
#include "tests/game/main/flat_level.h"
#include "tests/support/gl_context.h"
#include "tests/support/server_messages.h"
#include "tests/support/started_client.h"

#include "engine/platform/imgui_layer.h"
#include "game/level/level.h"
#include "game/level/level_writer.h"
#include "game/net/message_reader.h"
#include "game/world/monster.h"
#include "game/world/player.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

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
    level l = test::flat_level(level_name, "The Key Field");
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
        screen = new vessarine::test::private_x_server;
        started_client::options how;
        how.level = level_name;
        how.files = {
            {std::string("levels/") + level_name + ".json", test_level()},
            {"assets/release_notes.json", "[]"}, // no "What's new" window over the world
        };
        client = new started_client(how);
        if (!client->ok())
            return;
        entered = client->enter_world();
        if (!entered)
            return;
        // The other players far off: Tab finds nobody ahead but the rat.
        for (const std::uint32_t id : {zorl::test::other_player, zorl::test::second_player})
            client->server().send(zorl::test::player_moved_body(id, 200, 200, 0));
        x = new vessarine::test::x_display;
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
        delete x;
        x = nullptr;
        delete client;
        client = nullptr;
        delete screen;
        screen = nullptr;
    }
    void SetUp() override
    {
        if (!client->ok()) {
            if (!zorl::test::gl_skip_allowed())
                FAIL() << "no client (ZORL_ALLOW_NO_GL=1 skips instead): " << client->why();
            GTEST_SKIP() << client->why();
        }
        ASSERT_TRUE(entered) << "the hero did not enter the world";
        ASSERT_NE(window, 0u) << "the client's window is not on the screen";
        ASSERT_TRUE(x->has_focus(window));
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
    static void burst(const std::vector<std::pair<KeySym, bool>>& taps)
    {
        for (const auto& [key, shift] : taps) {
            x->key(window, key, true, shift);
            x->key(window, key, false, shift);
        }
        x->sync();
    }
    static const char* chat_input() { return state().interface.chat.input; }
    static ImGuiWindow* shown_window(const char* name)
    {
        ImGuiWindow* found = ImGui::FindWindowByName(name);
        return found && found->WasActive ? found : nullptr;
    }

    static inline vessarine::test::private_x_server* screen = nullptr;
    static inline started_client* client = nullptr;
    static inline vessarine::test::x_display* x = nullptr;
    static inline unsigned long window = 0;
    static inline bool entered = false;
};

TEST_F(gl_play_keyboard, after_a_window_is_closed_tab_and_the_bar_keys_stay_the_games)
{
    // The player has used the chat window (a click on its title): it is next in line
    // for the focus.
    ImGuiWindow* chat = shown_window("###chat");
    ASSERT_NE(chat, nullptr);
    click(ImVec2(chat->Pos.x + chat->Size.x * 0.5f, chat->Pos.y + ImGui::GetFrameHeight() * 0.5f));

    state().interface.windows.game_master.open();
    ASSERT_TRUE(client->frames_until([] { return shown_window("###game master") != nullptr; }));
    then_frames();
    const ImGuiWindow* gm = shown_window("###game master");
    ASSERT_NE(gm, nullptr);
    // ImGui's close button sits at the title bar's right end.
    const ImGuiStyle& style = ImGui::GetStyle();
    click(ImVec2(gm->Pos.x + gm->Size.x - style.FramePadding.x - ImGui::GetFontSize() * 0.5f,
                 gm->Pos.y + ImGui::GetFrameHeight() * 0.5f));
    ASSERT_TRUE(client->frames_until([] { return !state().interface.windows.game_master.is_open(); }))
        << "its X closed it";
    then_frames();

    // A rat ahead, a spell in the bar's first slot.
    client->server().send(zorl::test::monster_spawned_body(rat_id, "plagueratling", 0, -6, "", 100, 100));
    ASSERT_TRUE(client->frames_until([] { return state().casting.monsters_by_server_id.contains(rat_id); }));
    player& hero = *state().hero.user;
    spell s;
    s.id = "test_bolt";
    s.power = 20;
    hero.caster().update({}, false, 5); // any cooldown of earlier casts over
    hero.caster().set_slot(0, s);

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

    hero.set_target(nullptr);
    client->server().send(zorl::test::monster_died_body(rat_id, 0));
    then_frames();
}

TEST_F(gl_play_keyboard, a_burst_of_keys_within_one_frame_reaches_the_chat_in_order)
{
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

} // namespace
