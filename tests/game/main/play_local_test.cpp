// The whole game played as a player meets it: the real client against the local test
// server (the loopback game server's scripted world) and the test website, on an X
// server of the test's own, driven with X events. Each step saves the screen in
// test-output/ (client_play_<step>.png) and checks what the server received.
#include "tests/game/main/client_process.h"
#include "tests/game/main/x_screen.h"
#include "tests/game/main/x_window.h"
#include "tests/support/scripted_world.h"
#include "tests/support/test_site.h"

#include "game/net/message_kind.h"
#include "game/net/message_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vessarine::net::message_kind;
using vessarine::test::client_process;
using vessarine::test::screen_image;

const std::string running_line = "vessarine-vevoze: drawing props to,";

// How many pixels of the box from (x0, y0) to (x1, y1), the ends left out, pass the test.
int count_in(const screen_image& image, int x0, int y0, int x1, int y1,
             const std::function<bool(zorl::test::rgba8)>& test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            n += test(image.at(x, y)) ? 1 : 0;
    }
    return n;
}

bool bright(zorl::test::rgba8 c) { return c.r + c.g + c.b > 3 * 170; }

// The client started against a scripted world and a site that signs players in.
class local_play {
public:
    local_play()
    {
        accounts_ = site_.sign_in_accounts();
        zorl::test::world_options options;
        options.accounts_file = accounts_;
        server_.emplace(zorl::test::world_session(log_, options));
        program_ = vessarine::test::stage_client(dir_ / "client");
        dir_.write("config/vessarine/settings.json",
                   R"({"server_host": "127.0.0.1", "server_port": )" + std::to_string(server_->port()) +
                       R"(, "site_url": ")" + site_.url() +
                       // A player who has read the release notes and picks loot up on walking by.
                       R"(", "notes_seen": "0.3.0", "auto_loot": true})");
        client_.emplace(program_, dir_.path(), dir_ / "config");
    }

    bool ready() { return screen_.ready() && x_.open(); }

    // Waits, taking in the client's output, until the condition holds; false after the limit.
    bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit = 90s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            if (!client_->running())
                return condition();
            client_->wait_for_output("\x01", 1s); // collects output for a second
        }
        return condition();
    }

    bool find_window()
    {
        return wait_until([&] {
            window_ = x_.find("Vessarine Vevoze");
            return window_.has_value();
        });
    }

    // Until the window has the focus (it may be mapped only after it is found).
    bool take_focus()
    {
        return wait_until([&] {
            x_.focus(window_->id);
            return x_.has_focus(window_->id);
        });
    }

    // The frames of one kind the server received.
    std::vector<zorl::test::bytes> received(message_kind kind) const
    {
        std::vector<zorl::test::bytes> out;
        for (auto& frame : log_->requests()) {
            if (!frame.empty() && message_kind(frame[0]) == kind)
                out.push_back(frame);
        }
        return out;
    }
    bool has_received(message_kind kind) const { return !received(kind).empty(); }

    // Where the hero was, on the ground, in the last move the server heard.
    struct spot {
        float x = 0, z = 0;
    };
    std::optional<spot> last_move() const
    {
        const auto moves = received(message_kind::move);
        if (moves.empty())
            return std::nullopt;
        vessarine::net::message_reader r(moves.back());
        float x = 0, y = 0, z = 0;
        r.get_vec3(x, y, z);
        return r.ok() ? std::optional<spot>(spot{x, z}) : std::nullopt;
    }

    // The places the hero was reported at, for a failure's message.
    std::string moves_text() const
    {
        std::string text;
        for (const auto& frame : received(message_kind::move)) {
            vessarine::net::message_reader r(frame);
            float x = 0, y = 0, z = 0;
            r.get_vec3(x, y, z);
            text +=
                "(" + std::to_string(x) + ", " + std::to_string(z) + ") facing " + std::to_string(r.get_f32()) + "\n";
        }
        return text;
    }

    // Holds the key down until the hero's reported place passes the test; the key is
    // let go as soon as it does, so the hero stops close by.
    bool walk_until(KeySym key, const std::function<bool(spot)>& there, std::chrono::seconds limit = 60s)
    {
        x_.key(window_->id, key, true);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool arrived = false;
        while (!arrived && client_->running() && std::chrono::steady_clock::now() < deadline) {
            const auto at = last_move();
            arrived = at && there(*at);
            if (!arrived)
                client_->wait_for_output("\x01", 100ms);
        }
        x_.key(window_->id, key, false);
        pause_frames();
        return arrived;
    }

    std::optional<screen_image> shot(const std::string& step)
    {
        std::optional<screen_image> image = vessarine::test::grab_screen();
        if (image)
            zorl::test::save_png("client_play_" + step, image->width, image->height, image->pixels);
        return image;
    }

    void click(int x, int y)
    {
        x_.move_to(window_->id, x, y);
        pause_frames();
        x_.button(window_->id, x, y, true);
        pause_frames();
        x_.button(window_->id, x, y, false);
        pause_frames();
    }

    void tap(KeySym key, bool shift = false)
    {
        x_.key(window_->id, key, true, shift);
        pause_frames();
        x_.key(window_->id, key, false, shift);
        pause_frames();
    }

    void type(const std::string& text)
    {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            tap(KeySym(upper ? c - 'A' + 'a' : c), upper);
        }
    }

    void hold(KeySym key, bool down)
    {
        x_.key(window_->id, key, down);
        pause_frames();
    }

    // Until the screen's pixel at (x, y) passes the test.
    bool wait_for_pixel(int x, int y, const std::function<bool(zorl::test::rgba8)>& test,
                        std::chrono::seconds limit = 90s)
    {
        return wait_until(
            [&] {
                const auto s = vessarine::test::grab_screen();
                return s && test(s->at(x, y));
            },
            limit);
    }

    // Signs in as a new account and makes a magician of the humans of that name; true
    // once the hero list offers to enter the world.
    bool sign_in_and_create(const std::string& hero)
    {
        const auto bronze = [](zorl::test::rgba8 c) { return c.r > 100 && c.r > c.g + 20 && c.g > c.b + 20; };
        const auto black = [](zorl::test::rgba8 c) { return c.r > 8 || c.g > 8 || c.b > 8; };
        if (!wait_for_pixel(640, 400, black))
            return false;
        click(640, 427);
        type(hero + "s");
        click(640, 481);
        type("secret1");
        tap(XK_Return);
        if (!wait_for_pixel(960, 522, bronze))
            return false;
        click(1062, 237);
        type(hero);
        click(1062, 522);
        return wait_for_pixel(600, 644, bronze);
    }

    // The HUD's health bar, red at the top left of the window.
    static bool health_bar(zorl::test::rgba8 c) { return c.r > 140 && c.g < 60 && c.b < 60; }
    static constexpr int bar_x = 224, bar_y = 59;

    // Until the world is drawn with the HUD over it.
    bool wait_for_town() { return wait_for_pixel(bar_x, bar_y, health_bar); }

    client_process& client() { return *client_; }
    zorl::test::session_log& log() { return *log_; }
    void stop_server() { server_.reset(); }

