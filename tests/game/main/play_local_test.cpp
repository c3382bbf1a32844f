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

#include <cstdlib>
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

// The game's bronze, of the primary buttons.
bool bronze(zorl::test::rgba8 c) { return c.r > 100 && c.r > c.g + 20 && c.g > c.b + 20; }
// The face of a primary button (and the letters of the others), a deeper bronze than
// the windows' gilt edges.
bool bronze_face(zorl::test::rgba8 c) { return c.r > 100 && c.r > c.g + 35 && c.g > c.b + 35; }
// The red of the health draughts' pictures (and of the health bars).
bool potion_red(zorl::test::rgba8 c) { return c.r > 140 && c.g < 60 && c.b < 60; }

using pixel_spot = std::pair<int, int>;

// The first pixel of the box, row by row, that passes the test.
std::optional<pixel_spot> find_in(const screen_image& image, int x0, int y0, int x1, int y1,
                                  const std::function<bool(zorl::test::rgba8)>& test)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (test(image.at(x, y)))
                return pixel_spot{x, y};
        }
    }
    return std::nullopt;
}

// The window's places that the steps look at (the window is 1280 x 800 at the
// screen's top left). The trader's counter is 780 x 460 in the middle: its column of
// pictures of what is for sale starts at its left, under the header. The bag's cells,
// six to a row at the window's right.
struct box {
    int x0, y0, x1, y1;
};
constexpr box counter_icons{255, 250, 300, 500};
constexpr int bag_slot_y = 299;
constexpr int bag_slot_x(int slot) { return 875 + slot * 125 / 2; }
int in_bag_slot(const screen_image& s, int slot, const std::function<bool(zorl::test::rgba8)>& test)
{
    return count_in(s, bag_slot_x(slot), bag_slot_y, bag_slot_x(slot) + 46, bag_slot_y + 44, test);
}
bool bag_shows_drink(const screen_image& s) { return in_bag_slot(s, 0, potion_red) > 100; }
bool tan(zorl::test::rgba8 c) { return c.r > 110 && c.r > c.g + 10 && c.g > c.b + 10; }
// The target's frame at the top of the window, its health bar red while it lives.
bool target_alive(const screen_image& s) { return count_in(s, 510, 48, 770, 58, potion_red) > 500; }
// The runs of rows (or of columns) of the box that hold a pixel passing the test, two
// runs apart when at least `gap` rows lie between them: buttons one under another, or
// side by side.
struct run {
    int from, to;
};
std::vector<run> runs_in(const screen_image& s, box b, const std::function<bool(zorl::test::rgba8)>& test, bool columns,
                         int gap = 4)
{
    std::vector<run> out;
    const int first = columns ? b.x0 : b.y0, last = columns ? b.x1 : b.y1;
    for (int i = first; i < last; ++i) {
        bool hit = false;
        for (int j = columns ? b.y0 : b.x0; j < (columns ? b.y1 : b.x1) && !hit; ++j)
            hit = test(columns ? s.at(i, j) : s.at(j, i));
        if (!hit)
            continue;
        if (!out.empty() && i - out.back().to <= gap)
            out.back().to = i;
        else
            out.push_back({i, i});
    }
    return out;
}

// The trade dialog's bronze button (Next, then Buy, left of Cancel), in the dialog
// that sits in the middle over the counter.
std::optional<pixel_spot> trade_button(const screen_image& s) { return find_in(s, 450, 380, 830, 560, bronze_face); }

// The game menu, 280 wide in the window's middle: its first button, Resume, has the
// bronze face (a row of it across the button), and the others follow one under
// another, their letters in bronze: Options, Disconnect, and Exit under a rule.
constexpr box menu_box{505, 280, 775, 540};
std::optional<pixel_spot> menu_resume(const screen_image& s)
{
    for (int y = menu_box.y0; y < menu_box.y1; ++y) {
        const int n = count_in(s, menu_box.x0, y, menu_box.x1, y + 1, bronze_face);
        if (n >= 60)
            return find_in(s, menu_box.x0, y, menu_box.x1, y + 1, bronze_face);
    }
    return std::nullopt;
}

