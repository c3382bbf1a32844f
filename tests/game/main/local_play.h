// The driver of the end-to-end tests: the real client played against the local test
// server (the loopback game server's scripted world) and the test website, as a player
// meets them. A local_world is the website and the game server; each local_client is
// one client on an X server of its own, driven with X events, its screen grabbed and
// saved in test-output/ (<name>_<step>.png) at each step.
//
// Everything here waits on what the screen, the client's output and the server say,
// never on time alone: a loaded machine makes every frame slow, and things are looked
// for where they are drawn, not where the frame rate should have put them.
//
// Main thread of the test only.
#pragma once

#include "tests/game/main/client_process.h"
#include "tests/game/main/window_player.h"
#include "tests/game/main/x_screen.h"
#include "tests/game/main/x_window.h"
#include "tests/support/gl_context.h"
#include "tests/support/scripted_world.h"
#include "tests/support/test_site.h"

#include "game/items/item_defs.h"
#include "game/net/message_kind.h"
#include "game/net/message_reader.h"
#include "game/world/skills.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vessarine::test {

using ::zorl::test::rgba8;
using pixel_test = std::function<bool(rgba8)>;
using pixel_spot = std::pair<int, int>;

// A box of the window, from (x0, y0) to (x1, y1), the ends left out.
struct box {
    int x0, y0, x1, y1;
};

// How many pixels of the box pass the test.
inline int count_in(const screen_image& image, box b, const pixel_test& test)
{
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x)
            n += test(image.at(x, y)) ? 1 : 0;
    }
    return n;
}

// The first pixel of the box, row by row, that passes the test.
inline std::optional<pixel_spot> find_in(const screen_image& image, box b, const pixel_test& test)
{
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            if (test(image.at(x, y)))
                return pixel_spot{x, y};
        }
    }
    return std::nullopt;
}

inline bool bright(rgba8 c) { return c.r + c.g + c.b > 3 * 170; }
// The game's bronze, of the primary buttons.
inline bool bronze(rgba8 c) { return c.r > 100 && c.r > c.g + 20 && c.g > c.b + 20; }
// The face of a primary button (and the letters of the others), a deeper bronze than
// the windows' gilt edges.
inline bool bronze_face(rgba8 c) { return c.r > 100 && c.r > c.g + 35 && c.g > c.b + 35; }
// The red of the health draughts' pictures and of the health bars.
inline bool health_red(rgba8 c) { return c.r > 140 && c.g < 60 && c.b < 60; }
inline bool tan(rgba8 c) { return c.r > 110 && c.r > c.g + 10 && c.g > c.b + 10; }
// The interface's gold and light gold (titles, names, own rows).
inline bool gold(rgba8 c) { return c.r > 180 && c.g > 130 && c.b < 140 && c.r > c.b + 70; }
// The ember of warnings and errors.
inline bool ember(rgba8 c) { return c.r > 180 && c.r > c.g + 70 && c.r > c.b + 90; }
// The letters of the interface's texts, lighter than its dark faces and than the
// town at night behind them.
inline bool letter(rgba8 c) { return c.r + c.g + c.b > 300; }
// A letter typed into a text field, brighter than the field's greyed hint.
inline bool typed_letter(rgba8 c) { return c.r > 200 && c.g > 190 && c.b > 160; }

// The id of the newest release note in a data set's assets folder ("" when there is
// none): in a player's settings as "notes_seen", the notes' window does not come up.
inline std::string newest_release_note(const std::filesystem::path& assets)
{
    std::ifstream notes(assets / "release_notes.json");
    const nlohmann::json document = nlohmann::json::parse(notes, nullptr, false);
    if (document.is_discarded() || !document.contains("notes") || !document["notes"].is_array() ||
        document["notes"].empty() || !document["notes"][0].is_object())
        return "";
    return document["notes"][0].value("id", "");
}

// The runs of rows (or of columns) of the box that hold a pixel passing the test, two
// runs apart when more than `gap` rows lie between them: buttons one under another, or
// side by side, or the lines of a text.
struct run {
    int from, to;
};
inline std::vector<run> runs_in(const screen_image& s, box b, const pixel_test& test, bool columns, int gap = 4)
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

