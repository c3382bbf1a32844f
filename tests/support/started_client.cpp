/*
 * Sets up a private client folder, settings and loopback server, starts the real client on them,
 * and drives it one frame at a time. The order in the constructor matters: files first, then the
 * server, whose port goes into the settings, then the environment and working directory, and
 * start_play last, since it runs on all of these. Signing in and entering a level alternate a
 * request with frames run until its effect shows in the client's state. The destructor takes the
 * client down before the server and then restores the process's directory and environment.
 */
#include "tests/support/started_client.h"

#include "tests/support/gl_context.h"
#include "tests/support/server_messages.h"

#include "engine/platform/window_glfw.h"
#include "game/effects/spell_visuals.h"
#include "game/items/item_tooltip.h"
#include "game/main/play.h"
#include "game/main/ui/ui_title_logo.h"

// Last: it brings the engine's class zorl, which hides the namespace's name (engine
// types are spelt ::zorl:: below).
#include "game/main/play_state.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace zorl::test {

namespace {

namespace fs = std::filesystem;

// Written into the accounts file and sent at sign-in, so both sides agree on it.
constexpr const char* local_token = "token-ardo";

// The target folder must exist already, since the copy creates just the last level of each path.
// Working on a copy keeps a test's own files out of the staged data.
void copy_staged(const fs::path& to)
{
    // The build stages data/ beside the executables: the starter data set.
    for (const char* part : {"assets", "levels", "shader"})
        fs::copy(binary_dir() / part, to / part, fs::copy_options::recursive);
}

} // namespace