private:
    // Lets the client run a few frames, so that ImGui sees one change at a time.
    void pause_frames() { client_->wait_for_output("\x01", 1s); }

    vessarine::test::private_x_server screen_;
    vessarine::test::x_display x_;
    zorl::test::temp_dir dir_;
    zorl::test::test_site site_;
    fs::path accounts_;
    std::shared_ptr<zorl::test::session_log> log_ = std::make_shared<zorl::test::session_log>();
    std::optional<zorl::test::test_game_server> server_;
    fs::path program_;
    std::optional<client_process> client_;
    std::optional<vessarine::test::x_window_found> window_;
};

TEST(client_play, signs_in_creates_a_hero_and_plays)
{
    local_play play;
    ASSERT_TRUE(play.ready()) << "no X server of the test's own (Xvfb)";
    ASSERT_TRUE(play.find_window()) << play.client().out() << play.client().err();
    ASSERT_TRUE(play.take_focus());
    ASSERT_TRUE(play.wait_until([&] { return play.log().hello().has_value(); })) << play.client().out();
    ASSERT_TRUE(play.wait_until([&] { return play.client().out().find(running_line) != std::string::npos; }));
    ASSERT_TRUE(play.wait_until([&] {
        const auto s = vessarine::test::grab_screen();
        return s && !zorl::test::near(s->at(640, 400), {0, 0, 0, 255}, 8);
    }));
    play.shot("front");

    // Sign in with a name and password: the site makes the account, the game server
    // takes the site's token.
    play.click(640, 427);
    play.type("Ann");
    play.click(640, 481);
    play.type("secret1");
    play.shot("credentials");
    play.tap(XK_Return);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::login_token); }, 20s))
        << play.client().out() << play.client().err();
    // No hero yet: the new hero's card, its Create button in the game's bronze.
    const auto bronze = [](zorl::test::rgba8 c) { return c.r > 100 && c.r > c.g + 20 && c.g > c.b + 20; };
    ASSERT_TRUE(play.wait_for_pixel(960, 522, bronze)) << play.client().out();
    play.shot("new_hero");

    // A hero named Tamsin, a magician of the humans (the card's first choices).
    play.click(1062, 237);
    play.type("Tamsin");
    play.click(1062, 522);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::create_character); }, 30s));
    const auto created = play.received(message_kind::create_character).front();
    vessarine::net::message_reader asked(created);
    EXPECT_EQ(asked.get_string(), "Tamsin");
    EXPECT_EQ(asked.get_string(), "humans");
    EXPECT_EQ(asked.get_string(), "magician");
    ASSERT_TRUE(play.wait_for_pixel(600, 644, bronze)) << "no Enter the World button";
    play.shot("hero_list");

    // Into the town.
    play.click(640, 644);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::enter_world); }, 30s));
    ASSERT_TRUE(play.wait_for_town()) << "no hero's health bar in the HUD";
    const auto town = play.shot("town");
    ASSERT_TRUE(town);

    // A few steps forward: the server hears where the hero went.
    play.hold(XK_w, true);
    const bool walked = play.wait_until([&] { return play.has_received(message_kind::move); }, 30s);
    play.hold(XK_w, false);
    ASSERT_TRUE(walked);
    play.shot("walked");

    // Left, to the middle of the street, then back through the gate's portal, to the field.
    ASSERT_TRUE(play.walk_until(XK_a, [](local_play::spot at) { return at.x <= 0.5f; })) << play.moves_text();
    ASSERT_TRUE(play.walk_until(XK_s, [](local_play::spot at) { return at.z >= 32.2f; })) << "never reached the portal";
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::travel); }, 30s))
        << play.moves_text() << play.client().out();
    const auto travel = play.received(message_kind::travel).front();
    EXPECT_EQ(vessarine::net::message_reader(travel).get_string(), "wildmark");
    ASSERT_TRUE(play.wait_for_town()) << "no HUD in the field";
    play.shot("field");

    // The ratlings stand behind the camera's back, the nearer in the lower middle of
    // the screen under its red health bar: a click on it makes it the target, and the
    // bar's first skill strikes it until it has taken the two blows that kill it.
    const auto field = play.shot("field_ratling");
    ASSERT_TRUE(field);
    EXPECT_TRUE(local_play::health_bar(field->at(335, local_play::bar_y))) << "the hero is not whole";
    std::optional<std::pair<int, int>> ratling_bar;
    for (int y = 420; y < 640 && !ratling_bar; ++y) {
        for (int x = 540; x < 740 && !ratling_bar; ++x) {
            if (local_play::health_bar(field->at(x, y)))
                ratling_bar = {x, y};
        }
    }
    ASSERT_TRUE(ratling_bar) << "no ratling's health bar";
    play.click(ratling_bar->first + 30, ratling_bar->second + 130);
    const auto casts_at = [&](std::uint32_t id) {
        int n = 0;
        for (const auto& frame : play.received(message_kind::cast)) {
            vessarine::net::message_reader r(frame);
            r.get_string();
            const std::uint8_t target = r.get_u8();
            n += r.get_u32() == id && target == 0 ? 1 : 0;
        }
        return n;
    };
    const auto killed = [&] {
        return casts_at(zorl::test::world_first_monster) >= 2 || casts_at(zorl::test::world_first_monster + 1) >= 2;
    };
    for (int tries = 0; tries < 8 && !killed(); ++tries) {
        const std::size_t before = play.received(message_kind::cast).size();
        play.tap(XK_1);
        play.wait_until([&] { return play.received(message_kind::cast).size() > before; }, 15s);
    }
    ASSERT_TRUE(killed()) << play.client().out();
    const auto after_kill = play.shot("ratling_killed");
    ASSERT_TRUE(after_kill);
    // It bit back: the hero's bar has lost its end. And its own bar is gone.
    EXPECT_TRUE(local_play::health_bar(after_kill->at(290, local_play::bar_y)));
    EXPECT_FALSE(local_play::health_bar(after_kill->at(335, local_play::bar_y)));
    EXPECT_EQ(count_in(*after_kill, ratling_bar->first - 10, ratling_bar->second - 4, ratling_bar->first + 70,
                       ratling_bar->second + 5, local_play::health_bar),
              0)
        << "the ratling's health bar stayed";

    // Its loot lies where it fell, a few steps towards the camera; walking over it
    // picks it up (the player's setting), and the bag shows it.
    ASSERT_EQ(casts_at(zorl::test::world_first_monster), 2) << "the nearer ratling was not the one struck";
    ASSERT_TRUE(play.walk_until(XK_s, [&](local_play::spot) { return play.has_received(message_kind::take_loot); }))
        << play.moves_text();
    play.shot("looted");
    play.tap(XK_b);
    const auto bag = play.shot("bag");
    ASSERT_TRUE(bag);
    // Its first two slots hold the pelts' tan pictures; the third is empty.
    const auto tan = [](zorl::test::rgba8 c) { return c.r > 110 && c.r > c.g + 10 && c.g > c.b + 10; };
    EXPECT_GT(count_in(*bag, 875, 299, 921, 343, tan), 100) << "no pelt in the bag's first slot";
    EXPECT_GT(count_in(*bag, 938, 299, 984, 343, tan), 100) << "no pelt in the bag's second slot";
    EXPECT_EQ(count_in(*bag, 1000, 299, 1046, 343, tan), 0) << "something in the bag's third slot";

    // Gorm's line in the chat window, empty in the town before.
    EXPECT_EQ(count_in(*town, 70, 608, 345, 628, bright), 0);
    EXPECT_GT(count_in(*bag, 70, 608, 345, 628, bright), 60) << "no chat line from Gorm";
    play.tap(XK_b);

    // Back through the field's portal, ahead of the camera, to the town.
    ASSERT_TRUE(play.walk_until(XK_w, [](local_play::spot at) { return at.z <= -70.3f; })) << play.moves_text();
    ASSERT_TRUE(play.wait_until([&] { return play.received(message_kind::travel).size() == 2; }, 30s))
        << play.moves_text();
    const auto home = play.received(message_kind::travel).back();
    EXPECT_EQ(vessarine::net::message_reader(home).get_string(), "dorazid");
    // The HUD again (the bar's right part: its left is under the health figures).
    ASSERT_TRUE(play.wait_for_pixel(290, local_play::bar_y, local_play::health_bar));
    play.shot("back_in_town");
}