// The lines of text in the box (runs of rows holding letters).
inline int text_lines(const screen_image& s, box b) { return int(runs_in(s, b, letter, false, 2).size()); }

// The window's places that the tests look at: the window is 1280 x 800 at the
// screen's top left.
namespace places {
constexpr int window_width = 1280, window_height = 800;
// The HUD's health bar, red at the top left while the hero is in the world.
constexpr int bar_x = 224, bar_y = 59;
// The chat window's lines, in the lower left corner beside the bar, and its input
// under them.
constexpr box chat_lines{24, 600, 345, 736};
constexpr box chat_input{104, 748, 340, 772};
// The front screen's leave window in the top right corner: "Log out" and "Exit", 96
// wide and 8 apart, while signed in; "Exit" alone before.
constexpr box log_out_button{1062, 28, 1146, 50};
constexpr box exit_button{1166, 28, 1250, 50};
// The parts of the window the HUD covers, where no thing of the world is looked for:
// the readouts, the minimap, the chat, the action bar, and the log and the toolbar above
// the bar's right.
constexpr box hud_boxes[] = {
    {0, 0, 370, 150}, {1060, 0, 1280, 250}, {0, 530, 370, 800}, {360, 680, 900, 800}, {820, 420, 1280, 690},
};
inline bool in_hud(int x, int y)
{
    for (const box& b : hud_boxes) {
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)
            return true;
    }
    return false;
}
} // namespace places

