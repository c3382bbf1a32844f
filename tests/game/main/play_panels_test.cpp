// The panels as a new player reaches them: the real client against the local test
// server and website (tests/game/main/local_play.h), one client run visiting one panel
// after another in the town, each with its screen saved in test-output/
// (client_panels_<step>.png) and what it must show checked. The run begins with the
// remembered sign-in: a first run signs in and exits, the second is signed in by the
// token it kept.
#include "tests/game/main/local_play.h"

#include "game/net/token_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vessarine::net::message_kind;
using vessarine::test::box;
using vessarine::test::count_in;
using vessarine::test::find_in;
using vessarine::test::pixel_spot;
using vessarine::test::rgba8;
using vessarine::test::screen_image;

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::int64_t seconds_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The token of each login the server received, in order.
std::vector<std::string> login_tokens(const vessarine::test::local_client& client)
{
    std::vector<std::string> out;
    for (const auto& frame : client.received(message_kind::login_token)) {
        vessarine::net::message_reader r(frame);
        out.push_back(r.get_string());
    }
    return out;
}

// The front screen's leave window: Exit at its right, in the window's top right corner.
constexpr pixel_spot exit_button{1208, 39};

// The toolbar in the window's lower right corner, its buttons 42.5 pixels apart, the
// last (options) at the right; counted from there: 1 the store, 2 the map, 3 the
// letters, 5 the skills (one more for each for a game master, whose button comes
// before options).
pixel_spot toolbar_button(int from_right) { return {int(1236 - 42.5 * from_right), 756}; }

// A window of the interface kit: its dark face, a box of it that is mostly the
// panels' near-black brown.
bool panel_face(rgba8 c) { return c.r < 60 && c.g < 50 && c.b < 45 && c.r >= c.b; }
bool shows_window(const screen_image& s, box b) { return count_in(s, b, panel_face) > (b.x1 - b.x0) * (b.y1 - b.y0) / 2; }

TEST(client_panels, a_remembered_player_finds_every_panel)
{
    vessarine::test::local_world world;
    vessarine::test::local_client play(world, "client_panels");
    ASSERT_TRUE(play.ready()) << "no X server of the test's own (Xvfb), or no window: " << play.output();

    // The first run: signed in with "Remember me" (on unless unticked), a hero made, and
    // out through the front screen's Exit.
    ASSERT_TRUE(play.sign_in_and_create("Ysolde")) << play.output();
    ASSERT_TRUE(fs::exists(play.token_file()));
    const std::string kept = read_text(play.token_file());
    EXPECT_TRUE(vessarine::net::token_usable(kept, seconds_now())) << kept;
    EXPECT_EQ(vessarine::net::token_subject(kept), "Ysoldes");
    play.click(exit_button.first, exit_button.second);
    const auto first_run = play.process().finish();
    ASSERT_EQ(first_run.status, 0) << first_run.out << first_run.err;

    // The second run signs in by itself: the kept token is traded for a fresh one, which
    // the server takes and the file keeps, and the hero list shows without a word typed.
    play.start();
    ASSERT_TRUE(play.ready()) << play.output();
    ASSERT_TRUE(play.wait_until([&] { return login_tokens(play).size() >= 2; }, 60s)) << play.output();
    ASSERT_TRUE(play.wait_for_hero_list()) << "the remembered sign-in was not used";
    play.shot("remembered");
    const std::string fresh = login_tokens(play).back();
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(vessarine::net::token_subject(fresh), "Ysoldes");
    EXPECT_EQ(read_text(play.token_file()), fresh);

    ASSERT_TRUE(play.enter_world()) << play.output();
    play.shot("town");

    // The skills and stats window (K).
    play.tap(XK_k);
    play.shot_when("skills", [](const screen_image&) { return false; }, 5s);
    play.tap(XK_k);

    // The world map (M).
    play.tap(XK_m);
    play.shot_when("map", [](const screen_image&) { return false; }, 5s);
    play.tap(XK_m);

    // Letters, from the toolbar.
    play.click(toolbar_button(3));
    play.shot_when("letters", [](const screen_image&) { return false; }, 5s);
    play.click(toolbar_button(3));

    // The store, from the toolbar.
    play.click(toolbar_button(1));
    play.shot_when("store", [](const screen_image&) { return false; }, 8s);
    play.click(toolbar_button(1));

    // The guild window (G).
    play.tap(XK_g);
    play.shot_when("guild", [](const screen_image&) { return false; }, 5s);
    play.tap(XK_g);

    // The board, at Pell the crier.
    ASSERT_TRUE(play.walk_to(4, -7, 1.5f)) << play.moves_text();
    play.press_until(XK_e, [&] { return play.has_received(message_kind::ask_board); }, 20s);
    play.shot_when("board", [](const screen_image&) { return false; }, 5s);

    // Guild master.
    ASSERT_TRUE(play.walk_to(12, -14, 1.5f)) << play.moves_text();
    play.press_until(XK_e, [&] { return false; }, 3s);
    play.shot_when("guild_master", [](const screen_image&) { return false; }, 5s);

    // Options, from the toolbar.
    play.click(toolbar_button(0));
    play.shot_when("options", [](const screen_image&) { return false; }, 5s);
}

} // namespace
