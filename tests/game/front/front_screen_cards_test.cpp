// The front screen's cards drawn through the interface harness (no GL), read back as
// the player would read them: over the real game-server client against the loopback
// test game server, a connection that dies at any stage of signing in ends on the
// credentials card with its reason and a "Try again" that works, a silent server
// shows its progress and can be left, a refused "enter world" shows on the hero
// list; with a stand-in client, the new-hero card shows only the refusals since it
// opened and says why "Create" waits, and a sign-in after "Try again" decides on its
// own hero list; when the browser cannot be opened, the card gives only the address to
// open by hand.
#include "game/front/front_screen.h"

#include "game/net/client.h"
#include "game/net/message_writer.h"
#include "tests/game/front/front_test_link.h"
#include "tests/game/front/store_test_support.h"
#include "tests/game/net/scoped_env.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace vessarine;
using wire = zorl::test::bytes;
using zorl::test::shows;
using zorl::test::test_game_server;
using state = net::connection_state;

const ImVec2 card_screen(1280, 800);

wire refused_body(const std::string& text)
{
    net::message_writer w(net::message_kind::refused);
    w.put_u8(2);
    w.put_string(text);
    return w.bytes();
}

// Reads the client's frames until one of this kind; false when the client left first.
bool read_until(test_game_server::peer& peer, net::message_kind kind)
{
    while (auto frame = peer.read_frame()) {
        if (!frame->empty() && (*frame)[0] == std::uint8_t(kind))
            return true;
    }
    return false;
}

// The game's frame as the per-frame update and interface run it: what arrived is
// decoded, then the front screen is drawn unless the hero is in the world.
class front_cards : public ::testing::Test {
protected:
    front_cards() : config("XDG_CONFIG_HOME", home.path().string()) {}