// Health bars drawn over things of the world (nameplates), outside the HUD: the
// places of their left ends, at least `min_width` pixels of red in a row.
inline std::vector<pixel_spot> world_health_bars(const screen_image& s, int min_width = 24)
{
    std::vector<pixel_spot> out;
    for (int y = 0; y < places::window_height; ++y) {
        for (int x = 0; x < places::window_width;) {
            if (!health_red(s.at(x, y)) || places::in_hud(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < places::window_width && health_red(s.at(end, y)))
                ++end;
            // One spot a bar: its top row, left end.
            const bool seen = std::any_of(out.begin(), out.end(), [&](const pixel_spot& p) {
                return std::abs(p.first - x) <= 4 && y - p.second <= 8 && y >= p.second;
            });
            if (end - x >= min_width && !seen)
                out.push_back({x, y});
            x = end;
        }
    }
    return out;
}

// The frames of the kind among these frames, in order.
inline std::vector<::zorl::test::bytes> frames_of(const std::vector<::zorl::test::bytes>& frames,
                                                  net::message_kind kind)
{
    std::vector<::zorl::test::bytes> out;
    for (const auto& frame : frames) {
        if (!frame.empty() && net::message_kind(frame[0]) == kind)
            out.push_back(frame);
    }
    return out;
}

class local_client;

// The test website that signs players in and tells the store what is on sale, and the
// game server playing the scripted world, both on 127.0.0.1, the server taking every
// connection at once. With `tables` the world reads the client's item and skill
// tables (the staged ones) as the local test server does: its traders then sell their
// stock, heroes start with their class's gear and its schools are the client's.
class local_world {
public:
    explicit local_world(::zorl::test::world_options options = {}, bool tables = false)
    {
        if (tables) {
            vessarine::load_item_defs(::zorl::test::binary_dir() / "assets");
            vessarine::load_skills(::zorl::test::binary_dir() / "assets");
        }
        accounts_ = site_.sign_in_accounts();
        site_.store_on_sale();
        options.accounts_file = accounts_;
        server_.emplace(::zorl::test::world_session(log_, options), true);
    }
    // The website in front of the loopback server's live session instead, which
    // signs any account in with its own heroes and puts the hero into this level.
    explicit local_world(const std::string& live_level)
    {
        accounts_ = site_.sign_in_accounts();
        server_.emplace(::zorl::test::live_session(log_, live_level), true);
    }

    // The settings that point a client at them.
    std::string settings_members() const
    {
        return R"("server_host": "127.0.0.1", "server_port": )" + std::to_string(server_->port()) +
            R"(, "site_url": ")" + site_.url() + R"(")";
    }

    ::zorl::test::session_log& log() { return *log_; }
    const std::filesystem::path& accounts() const { return accounts_; }
    void stop_server() { server_.reset(); }

    // Every frame the server received (pings left out), and those of one kind.
    std::vector<::zorl::test::bytes> frames() const { return log_->requests(); }
    std::vector<::zorl::test::bytes> received(net::message_kind kind) const { return frames_of(frames(), kind); }
    bool has_received(net::message_kind kind) const { return !received(kind).empty(); }

    // Lets every client run a little while, taking in their output (a client whose
    // output is not read would stop when its pipe is full).
    void pump(std::chrono::milliseconds time);

private:
    friend class local_client;
    ::zorl::test::test_site site_;
    std::filesystem::path accounts_;
    std::shared_ptr<::zorl::test::session_log> log_ = std::make_shared<::zorl::test::session_log>();
    std::optional<::zorl::test::test_game_server> server_;
    std::vector<local_client*> clients_;
};

// One client against the world, on an X server of its own, with a configuration
// folder of its own that outlives the client's run (start it again to see what it kept).
class local_client {
public:
    using clock = std::chrono::steady_clock;

    // `name` begins the names of the saved screens; `settings` are more members of the
    // settings file (a player who has read the release notes and picks loot up on
    // walking by, unless told otherwise).
    local_client(local_world& world, std::string name,
                 std::string settings = R"("notes_seen": "0.3.0", "auto_loot": true)")
        : world_(world)
        , name_(std::move(name))
        , x_(screen_.display())
    {
        world_.clients_.push_back(this);
        program_ = stage_client(dir_ / "client");
        dir_.write("config/vessarine/settings.json", "{" + world_.settings_members() + ", " + settings + "}");
        start();
    }
    ~local_client()
    {
        auto& list = world_.clients_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    local_client(const local_client&) = delete;
    local_client& operator=(const local_client&) = delete;

    // Starts the client (again, once the last run has ended), on this client's screen.
    void start()
    {
        ::setenv("DISPLAY", screen_.display().c_str(), 1);
        process_.reset();
        window_.reset();
        process_.emplace(program_, dir_.path(), dir_ / "config");
    }

    // The X server came up and the client's window was found and took the focus.
    bool ready()
    {
        if (!screen_.ready() || !x_.open())
            return false;
        const bool found = wait_until([&] {
            window_ = x_.find("Vessarine Vevoze");
            return window_.has_value();
        });
        return found && wait_until([&] {
                   x_.focus(window_->id);
                   return x_.has_focus(window_->id);
               });
    }

    client_process& process() { return *process_; }
    std::string output() const { return process_->out() + process_->err(); }
    std::filesystem::path token_file() const { return dir_ / "config/vessarine/token"; }

    // ---- waiting --------------------------------------------------------------------

    // Waits, letting the clients run, until the condition holds; false after the limit
    // or when this client has ended without it.
    bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(90))
    {
        const auto deadline = clock::now() + limit;
        while (clock::now() < deadline) {
            if (condition())
                return true;
            if (!process_->running())
                return condition();
            world_.pump(std::chrono::milliseconds(500));
        }
        return condition();
    }

    // How many times the client has printed the text.
    int printed(const std::string& text) const
    {
        int n = 0;
        const std::string& out = process_->out();
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++n;
        return n;
    }
    bool wait_to_print(const std::string& text, int times = 1, std::chrono::seconds limit = std::chrono::seconds(90))
    {
        return wait_until([&] { return printed(text) >= times; }, limit);
    }

    // ---- the screen -------------------------------------------------------------------

    std::optional<screen_image> grab() const { return grab_screen(screen_.display()); }
    bool screen_shows(const std::function<bool(const screen_image&)>& seen) const
    {
        const auto s = grab();
        return s && seen(*s);
    }
    void save(const std::string& step, const screen_image& image) const
    {
        ::zorl::test::save_png(name_ + "_" + step, image.width, image.height, image.pixels);
    }
    std::optional<screen_image> shot(const std::string& step) const
    {
        std::optional<screen_image> image = grab();
        if (image)
            save(step, *image);
        return image;
    }

    // Grabs the screen until it passes the test, and saves the grab that did (or the
    // last one, to show what was there); empty when it never did.
    std::optional<screen_image> shot_when(const std::string& step, const std::function<bool(const screen_image&)>& seen,
                                          std::chrono::seconds limit = std::chrono::seconds(90))
    {
        std::optional<screen_image> last;
        const bool passed = wait_until(
            [&] {
                last = grab();
                return last && seen(*last);
            },
            limit);
        if (last)
            save(step, *last);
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
                                  std::chrono::seconds limit = std::chrono::seconds(90))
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

    // Until the screen's pixel at (x, y) passes the test.
    bool wait_for_pixel(int x, int y, const pixel_test& test, std::chrono::seconds limit = std::chrono::seconds(90))
    {
        return wait_until([&] { return screen_shows([&](const screen_image& s) { return test(s.at(x, y)); }); }, limit);
    }

    // Until the world is drawn with the HUD over it.
    bool wait_for_world() { return wait_for_pixel(places::bar_x, places::bar_y, health_red); }

    // ---- the interface ------------------------------------------------------------------

    // Clicks and keys for the interface: ImGui takes a click even when its press and
    // release come in one frame, and a character as it is typed; the pauses between
    // the events only keep them in order, one change a frame.
    void click(int x, int y, unsigned button = 1)
    {
        x_.move_to(window_->id, x, y);
        pause_frames();
        x_.button(window_->id, x, y, true, button);
        pause_frames();
        x_.button(window_->id, x, y, false, button);
        pause_frames();
    }
    void click(pixel_spot at) { click(at.first, at.second); }
    void move_to(int x, int y)
    {
        x_.move_to(window_->id, x, y);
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
    // Letters, digits, blanks and the punctuation of the keys' unshifted faces.
    void type(const std::string& text)
    {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            KeySym key = upper ? KeySym(c - 'A' + 'a') : KeySym(c);
            if (c == ' ')
                key = XK_space;
            x_.key(window_->id, key, true, upper);
            x_.key(window_->id, key, false, upper);
        }
        pause_frames();
    }

    // Keys and clicks for the game itself, which looks at the keys and buttons once a
    // frame and reacts to one that went down: held down until the game has reacted,
    // however slow its frames, then let go. A key is held at least as long as a tap
    // holds it: what the screen shows may pass for the reaction before the game has
    // had a frame with the key down (a lit patch of the world for a window's text),
    // and a key let go within one of its frames the game never sees.
    bool press_until(KeySym key, const std::function<bool()>& reacted,
                     std::chrono::seconds limit = std::chrono::seconds(60))
    {
        x_.key(window_->id, key, true);
        pause_frames();
        const bool seen = wait_until(reacted, limit);
        x_.key(window_->id, key, false);
        pause_frames();
        return seen;
    }
    bool click_until(int x, int y, const std::function<bool()>& reacted,
                     std::chrono::seconds limit = std::chrono::seconds(60), unsigned button = 1)
    {
        x_.move_to(window_->id, x, y);
        pause_frames();
        x_.button(window_->id, x, y, true, button);
        const bool seen = wait_until(reacted, limit);
        x_.button(window_->id, x, y, false, button);
        pause_frames();
        return seen;
    }
    // An interface button clicked (pressed and let go: it acts on the release) until
    // the client has reacted; a click may come before the button is drawn.
    bool click_button_until(pixel_spot at, const std::function<bool()>& reacted,
                            std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const auto deadline = clock::now() + limit;
        while (clock::now() < deadline && process_->running()) {
            click(at.first, at.second);
            if (wait_until(reacted, std::chrono::seconds(5)))
                return true;
        }
        return reacted();
    }
    void key_down(KeySym key, bool down) { x_.key(window_->id, key, down); }

    // A drag with the left button, moved in steps so that the interface sees it begin
    // and follow to where it is let go. Each step waits the pause.
    void drag(pixel_spot from, pixel_spot to, std::chrono::milliseconds pause = std::chrono::seconds(1))
    {
        x_.move_to(window_->id, from.first, from.second);
        pause_frames(pause);
        x_.button(window_->id, from.first, from.second, true);
        pause_frames(pause);
        constexpr int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            x_.move_to(window_->id, from.first + (to.first - from.first) * i / steps,
                       from.second + (to.second - from.second) * i / steps);
            pause_frames(pause);
        }
        x_.button(window_->id, to.first, to.second, false);
        pause_frames(pause);
    }
    // A drag is seen only across frames: ImGui reads the mouse as it stands once a
    // frame, and a press and its moves within one frame are a click where the mouse
    // ended. Slow frames can outlast a pause, so this drags again with pauses twice as
    // long until the client has reacted.
    bool drag_until(pixel_spot from, pixel_spot to, const std::function<bool()>& reacted,
                    std::chrono::seconds limit = std::chrono::seconds(300))
    {
        const auto deadline = clock::now() + limit;
        for (std::chrono::milliseconds pause = std::chrono::seconds(1);; pause *= 2) {
            drag(from, to, pause);
            if (wait_until(reacted, std::chrono::seconds(20)))
                return true;
            if (clock::now() >= deadline || !process_->running())
                return reacted();
        }
    }

    // ---- the front screen --------------------------------------------------------------

    // The front screen is drawn (no longer the black of start-up).
    bool wait_for_front()
    {
        return wait_for_pixel(640, 400, [](rgba8 c) { return c.r > 8 || c.g > 8 || c.b > 8; });
    }

    // Signs in with a name and password on the credentials card (Enter sends them).
    void sign_in(const std::string& login, const std::string& password)
    {
        click(640, 427);
        type(login);
        click(640, 481);
        type(password);
        tap(XK_Return);
    }
    // No hero yet: the new hero's card, its Create button in bronze.
    bool wait_for_new_hero_card() { return wait_for_pixel(960, 522, bronze); }
    // A magician of the humans (the card's first choices) of that name; true once the
    // hero list offers to enter the world.
    bool create_hero(const std::string& hero)
    {
        click(1062, 237);
        type(hero);
        click(1062, 522);
        return wait_for_hero_list();
    }
    // The hero list, its Enter the World button in bronze.
    bool wait_for_hero_list(std::chrono::seconds limit = std::chrono::seconds(90))
    {
        return wait_for_pixel(600, 644, bronze, limit);
    }
    // Signs in as a new account (the hero's name and an "s") and makes the hero.
    bool sign_in_and_create(const std::string& hero)
    {
        if (!wait_for_front())
            return false;
        sign_in(hero + "s", "secret1");
        return wait_for_new_hero_card() && create_hero(hero);
    }
    // From the hero list into the world, its HUD drawn.
    bool enter_world(const std::string& level_line = "Dorazid")
    {
        const int before = printed("vessarine-vevoze: entered," + level_line);
        click(640, 644);
        return wait_to_print("vessarine-vevoze: entered," + level_line, before + 1) && wait_for_world();
    }

    // The texts of the chat lines the server received, in order.
    std::vector<std::string> chat_sent() const
    {
        std::vector<std::string> out;
        for (const auto& frame : received(net::message_kind::chat)) {
            net::message_reader r(frame);
            r.get_u8(); // the channel
            out.push_back(r.get_string());
        }
        return out;
    }

    // What the server heard said, for a failure's message.
    std::string chat_text() const
    {
        std::string text;
        for (const std::string& line : chat_sent())
            text += "\"" + line + "\"\n";
        return text.empty() ? "(nothing said)\n" : text;
    }

    // Says a line in the chat: a click on the chat's input gives it the keyboard, which
    // its caret shows (a line of light as tall as a capital, blinking); then the text is
    // typed, and Enter sends it. Again when the server has not heard it. (The game's own
    // Enter, looked at once a frame, misses a key let go within one slow frame; the
    // interface gets every key and click in order.)
    bool say(const std::string& text)
    {
        const auto heard = [&] {
            const auto lines = chat_sent();
            return std::find(lines.begin(), lines.end(), text) != lines.end();
        };
        const auto caret = [&] {
            return screen_shows([](const screen_image& s) {
                for (int x = places::chat_input.x0; x < places::chat_input.x1; ++x) {
                    const auto lit =
                        runs_in(s, {x, places::chat_input.y0, x + 1, places::chat_input.y1}, typed_letter, false, 1);
                    if (std::any_of(lit.begin(), lit.end(), [](const run& r) { return r.to - r.from >= 12; }))
                        return true;
                }
                return false;
            });
        };
        for (int tries = 0; tries < 3 && !heard(); ++tries) {
            click((places::chat_input.x0 + places::chat_input.x1) / 2,
                  (places::chat_input.y0 + places::chat_input.y1) / 2);
            if (!wait_until(caret, std::chrono::seconds(15))) {
                shot("no_caret_" + std::to_string(tries));
                continue;
            }
            type(text);
            tap(XK_Return);
            wait_until(heard, std::chrono::seconds(20));
        }
        return heard();
    }

    // ---- walking ------------------------------------------------------------------------

    // Where the hero was, on the ground, in the last move the server heard from it.
    struct spot {
        float x = 0, z = 0;
    };
    std::optional<spot> last_move() const
    {
        const auto moves = received(net::message_kind::move);
        if (moves.empty())
            return std::nullopt;
        net::message_reader r(moves.back());
        float x = 0, y = 0, z = 0;
        r.get_vec3(x, y, z);
        return r.ok() ? std::optional<spot>(spot{x, z}) : std::nullopt;
    }

    // The places the hero was reported at, for a failure's message.
    std::string moves_text() const
    {
        std::string text;
        for (const auto& frame : received(net::message_kind::move)) {
            net::message_reader r(frame);
            float x = 0, y = 0, z = 0;
            r.get_vec3(x, y, z);
            text +=
                "(" + std::to_string(x) + ", " + std::to_string(z) + ") facing " + std::to_string(r.get_f32()) + "\n";
        }
        return text;
    }

    // Where the hero was in the last travel the server heard, and in each move heard
    // after it: where the portal put him, and whether he walked on from there.
    std::vector<spot> spots_since_travel() const
    {
        std::vector<spot> out;
        for (const auto& frame : frames()) {
            const bool travel = !frame.empty() && net::message_kind(frame[0]) == net::message_kind::travel;
            if (!travel && (frame.empty() || net::message_kind(frame[0]) != net::message_kind::move))
                continue;
            net::message_reader r(frame);
            if (travel) {
                out.clear();
                r.get_string(); // the level
            }
            float x = 0, y = 0, z = 0;
            r.get_vec3(x, y, z);
            if (r.ok())
                out.push_back(spot{x, z});
        }
        return out;
    }

    // What the server received from this client: from the world's one log while this
    // is the only client, else what `frames_from` gives.
    std::vector<::zorl::test::bytes> frames() const { return frames_from ? frames_from() : world_.frames(); }
    std::vector<::zorl::test::bytes> received(net::message_kind kind) const { return frames_of(frames(), kind); }
    bool has_received(net::message_kind kind) const { return !received(kind).empty(); }
    std::function<std::vector<::zorl::test::bytes>()> frames_from;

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
        const auto deadline = clock::now() + std::chrono::seconds(60);
        float lead = 0, before = axis(*start);
        while (process_->running() && clock::now() < deadline && !done()) {
            const float now = axis(*last_move());
            lead = std::max(lead, std::abs(now - before));
            before = now;
            if ((to - now) * sign <= near + lead)
                break;
            world_.pump(std::chrono::milliseconds(100));
        }
        x_.key(window_->id, key, false);
        x_.key(window_->id, XK_Shift_L, false);
        pause_frames();
    }

    // Walks the hero to within `near` of the spot, one ground axis at a time, turning
    // back when it went past. True when the server last heard it there; it stops early
    // once `done` holds. On frames so slow that the hero's least step (a key seen down
    // for one frame) is longer than the spot is wide, it swings past it each way: after
    // each swing the spot counts as half as wide again, up to three times `near`.
    bool walk_to(
        float x, float z, float near, const std::function<bool()>& done = [] { return false; })
    {
        float reach = near;
        const auto there = [&](spot at) { return std::abs(at.x - x) <= reach && std::abs(at.z - z) <= reach; };
        for (int tries = 0; tries < 10; ++tries) {
            const std::optional<spot> at = last_move();
            if (!at || there(*at) || done())
                break;
            const bool along_x = std::abs(at->x - x) > reach;
            const auto off = [&](spot p) { return along_x ? p.x - x : p.z - z; };
            walk_along(along_x, along_x ? x : z, reach, done);
            const float after = off(*last_move());
            if (off(*at) * after < 0 && std::abs(after) > reach)
                reach = std::min(reach * 1.5f, near * 3);
        }
        const std::optional<spot> at = last_move();
        return at && there(*at);
    }

    // Whether the last move the server heard has the hero standing (no key down) within
    // `near` of (x, z) on each ground axis.
    bool heard_standing_at(float x, float z, float near) const
    {
        const auto moves = received(net::message_kind::move);
        if (moves.empty())
            return false;
        net::message_reader r(moves.back());
        float at_x = 0, at_y = 0, at_z = 0;
        r.get_vec3(at_x, at_y, at_z);
        r.get_f32(); // the facing
        const std::uint8_t motion = r.get_u8();
        return r.ok() && motion == std::uint8_t(net::motion::standing) && std::abs(at_x - x) <= near &&
            std::abs(at_z - z) <= near;
    }

    // Switches portals off or on by the travelling key, which the client answers on
    // its console (they are on until it says otherwise); again when no answer came.
    bool set_travelling(bool on)
    {
        const std::string answer = "vessarine-vevoze: travelling,";
        const auto portals_on = [&] {
            const std::string& out = process_->out();
            const std::size_t on_at = out.rfind(answer + "on"), off_at = out.rfind(answer + "off");
            return off_at == std::string::npos || (on_at != std::string::npos && on_at > off_at);
        };
        for (int tries = 0; tries < 4 && portals_on() != on; ++tries) {
            const int answers = printed(answer);
            tap(XK_p);
            wait_until([&] { return printed(answer) > answers; }, std::chrono::seconds(20));
        }
        return portals_on() == on;
    }

    // Into the portal at (x, z) and through it, as a player goes: portals switched off
    // first (the travelling key), the hero walked in and heard standing still well
    // inside the portal's 2.5 m, and portals switched on again, so that the second he
    // has to stand there passes with every key up. A key still down when the client
    // enters the next level walks the hero on there, by as much as the frame of the
    // level's loading lasted; a key let go on time cannot be counted on when a frame
    // can last longer than the portal's second.
    bool travel_through(float x, float z)
    {
        const std::size_t before = received(net::message_kind::travel).size();
        const auto travelled = [&] { return received(net::message_kind::travel).size() > before; };
        constexpr float near = 1.5f;
        const auto standing_inside = [&] { return heard_standing_at(x, z, near); };
        if (!set_travelling(false))
            return false;
        for (int tries = 0; tries < 4 && !standing_inside(); ++tries) {
            walk_to(x, z, near);
            wait_until(standing_inside, std::chrono::seconds(10));
        }
        if (!standing_inside() || !set_travelling(true))
            return false;
        return wait_until(travelled, std::chrono::seconds(30));
    }

    // Turns the camera by a drag of the right button over the world, as a player looks
    // round (camera_turn_moves): the button goes down over the middle of the window and
    // the pointer moves in small steps, the client taking each in full, then the button
    // comes up. The client takes no turn from the pointer in its first frames after it
    // hides the cursor, so the moves wait a while for them.
    void turn_camera(float degrees)
    {
        const int x = 640, y = 300;
        x_.move_to(window_->id, x, y);
        pause_frames();
        x_.button(window_->id, x, y, true, 3);
        pause_frames(std::chrono::seconds(3));
        for (int dx : camera_turn_moves(degrees)) {
            x_.nudge_pointer(dx, 0);
            pause_frames(std::chrono::milliseconds(100));
        }
        pause_frames(std::chrono::seconds(2));
        x_.button(window_->id, x, y, false, 3);
        pause_frames(std::chrono::seconds(2));
    }

    // Lets the client run a few frames, so that ImGui sees one change at a time.
    void pause_frames(std::chrono::milliseconds pause = std::chrono::seconds(1))
    {
        process_->wait_for_output("\x01", pause);
    }

private:
    local_world& world_;
    std::string name_;
    private_x_server screen_;
    x_display x_;
    ::zorl::test::temp_dir dir_;
    std::filesystem::path program_;
    std::optional<client_process> process_;
    std::optional<x_window_found> window_;
};

inline void local_world::pump(std::chrono::milliseconds time)
{
    if (clients_.empty())
        return;
    const auto slice = time / clients_.size();
    for (local_client* client : clients_)
        client->process().wait_for_output("\x01", slice);
}

} // namespace vessarine::test