started_client::started_client(options how)
    : folder_(dir_ / "client")
    , old_directory_(fs::current_path())
    , mix_((dir_ / "mix.raw").string())
    , frame_seconds_(how.frame_seconds)
{
    // Kept as an optional string, so the destructor can tell a variable that was unset from one
    // that was empty, and copied because setenv may invalidate the pointer.
    if (const char* home = std::getenv("XDG_CONFIG_HOME"))
        old_config_home_ = home;
    fs::create_directories(folder_);
    copy_staged(folder_);
    // Comes after the staged copy, so a test's file replaces the staged one of the same path; new
    // folders are made as needed.
    for (const auto& [path, contents] : how.files) {
        const fs::path file = folder_ / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }

    if (how.world) {
        world_options world = *how.world;
        // Replaces any accounts file in the options, as enter_local_world signs in with this
        // token. A levels folder given by the test is kept.
        world.accounts_file =
            dir_.write("accounts.json", std::string(R"({"tokens": {")") + local_token + R"(": "ardo"}})");
        if (world.levels_folder.empty())
            world.levels_folder = folder_ / "levels";
        server_ = std::make_unique<test_game_server>(world_session(log_, std::move(world)), true);
    } else {
        server_ = std::make_unique<test_game_server>(live_session(log_, how.level));
    }
    const fs::path config = dir_ / "config";
    fs::create_directories(config / "vessarine");
    // Extra members follow a comma: settings of "music_volume": 1 end the file with "vsync":
    // false, "music_volume": 1}. The stream is a temporary, so the file is closed by the end of
    // this statement, before start_play.
    std::ofstream(config / "vessarine" / "settings.json")
        << R"({"server_host": "127.0.0.1", "server_port": )" << server_->port()
        << R"(, "find_server": false, "vsync": false)" << (how.settings.empty() ? "" : ", ") << how.settings << "}";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("SteamAppId");
    unsetenv("SteamGameId");

    // The client's folders are relative to its working directory, as they are when
    // play has entered the executable's folder.
    fs::current_path(folder_);
    // The engine's window ends GLFW when it goes, and with it any other window; GLFW
    // starts afresh, on the display the environment names now.
    gl_context::release();
    glfwTerminate();
    // Held in a local until start_play returns, so that after a failure state_ stays null, which
    // is what ok() and the destructor go by.
    auto made = std::make_unique<vessarine::play_state>();
    try {
        vessarine::start_play(*made);
    } catch (const std::runtime_error& e) {
        const char* glfw_says = nullptr;
        glfwGetError(&glfw_says);
        why_ = std::string(e.what()) + " (" + (glfw_says ? glfw_says : "no GLFW error") + ")";
        return;
    }
    state_ = std::move(made);
}

started_client::~started_client()
{
    // Skipped when start-up failed; the server, directory and environment below are still put
    // back.
    if (state_) {
        state_->client.stop();
        // As play's shutdown: the process-wide hooks go before what they ask.
        vessarine::set_item_icon_source(nullptr);
        vessarine::spell_visuals::set_hook(nullptr);
        vessarine::ui::release_title_logo();
        state_.reset();
    }
    server_.reset();
    std::error_code ignored;
    // The error_code form keeps a failure from throwing out of the destructor. dir_ is declared
    // first and so destroyed last, once the process has left its folder.
    fs::current_path(old_directory_, ignored);
    if (old_config_home_)
        setenv("XDG_CONFIG_HOME", old_config_home_->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

void started_client::frame(float seconds) { frame(seconds, nullptr); }

void started_client::frame(float seconds, std::vector<rgba8>* picture)
{
    game_seconds_ += seconds;
    // The window's own pass of its loop, without the frame limiter; the picture is
    // read back before the buffers are swapped.
    ::zorl::window_glfw& window = *state_->window;
    if (!picture) {
        window.run_frame(seconds);
        return;
    }
    window.run_frame(seconds, [&] { *picture = read_pixels(window.width, window.height); });
}

void started_client::frame() { frame(frame_seconds_); }

std::vector<rgba8> started_client::frame_picture(const std::string& name)
{
    return frame_picture(name, frame_seconds_);
}

std::vector<rgba8> started_client::frame_picture(const std::string& name, float seconds)
{
    std::vector<rgba8> picture;
    frame(seconds, &picture);
    const ::zorl::window_glfw& window = *state_->window;
    save_png(name, window.width, window.height, picture);
    return picture;
}

std::vector<drawn_glyph> started_client::drawn_glyphs() const
{
    // The client's one ImGui context is the current one.
    return drawn_glyphs_of_current_context();
}

std::string started_client::drawn_text() const { return drawn_text_of(drawn_glyphs()); }

// x and y are left untouched when the text is not found. A text drawn from (10, 20) to (50, 40)
// gives (30, 30).
bool started_client::text_centre(const std::string& text, float& x, float& y, int occurrence) const
{
    ImVec2 min, max;
    if (!drawn_text_rect(drawn_glyphs(), text, min, max, occurrence))
        return false;
    x = (min.x + max.x) / 2;
    y = (min.y + max.y) / 2;
    return true;
}

bool started_client::enter_world()
{
    vessarine::net::client& c = state_->client;
    if (!frames_until([&] { return c.state() == vessarine::net::connection_state::connected; }))
        return false;
    c.send_login("ardo", "secret");
    // Waits for the hero list rather than the logged-in state, because the session can hold the
    // list back and the next step needs its first hero.
    if (!frames_until([&] { return !c.characters().empty(); }))
        return false;
    c.send_enter_world(c.characters()[0].id);
    if (!frames_until([&] { return state_->hero.user && state_->terrain; }))
        return false;
    // Marked before the last wait, so sound and time from the frames spent waiting for the market
    // page and the other players count as after the entry.
    entered_at_mix_byte_ = mix_.bytes();
    entered_at_game_seconds_ = game_seconds_;
    // The world setup ends with a market page: once it is here, so is everything before it.
    return frames_until([&] { return !c.market_offers().empty() && state_->others.avatars.size() >= 2; });
}

bool started_client::enter_local_world(const std::string& level, const std::string& calling)
{
    // The full name is needed: the member function hides the free one, and plain zorl would find
    // the engine's class.
    return ::zorl::test::enter_local_world(
        *state_, [this] { frame(); }, local_token, level, std::chrono::seconds(90), calling);
}

bool enter_local_world(vessarine::play_state& state, const std::function<void()>& frame, const std::string& token,
                       const std::string& level, std::chrono::seconds limit, const std::string& calling)
{
    // The limit applies to each wait, not to the whole entry, so the five waits at 90 seconds
    // could take 450. A frame runs before each check, so the condition sees fresh state.
    const auto frames_until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done())
                return true;
        }
        return false;
    };
    using vessarine::net::connection_state;
    vessarine::net::client& c = state.client;
    if (!frames_until([&] { return c.state() == connection_state::connected; }))
        return false;
    c.send_login_token(token);
    if (!frames_until([&] { return c.state() == connection_state::logged_in; }))
        return false;
    c.send_create_character("Ardo", "humans", calling);
    // 0 stands for "not in the list yet": the loop keeps it until a hero named Ardo appears, then
    // takes that hero's id.
    std::uint64_t hero = 0;
    const bool made = frames_until([&] {
        for (const auto& one : c.characters())
            hero = one.name == "Ardo" ? one.id : hero;
        return hero != 0;
    });
    if (!made)
        return false;
    c.send_enter_world(hero);
    // The level's name alone is not enough: terrain and hero must be there too before the hero can
    // be placed.
    const auto standing_in = [&](const std::string& name) {
        return state.current_level.name == name && state.terrain && state.hero.user;
    };
    if (!frames_until([&] { return standing_in("dorazid"); }))
        return false;
    if (level == "dorazid")
        return true;
    const auto& portals = state.current_level.portals;
    const auto way = std::find_if(portals.begin(), portals.end(),
                                  [&](const vessarine::level::portal& p) { return p.target_level == level; });
    // Fails at once instead of waiting out the limit: a level can be reached here just when the
    // town has a portal straight to it.
    if (way == portals.end())
        return false;
    // The portal is read before any further frame runs, as changing level replaces the list that
    // way points into.
    state.hero.user->place(way->position);
    // Both the level the client has built and the one its connection reports must match.
    return frames_until([&] { return standing_in(level) && c.level_name() == level; });
}

} // namespace zorl::test