    void use(front_link* link) { screen = std::make_unique<front_screen>(link, ""); }
    void use_game_client()
    {
        screen = std::make_unique<front_screen>(game, "");
        screen->stored_token_tried = true;
    }
    std::function<void()> game_frame()
    {
        return [this] {
            game.apply_received();
            if (!screen->playing())
                screen->draw(card_screen);
        };
    }
    // Frames until done holds, at most 10 s; the last frame's text stays readable.
    bool frames_until(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < limit) {
            ui.step(game_frame());
            if (done())
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    bool showing(const std::string& text) { return shows(ui.drawn_text(), text); }
    // Clicks the button that reads so.
    void press(const std::string& label)
    {
        ImVec2 at;
        ASSERT_TRUE(ui.text_centre(zorl::test::squeezed(label), at)) << label << " in " << ui.drawn_text();
        ui.click(at, game_frame());
    }

    zorl::test::temp_dir home;
    test::scoped_env config;
    net::client game;
    zorl::test::imgui_frame ui{card_screen};
    std::unique_ptr<front_screen> screen;
};

TEST_F(front_cards, a_connection_that_dies_at_any_stage_ends_on_the_card_with_try_again)
{
    // Each stage of signing in, ended by the server in each way right after the
    // stage's messages; every cut of the bursts is the connection tests' matter.
    const auto sign_in = zorl::test::sign_in_messages();
    const wire welcome = zorl::test::frames_of({sign_in[0].body});
    const wire logged_in = zorl::test::frames_of({sign_in[1].body, sign_in[2].body});
    const wire entered = zorl::test::frames_of({zorl::test::entered_world_message().body});
    const struct {
        const char* name;
        wire ending;
        const char* reason;
    } endings[] = {
        {"close", {}, "the server hung up"},
        {"close after a frame", zorl::test::frame_of(wire{102, 1, 2, 3}), "the server hung up"},
        {"zero length", {0, 0, 0, 0}, "the server sent nonsense"},
        {"oversize length", {1, 0, 1, 0}, "the server sent nonsense"},
        {"garbage", {'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4', '0', '0'}, "the server sent nonsense"},
    };
    for (const char* stage : {"welcome", "logged in", "entered world"}) {
        const std::string reached_stage = stage;
        for (const auto& ending : endings) {
            SCOPED_TRACE(reached_stage + ", " + ending.name);
            std::atomic<int> connection{0};
            test_game_server server([&](test_game_server::peer& peer) {
                peer.read_hello();
                if (++connection > 1) {
                    // "Try again" reaches a server that works.
                    peer.send_bytes(welcome);
                    peer.wait_for_close();
                    return;
                }
                wire last = welcome;
                if (reached_stage != "welcome") {
                    peer.send_bytes(welcome);
                    if (!read_until(peer, net::message_kind::login_token))
                        return;
                    last = logged_in;
                }
                if (reached_stage == "entered world") {
                    peer.send_bytes(logged_in);
                    if (!read_until(peer, net::message_kind::enter_world))
                        return;
                    last = entered;
                }
                last.insert(last.end(), ending.ending.begin(), ending.ending.end());
                peer.send_bytes(last);
                peer.close();
            });
            use_game_client();
            screen->set_server("127.0.0.1", server.port());
            game.connect("127.0.0.1", server.port());
            if (reached_stage != "welcome") {
                ASSERT_TRUE(frames_until([&] { return screen->reached(); }));
                screen->sign_in_with_token("token.of.ardo");
            }
            if (reached_stage == "entered world") {
                ASSERT_TRUE(frames_until([&] { return showing("Your Heroes") && showing("Ardo"); }));
                screen->press_enter_world();
            }
            ASSERT_TRUE(frames_until([&] { return showing("Try again"); })) << ui.drawn_text();
            EXPECT_EQ(game.state(), state::failed);
            EXPECT_TRUE(showing(ending.reason)) << ui.drawn_text();
            EXPECT_TRUE(showing("Sign in with your browser"));
            EXPECT_FALSE(showing("Your Heroes"));

            press("Try again");
            ASSERT_TRUE(frames_until([&] { return screen->reached() && showing("Sign in"); })) << ui.drawn_text();
            EXPECT_EQ(connection, 2);
            EXPECT_FALSE(showing("Try again"));
            EXPECT_FALSE(showing("Signing in...")) << "a token sent on the lost connection holds nothing back";
            EXPECT_FALSE(showing("Cancel"));
            EXPECT_FALSE(showing(ending.reason));
            game.stop();
        }
    }
}

TEST_F(front_cards, a_silent_server_shows_its_progress_and_can_be_left)
{
    // The first server accepts and never says a word; the second greets and then
    // never answers the token.
    std::atomic<int> connection{0};
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        if (++connection > 1)
            peer.send_frame(zorl::test::sign_in_messages()[0].body);
        peer.wait_for_close();
    });
    use_game_client();
    screen->set_server("127.0.0.1", server.port());
    game.connect("127.0.0.1", server.port());
    ASSERT_TRUE(frames_until([&] { return game.state() == state::connected; }));
    ui.step(game_frame());
    EXPECT_TRUE(showing("Reaching the world...")) << ui.drawn_text();
    EXPECT_FALSE(screen->reached());
    press("Cancel");
    ASSERT_TRUE(frames_until([&] { return showing("Try again"); }));
    EXPECT_EQ(game.state(), state::offline);
    EXPECT_TRUE(showing("Cannot reach the world."));

    press("Try again");
    ASSERT_TRUE(frames_until([&] { return screen->reached(); }));
    screen->sign_in_with_token("token.of.ardo");
    ui.step(game_frame());
    EXPECT_TRUE(showing("Signing in...")) << ui.drawn_text();
    press("Cancel");
    ASSERT_TRUE(frames_until([&] { return showing("Try again"); }));
    EXPECT_FALSE(screen->token_sent);
    EXPECT_EQ(connection, 2);
}

TEST_F(front_cards, a_refusal_while_signed_in_shows_on_the_hero_list)
{
    const auto sign_in = zorl::test::sign_in_messages();
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        peer.send_bytes(zorl::test::frames_of({sign_in[0].body}));
        if (!read_until(peer, net::message_kind::login_token))
            return;
        peer.send_bytes(zorl::test::frames_of({sign_in[1].body, sign_in[2].body}));
        if (!read_until(peer, net::message_kind::enter_world))
            return;
        peer.send_frame(refused_body("Brisk may not enter the war camp."));
        peer.wait_for_close();
    });
    use_game_client();
    game.connect("127.0.0.1", server.port());
    ASSERT_TRUE(frames_until([&] { return screen->reached(); }));
    screen->sign_in_with_token("token.of.ardo");
    ASSERT_TRUE(frames_until([&] { return showing("Your Heroes"); }));
    press("Enter the World");
    ASSERT_TRUE(frames_until([&] { return showing("Brisk may not enter the war camp."); })) << ui.drawn_text();
    ImVec2 text_min, text_max, list_min, list_max;
    ASSERT_TRUE(ui.text_rect(zorl::test::squeezed("Brisk may not enter"), text_min, text_max));
    ASSERT_TRUE(ui.window_rect("##heroes", list_min, list_max));
    EXPECT_GE(text_min.x, list_min.x);
    EXPECT_LE(text_max.y, list_max.y);

    // It belongs to the list: the new-hero card opens without it, and the list has
    // forgotten it when the card closes.
    press("Create a new hero");
    ui.step(game_frame());
    EXPECT_TRUE(showing("A New Hero"));
    EXPECT_FALSE(showing("Brisk may not enter the war camp."));
    press("Back");
    ui.step(game_frame());
    EXPECT_FALSE(showing("Brisk may not enter the war camp."));
}