// Signed in and in the town when the server goes away: the client shows the
// connection's error and is back on the front screen.
TEST(client_play, a_server_that_dies_mid_session_leaves_the_player_on_the_front_screen)
{
    local_play play;
    ASSERT_TRUE(play.ready()) << "no X server of the test's own (Xvfb)";
    ASSERT_TRUE(play.find_window()) << play.client().out() << play.client().err();
    ASSERT_TRUE(play.take_focus());
    ASSERT_TRUE(play.sign_in_and_create("Bram"));
    play.click(640, 644);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::enter_world); }, 30s));
    ASSERT_TRUE(play.wait_for_town());

    play.stop_server();
    EXPECT_TRUE(play.wait_for_pixel(local_play::bar_x, local_play::bar_y, [](zorl::test::rgba8 c) {
        return !local_play::health_bar(c);
    })) << "the HUD stayed";
    const auto shot = play.shot("server_gone");
    ASSERT_TRUE(shot);
    // The front screen's card, and under its buttons the connection's error in red.
    const auto c = shot->at(640, 300);
    EXPECT_TRUE(c.r > 90 && c.r > c.g + 20 && c.g > c.b + 20) << "no browser sign-in button";
    bool error_shown = false;
    for (int y = 636; y < 656; ++y) {
        for (int x = 470; x < 600; ++x) {
            const auto seen = shot->at(x, y);
            error_shown = error_shown || (seen.r > 180 && seen.r > seen.g + 70 && seen.r > seen.b + 90);
        }
    }
    EXPECT_TRUE(error_shown) << "no error text on the card";
    EXPECT_TRUE(play.client().running());
}

} // namespace