// The front screen's leave window, its top right corner 24 pixels in from the
// window's: "Log out" and "Exit", 96 wide and 8 apart, while signed in; "Exit" alone
// before. Their letters are in bronze, over the sky.
constexpr box log_out_button{1062, 28, 1146, 50};
constexpr box exit_button{1166, 28, 1250, 50};
bool has_letters(const screen_image& s, box b) { return count_in(s, b.x0, b.y0, b.x1, b.y1, bronze) > 15; }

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
            client_->wait_for_output("\x01", 500ms); // collects output meanwhile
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

    // Walks the hero along one ground axis (A and D along x, W and S along z: the camera
    // looks down the z axis) towards `to`, at a walk (Shift held), until the server
    // hears it within `near` of it. Slow frames carry the hero on for about one more
    // frame's way after the keys are let go, so they are let go that much early: by the
    // longest step seen between two of the places heard.
    void walk_along(bool along_x, float to, float near, const std::function<bool()>& done)
    {
        const auto axis = [&](spot at) { return along_x ? at.x : at.z; };
        const std::optional<spot> start = last_move();
        if (!start)
            return;
        const float sign = axis(*start) > to ? -1.0f : 1.0f;
        const KeySym key = along_x ? (sign < 0 ? XK_a : XK_d) : (sign < 0 ? XK_w : XK_s);
        x_.key(window_->id, XK_Shift_L, true);
        x_.key(window_->id, key, true);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        float lead = 0, before = axis(*start);
        while (client_->running() && std::chrono::steady_clock::now() < deadline && !done()) {
            const float now = axis(*last_move());
            lead = std::max(lead, std::abs(now - before));
            before = now;
            if ((to - now) * sign <= near + lead)
                break;
            client_->wait_for_output("\x01", 100ms);
        }
        x_.key(window_->id, key, false);
        x_.key(window_->id, XK_Shift_L, false);
        pause_frames();
    }

    // Grabs the screen until it passes the test, and saves the grab that did (or the
    // last one, to show what was there); empty when it never did.
    std::optional<screen_image> shot_when(const std::string& step, const std::function<bool(const screen_image&)>& seen,
                                          std::chrono::seconds limit = 90s)
    {
        std::optional<screen_image> last;
        const bool passed = wait_until(
            [&] {
                last = vessarine::test::grab_screen();
                return last && seen(*last);
            },
            limit);
        if (last)
            zorl::test::save_png("client_play_" + step, last->width, last->height, last->pixels);
        return passed ? last : std::nullopt;
    }

    // Grabs the screen until `find` finds the same place (within two pixels) in two
    // grabs running: the thing is drawn and stands still. The grab is saved.
    struct sighting {
        screen_image image;
        pixel_spot at;
    };
    std::optional<sighting> sight(const std::string& step,
                                  const std::function<std::optional<pixel_spot>(const screen_image&)>& find,
                                  std::chrono::seconds limit = 90s)
    {
        std::optional<pixel_spot> at, before;
        const auto seen = shot_when(
            step,
            [&](const screen_image& s) {
                before = at;
                at = find(s);
                return at && before && std::abs(at->first - before->first) <= 2 &&
                    std::abs(at->second - before->second) <= 2;
            },
            limit);
        return seen ? std::optional<sighting>(sighting{*seen, *at}) : std::nullopt;
    }

    // How many times the client has printed the text.
    int said(const std::string& text) const
    {
        int n = 0;
        const std::string& out = client_->out();
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++n;
        return n;
    }

    fs::path token_file() const { return dir_ / "config/vessarine/token"; }

    // Walks the hero to within `near` of the spot, one ground axis at a time, turning
    // back when it went past. True when the server last heard it there; it stops early
    // once `done` holds.
    bool walk_to(
        float x, float z, float near, const std::function<bool()>& done = [] { return false; })
    {
        const auto there = [&](spot at) { return std::abs(at.x - x) <= near && std::abs(at.z - z) <= near; };
        for (int tries = 0; tries < 10; ++tries) {
            const std::optional<spot> at = last_move();
            if (!at || there(*at) || done())
                break;
            if (std::abs(at->x - x) > near)
                walk_along(true, x, near, done);
            else
                walk_along(false, z, near, done);
        }
        const std::optional<spot> at = last_move();
        return at && there(*at);
    }

    // Into the portal at (x, z), to stand there until the client travels (its travel
    // message).
    bool travel_through(float x, float z)
    {
        const std::size_t before = received(message_kind::travel).size();
        const auto travelled = [&] { return received(message_kind::travel).size() > before; };
        for (int tries = 0; tries < 4 && !travelled(); ++tries) {
            if (walk_to(x, z, 1.5f, travelled))
                wait_until(travelled, 20s);
        }
        return travelled();
    }

    std::optional<screen_image> shot(const std::string& step)
    {
        std::optional<screen_image> image = vessarine::test::grab_screen();
        if (image)
            zorl::test::save_png("client_play_" + step, image->width, image->height, image->pixels);
        return image;
    }

    // Clicks and keys for the interface: ImGui takes a click even when its press and
    // release come in one frame, and a character as it is typed; the pauses between
    // the events only keep them in order, one change a frame.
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

    // The characters reach the text field in order however many come in one frame.
    void type(const std::string& text)
    {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            const KeySym key = upper ? c - 'A' + 'a' : c;
            x_.key(window_->id, key, true, upper);
            x_.key(window_->id, key, false, upper);
        }
        pause_frames();
    }

    // Keys and clicks for the game itself, which looks at the keys and buttons once a
    // frame and reacts to one that went down: held down until the game has reacted,
    // however slow its frames, then let go.
    bool press_until(KeySym key, const std::function<bool()>& reacted, std::chrono::seconds limit = 60s)
    {
        x_.key(window_->id, key, true);
        const bool seen = wait_until(reacted, limit);
        x_.key(window_->id, key, false);
        pause_frames();
        return seen;
    }
    bool click_until(int x, int y, const std::function<bool()>& reacted, std::chrono::seconds limit = 60s)
    {
        x_.move_to(window_->id, x, y);
        pause_frames();
        x_.button(window_->id, x, y, true);
        const bool seen = wait_until(reacted, limit);
        x_.button(window_->id, x, y, false);
        pause_frames();
        return seen;
    }
    bool screen_shows(const std::function<bool(const screen_image&)>& seen)
    {
        const auto s = vessarine::test::grab_screen();
        return s && seen(*s);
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
    ASSERT_TRUE(play.wait_for_pixel(960, 522, bronze)) << play.client().out();
    play.shot("new_hero");
    EXPECT_TRUE(fs::exists(play.token_file())) << "the sign-in was not remembered";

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

    // Into the town, beside Vell the merchant.
    play.click(640, 644);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::enter_world); }, 30s));
    ASSERT_TRUE(play.wait_until([&] { return play.said("vessarine-vevoze: entered,Dorazid") >= 1; }));
    ASSERT_TRUE(play.wait_for_town()) << "no hero's health bar in the HUD";
    const auto town = play.shot("town");
    ASSERT_TRUE(town);

    // A few steps forward, still within his reach: the server hears where the hero went.
    ASSERT_TRUE(play.walk_to(6, 6, 2)) << play.moves_text();
    play.shot("walked");

    // Talking to him opens his counter, and the bag beside it; its first row for sale
    // is the small health draught, its red picture at the row's start.
    ASSERT_TRUE(play.press_until(XK_e, [&] { return play.said("Vell,:,Merchant") >= 1; })) << play.client().out();
    const auto counter = play.sight("counter", [](const screen_image& s) {
        return find_in(s, counter_icons.x0, counter_icons.y0, counter_icons.x1, counter_icons.y1, potion_red);
    });
    ASSERT_TRUE(counter) << "no counter";
    const pixel_spot drink_row = counter->at;
    EXPECT_GT(count_in(counter->image, drink_row.first - 4, drink_row.second, drink_row.first + 16,
                       drink_row.second + 20, potion_red),
              100)
        << "the first row's picture is no red draught";

    // Its row asks how many (the draught stacks): one, Next, then Buy in the
    // confirmation, each the dialog's bronze button.
    play.click(drink_row.first + 90, drink_row.second + 4);
    const auto next = play.sight("trade_amount", trade_button);
    ASSERT_TRUE(next) << "no trade dialog";
    play.click(next->at.first + 20, next->at.second + 10);
    const auto buy = play.sight("trade_confirm", [&](const screen_image& s) {
        const auto button = trade_button(s);
        return button && button->second != next->at.second ? button : std::nullopt;
    });
    ASSERT_TRUE(buy) << "no confirmation";
    play.click(buy->at.first + 20, buy->at.second + 10);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::trader_buy); }, 30s));
    const auto purchase = play.received(message_kind::trader_buy).front();
    vessarine::net::message_reader bought(purchase);
    EXPECT_EQ(bought.get_string(), "merchant");
    EXPECT_EQ(bought.get_string(), zorl::test::world_drink);
    EXPECT_EQ(bought.get_u32(), 1u);
    EXPECT_EQ(play.received(message_kind::trader_buy).size(), 1u);

    // Left, to the middle of the street: out of his reach the counter closes, and the
    // bag, left open, holds the draught in its first slot.
    ASSERT_TRUE(play.walk_to(0, 6, 2)) << play.moves_text();
    const auto with_drink = play.shot_when("bag_drink", bag_shows_drink);
    ASSERT_TRUE(with_drink) << "no draught in the bag";
    ASSERT_TRUE(play.press_until(
        XK_b, [&] { return play.screen_shows([](const screen_image& s) { return !bag_shows_drink(s); }); }));

    // Back through the gate's portal, to the field.
    ASSERT_TRUE(play.travel_through(0, 34)) << play.moves_text() << play.client().out();
    const auto travel = play.received(message_kind::travel).front();
    EXPECT_EQ(vessarine::net::message_reader(travel).get_string(), "wildmark");
    ASSERT_TRUE(play.wait_until([&] { return play.said("vessarine-vevoze: entered,The Wildmark") >= 1; }))
        << play.client().out();
    ASSERT_TRUE(play.wait_for_town()) << "no HUD in the field";
    // At the gate where it came in (a key still held as it went may have carried it on).
    ASSERT_TRUE(play.walk_to(0, -64, 1.5f)) << play.moves_text();
    play.shot("field");

    // The ratlings stand behind the camera's back, the nearer in the lower middle of
    // the screen under its red health bar, once they have come and the camera has
    // settled (the bar in the same place twice running): a click on it makes it the
    // target, and the bar's first skill strikes it until it has taken the two blows
    // that kill it.
    const auto field = play.sight(
        "field_ratling", [](const screen_image& s) { return find_in(s, 540, 420, 740, 640, local_play::health_bar); });
    ASSERT_TRUE(field) << "no ratling's health bar";
    EXPECT_TRUE(local_play::health_bar(field->image.at(335, local_play::bar_y))) << "the hero is not whole";
    const pixel_spot ratling_bar = field->at;
    ASSERT_TRUE(play.click_until(ratling_bar.first + 30, ratling_bar.second + 130, [&] {
        return play.screen_shows(target_alive);
    })) << "the ratling is not the target";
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
    // A press while the last cast still cools down does nothing: the key is tried again.
    for (int tries = 0; tries < 20 && !killed(); ++tries) {
        const std::size_t before = play.received(message_kind::cast).size();
        play.press_until(
            XK_1, [&] { return play.received(message_kind::cast).size() > before; }, 8s);
    }
    ASSERT_TRUE(killed()) << play.client().out();
    // It bit back: the hero's bar has lost its end. And its own bars are empty or gone,
    // over it and in the target's frame.
    const auto after_kill = play.shot_when("ratling_killed", [&](const screen_image& s) {
        return local_play::health_bar(s.at(290, local_play::bar_y)) &&
            !local_play::health_bar(s.at(335, local_play::bar_y)) && !target_alive(s) &&
            count_in(s, ratling_bar.first - 10, ratling_bar.second - 4, ratling_bar.first + 70, ratling_bar.second + 5,
                     local_play::health_bar) == 0;
    });
    ASSERT_TRUE(after_kill) << "the hero is whole, or the ratling's health bar stayed";

    // Its loot lies where it fell, a few steps towards the camera; walking over it
    // picks it up (the player's setting), and the bag shows it after the draught.
    ASSERT_EQ(casts_at(zorl::test::world_first_monster), 2) << "the nearer ratling was not the one struck";
    play.walk_to(0, -57.5f, 1.5f);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::take_loot); }, 30s)) << play.moves_text();
    play.shot("looted");
    // The bag's second and third slots hold the pelts' tan pictures; the fourth is empty.
    const auto pelts_shown = [](const screen_image& s) {
        return in_bag_slot(s, 1, tan) > 100 && in_bag_slot(s, 2, tan) > 100;
    };
    ASSERT_TRUE(play.press_until(XK_b, [&] { return play.screen_shows(pelts_shown); })) << "no pelts in the bag";
    const auto bag = play.shot_when("bag", pelts_shown);
    ASSERT_TRUE(bag);
    EXPECT_TRUE(bag_shows_drink(*bag)) << "the draught left the bag's first slot";
    EXPECT_EQ(in_bag_slot(*bag, 3, tan), 0) << "something in the bag's fourth slot";

    // Gorm's line in the chat window, empty in the town before.
    EXPECT_EQ(count_in(*town, 70, 608, 345, 628, bright), 0);
    EXPECT_GT(count_in(*bag, 70, 608, 345, 628, bright), 60) << "no chat line from Gorm";
    ASSERT_TRUE(play.press_until(
        XK_b, [&] { return play.screen_shows([](const screen_image& s) { return !bag_shows_drink(s); }); }));

    // Back through the field's portal, ahead of the camera, to the town.
    ASSERT_TRUE(play.travel_through(0, -72)) << play.moves_text() << play.client().out();
    const auto home = play.received(message_kind::travel).back();
    EXPECT_EQ(vessarine::net::message_reader(home).get_string(), "dorazid");
    ASSERT_TRUE(play.wait_until([&] { return play.said("vessarine-vevoze: entered,Dorazid") >= 2; }))
        << play.client().out();
    // The HUD again (the bar's right part: its left is under the health figures).
    ASSERT_TRUE(play.wait_for_pixel(290, local_play::bar_y, local_play::health_bar));
    play.shot("back_in_town");

    // Signing out. No window of the back step's order is open, and the target went
    // with the field's ratlings: Escape opens the game menu.
    ASSERT_TRUE(play.press_until(
        XK_Escape, [&] { return play.screen_shows([](const screen_image& s) { return menu_resume(s).has_value(); }); },
        30s))
        << "no game menu";
    const auto menu = play.sight("menu", menu_resume);
    ASSERT_TRUE(menu) << "no game menu";
    // Disconnect, the third of its buttons.
    const std::vector<run> rows =
        runs_in(menu->image, {menu_box.x0, menu->at.second, menu_box.x1, menu_box.y1}, bronze_face, false);
    ASSERT_GE(rows.size(), 4u) << "the menu has not its four buttons";
    const std::vector<run> letters =
        runs_in(menu->image, {menu_box.x0, rows[2].from, menu_box.x1, rows[2].to + 1}, bronze_face, true, 12);
    play.click((letters.front().from + letters.back().to) / 2, (rows[2].from + rows[2].to) / 2);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::leave_world); }, 30s))
        << play.client().out();
    EXPECT_EQ(play.said("vessarine-vevoze: leaving the world"), 1);

    // The heroes view, its leave window with Log out beside Exit.
    const auto heroes = play.shot_when("heroes_again", [](const screen_image& s) {
        return bronze(s.at(600, 644)) && has_letters(s, log_out_button) && has_letters(s, exit_button);
    });
    ASSERT_TRUE(heroes) << "no heroes view with Log out";
    play.click((log_out_button.x0 + log_out_button.x1) / 2, (log_out_button.y0 + log_out_button.y1) / 2);

    // The credentials card again (its browser button in bronze), the leave window with
    // Exit alone, and the sign-in forgotten.
    const auto signed_out = play.shot_when("signed_out", [](const screen_image& s) {
        return bronze(s.at(640, 300)) && !has_letters(s, log_out_button) && has_letters(s, exit_button);
    });
    ASSERT_TRUE(signed_out) << "no credentials card";
    EXPECT_FALSE(fs::exists(play.token_file())) << "the sign-in was kept";

    // Exit ends the program cleanly (under the sanitizers: with nothing to report).
    play.click((exit_button.x0 + exit_button.x1) / 2, (exit_button.y0 + exit_button.y1) / 2);
    const auto end = play.client().finish();
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(end.err.find("Sanitizer"), std::string::npos) << end.err;
    EXPECT_EQ(end.err.find("runtime error"), std::string::npos) << end.err;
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

    // The front screen's card (its browser button in bronze), and under its buttons
    // the connection's error in red.
    play.stop_server();
    const auto ember = [](zorl::test::rgba8 c) { return c.r > 180 && c.r > c.g + 70 && c.r > c.b + 90; };
    const auto shot = play.shot_when("server_gone", [&](const screen_image& s) {
        return !local_play::health_bar(s.at(local_play::bar_x, local_play::bar_y)) && bronze(s.at(640, 300)) &&
            find_in(s, 470, 636, 600, 656, ember);
    });
    ASSERT_TRUE(shot) << "no card with the connection's error";
    EXPECT_TRUE(play.client().running());
}

} // namespace