TEST_F(front_cards, a_refusal_in_the_burst_that_signs_in_shows_on_the_hero_list)
{
    // "logged in", the hero list and a refusal in one reading: the hero list opens in
    // the frame that decodes them, and the refusal came after the sign-in card's last
    // frame, so it is the list's to show.
    const auto sign_in = zorl::test::sign_in_messages();
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        peer.send_bytes(zorl::test::frames_of({sign_in[0].body}));
        if (!read_until(peer, net::message_kind::login_token))
            return;
        peer.send_bytes(
            zorl::test::frames_of({sign_in[1].body, sign_in[2].body, refused_body("The war camp is shut today.")}));
        peer.wait_for_close();
    });
    use_game_client();
    game.connect("127.0.0.1", server.port());
    ASSERT_TRUE(frames_until([&] { return screen->reached(); }));
    screen->sign_in_with_token("token.of.ardo");
    ASSERT_TRUE(frames_until([&] { return showing("Your Heroes") && showing("Ardo"); }));
    EXPECT_EQ(game.error_count(), 1u);
    EXPECT_TRUE(showing("The war camp is shut today.")) << ui.drawn_text();
    ImVec2 text_min, text_max, list_min, list_max;
    ASSERT_TRUE(ui.text_rect(zorl::test::squeezed("The war camp"), text_min, text_max));
    ASSERT_TRUE(ui.window_rect("##heroes", list_min, list_max));
    EXPECT_GE(text_min.x, list_min.x);
    EXPECT_LE(text_max.y, list_max.y);
}

TEST_F(front_cards, on_a_slow_link_the_hero_list_is_waited_for_also_after_try_again)
{
    // "logged in" comes alone and the list only when the test lets it. The first
    // connection is lost before its list; "Try again" signs in on a second one.
    const auto sign_in = zorl::test::sign_in_messages();
    std::atomic<int> connection{0};
    std::atomic<bool> go_on{false};
    const auto wait_for_go = [&] {
        while (!go_on)
            std::this_thread::sleep_for(2ms);
        go_on = false;
    };
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        const int number = ++connection;
        peer.send_bytes(zorl::test::frames_of({sign_in[0].body}));
        if (!read_until(peer, net::message_kind::login_token))
            return;
        peer.send_bytes(zorl::test::frames_of({sign_in[1].body}));
        wait_for_go();
        if (number == 1) {
            peer.close();
            return;
        }
        peer.send_bytes(zorl::test::frames_of({sign_in[2].body}));
        peer.wait_for_close();
    });
    use_game_client();
    screen->set_server("127.0.0.1", server.port());
    game.connect("127.0.0.1", server.port());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(frames_until([&] { return screen->reached(); }));
        screen->sign_in_with_token("token.of.ardo");
        ASSERT_TRUE(frames_until([&] { return showing("Your Heroes"); })) << ui.drawn_text();
        ui.step(game_frame(), 3);
        EXPECT_FALSE(game.characters_received());
        EXPECT_FALSE(showing("A New Hero")) << "an empty list not yet received opened the new-hero card";
        EXPECT_FALSE(screen->new_hero_open);
        EXPECT_FALSE(showing("Nobody yet."));
        go_on = true;
        if (attempt == 1) {
            ASSERT_TRUE(frames_until([&] { return showing("Try again"); })) << ui.drawn_text();
            press("Try again");
        }
    }
    ASSERT_TRUE(frames_until([&] { return showing("Ardo"); })) << ui.drawn_text();
    ui.step(game_frame(), 2);
    EXPECT_FALSE(showing("A New Hero"));
    EXPECT_TRUE(showing("Enter the World"));
}

TEST_F(front_cards, a_sign_in_after_try_again_decides_on_its_own_hero_list)
{
    // The account has no heroes: the new-hero card opens, and "Create" waits for its
    // answer. The connection goes before the answer comes.
    front_test::fake_link link;
    use(&link);
    link.st = state::logged_in;
    const auto draw = [&] { screen->draw(card_screen); };
    ui.step(draw, 2);
    ASSERT_TRUE(showing("A New Hero"));
    ui.step(draw); // the name field takes the keyboard
    ui.type("Borin");
    ui.step(draw);
    ASSERT_STREQ(screen->new_hero_name, "Borin");
    screen->press_create();
    ASSERT_TRUE(screen->awaiting_new_hero);
    link.st = state::failed;
    ui.step(draw, 2);
    press("Try again");

    // Signed in again, the list still empty: "Create" is the player's again.
    link.st = state::logged_in;
    ui.step(draw, 2);
    EXPECT_TRUE(showing("A New Hero"));
    EXPECT_FALSE(screen->awaiting_new_hero) << "the answer the old connection never brought";
    ui.type("Brisk");
    ui.step(draw);
    EXPECT_TRUE(screen->can_create());

    // Lost again; the next sign-in brings a hero made elsewhere meanwhile: its list
    // shows, not the card the empty list opened.
    link.st = state::failed;
    ui.step(draw, 2);
    press("Try again");
    link.st = state::logged_in;
    link.add_hero(1, "Ayla", "humans", "priest", 3);
    ui.step(draw, 2);
    EXPECT_FALSE(showing("A New Hero")) << ui.drawn_text();
    EXPECT_TRUE(showing("Enter the World"));
}

TEST_F(front_cards, the_new_hero_card_shows_refusals_since_it_opened_and_why_create_waits)
{
    front_test::fake_link link;
    use(&link);
    link.st = state::logged_in;
    link.add_hero(1, "Ayla", "humans", "priest", 3);
    link.refuse("That name is taken.");
    const auto draw = [&] { screen->draw(card_screen); };
    ui.step(draw, 2);
    EXPECT_FALSE(showing("That name is taken.")); // it came before the hero list showed

    press("Create a new hero");
    ui.step(draw); // the name field takes the keyboard
    ui.type("Bo");
    ui.step(draw, 2);
    EXPECT_FALSE(showing("That name is taken."));
    EXPECT_TRUE(showing("At least 3 letters and numbers, up to 12.")) << ui.drawn_text();

    ui.type("rin");
    ui.step(draw);
    EXPECT_STREQ(screen->new_hero_name, "Borin");
    EXPECT_FALSE(showing("At least 3 letters"));
    screen->press_create();
    link.refuse("That name is taken.");
    ui.step(draw);
    EXPECT_TRUE(showing("That name is taken."));
    EXPECT_FALSE(screen->awaiting_new_hero);
    // The refusal answered "Borin": another name is not taken, as far as anyone knows.
    ui.type("a");
    ui.step(draw, 2);
    EXPECT_STREQ(screen->new_hero_name, "Borina");
    EXPECT_FALSE(showing("That name is taken.")) << ui.drawn_text();
    ui.press(ImGuiKey_Backspace, draw);
    ui.step(draw);
    EXPECT_STREQ(screen->new_hero_name, "Borin");
    EXPECT_TRUE(showing("That name is taken."));

    // A later creation succeeds: the card closes, and the next card opens clean.
    screen->press_create();
    link.add_hero(2, "Borin", "humans", "magician", 1);
    ui.step(draw, 2);
    EXPECT_FALSE(screen->new_hero_open);
    press("Create a new hero");
    ui.step(draw);
    EXPECT_TRUE(showing("A New Hero"));
    EXPECT_FALSE(showing("That name is taken.")) << ui.drawn_text();
}

TEST_F(front_cards, a_browser_that_cannot_be_opened_leaves_only_the_address_to_open_by_hand)
{
    front_test::fake_link link;
    use(&link);
    screen->site_url = "http://127.0.0.1:9";
    link.st = state::connected;
    // xdg-open finds no browser (it says so on the terminal and ends with 3).
    store_test::fake_browser browser("echo 'xdg-open: no method available' >&2\nexit 3\n");
    const auto draw = [&] { screen->draw(card_screen); };
    ui.step(draw, 2);
    press("Sign in with your browser");
    ASSERT_EQ(screen->browser.state(), net::browser_sign_in::waiting);
    const std::string by_hand = "open this in a browser: " + screen->browser.opened_url();
    ASSERT_TRUE(store_test::eventually([&] {
        ui.step(draw);
        return showing(by_hand);
    })) << ui.drawn_text();
    EXPECT_FALSE(showing("Finish signing in in your browser.")) << "there is no browser to finish in";
    press("Cancel");
    EXPECT_EQ(screen->browser.state(), net::browser_sign_in::idle);
}

} // namespace
