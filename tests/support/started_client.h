// The client as play starts it, in the test's own process: the real start-up
// (vessarine::start_play, steps 4 to 29) over a copy of the staged starter data in a
// folder of the test's own, with the test's files written over it; the settings point
// at a loopback game server that plays the live session, or the local test world
// (scripted_world.h) as the local server does; engine audio mixes into a file
// through SDL's disk driver (disk_mix); and each frame is one pass of the window's
// loop (update, 3D draw, interface, input polling, buffer swap). Sign in and enter
// the world, and the tests see what the player sees and hears: the window, the mix,
// the requests the server received.
//
// One started client is costly (the engine, the fonts, the data digests, a level
// built): a suite can share one across its tests (made in SetUpTestSuite). It needs
// a display; made without one, ok() is false and why() says why. Main thread only,
// like the client itself. Free of GoogleTest, so benchmarks can use it too.
#pragma once

#include "tests/support/disk_mix.h"
#include "tests/support/drawn_text.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/scripted_world.h"
#include "tests/support/test_game_server.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vessarine {
struct play_state;
}

namespace zorl::test {

class started_client {
public:
    struct options {
        // The level the server puts the hero in (at the origin); empty for the live
        // session's own, "town/square", which the starter data does not have.
        std::string level;
        // Files (path below the client's folder, bytes) written over the staged data:
        // "levels/<name>.json", "assets/sounds/sounds.json" and the like.
        std::vector<std::pair<std::string, std::string>> files;
        // Further members of settings.json, as JSON ("music_volume": 1, ...); the
        // server's address, no server finder and no vsync are always there.
        std::string settings;
        // The game seconds each frame() gives the update: the test's own frame time,
        // so that what lives or fades in game time lasts as many frames on a busy
        // machine as on an idle one.
        float frame_seconds = 1.0f / 30.0f;
        // When given, the server plays the local test world with these options (its
        // accounts file and level files are the client's own) instead of the live
        // session, and the client enters it with enter_local_world.
        std::optional<world_options> world;
    };

    explicit started_client(options how);
    ~started_client();
    started_client(const started_client&) = delete;
    started_client& operator=(const started_client&) = delete;

    // Whether start-up ran; why not when it did not (no display, most likely).
    bool ok() const { return state_ != nullptr; }
    const std::string& why() const { return why_; }

    vessarine::play_state& state() { return *state_; }
    session_log& server() { return *log_; }
    disk_mix& mix() { return mix_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The seconds the frames were given, summed.
    double game_seconds() const { return game_seconds_; }

    // One pass of the window's loop with the seconds given, or with the options'
    // frame time. The game's clock is the frames' and never the wall's: the mix
    // alone runs in real time (SDL's device thread), so a test measures sound by
    // its level once it is reached, not by how soon it came.
    void frame(float seconds);
    void frame();
    // One frame whose picture is read back before the swap (rows from the top, the
    // window's size) and saved as test-output/<name>.png; with the seconds given or
    // the options' frame time (0 holds the game's clock: two pictures in a row then
    // differ only by what the test changed between them).
    std::vector<rgba8> frame_picture(const std::string& name, float seconds);
    std::vector<rgba8> frame_picture(const std::string& name);
    // Frames until the condition holds; false when it does not within the limits. What
    // a test asserts is the condition, reached after however many frames the machine
    // needed: the wait gives the game at least least_game_seconds of its own time (a
    // fade, a walk or a count-down gets all its frames, however slowly they come), and
    // goes on beyond that until the wall-time limit, which only ends a wait that would
    // hang (on the server, the X server or the mixer).
    template <class F>
    bool frames_until(F done, std::chrono::seconds limit = std::chrono::seconds(90), double least_game_seconds = 10)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const double from = game_seconds_;
        while (game_seconds_ - from < least_game_seconds || std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done())
                return true;
        }
        return false;
    }

    // What the interface drew in the last frame (drawn_text.h), and the centre of
    // the occurrence-th place a text is drawn (-1: the last): where a click on a
    // button by its label goes. False when it is not drawn.
    std::vector<drawn_glyph> drawn_glyphs() const;
    std::string drawn_text() const;
    bool text_centre(const std::string& text, float& x, float& y, int occurrence = 0) const;

    // Signs in as Ardo (humans, rogue) and enters the world through the front
    // screen's client; true once the hero stands on the level's terrain and the
    // session's other players are there.
    bool enter_world();
    // Enters the local test world (options::world) as ::enter_local_world below, with
    // the token its accounts file lists.
    bool enter_local_world(const std::string& level, const std::string& calling = "rogue");
    // The bytes mixed when the frame that entered the level ended.
    std::size_t entered_at_mix_byte() const { return entered_at_mix_byte_; }
    // The game seconds when that frame ended.
    double entered_at_game_seconds() const { return entered_at_game_seconds_; }

private:
    void frame(float seconds, std::vector<rgba8>* picture);

    temp_dir dir_;
    std::filesystem::path folder_;
    std::filesystem::path old_directory_;
    std::optional<std::string> old_config_home_;
    disk_mix mix_;
    std::shared_ptr<session_log> log_ = std::make_shared<session_log>();
    std::unique_ptr<test_game_server> server_;
    std::unique_ptr<vessarine::play_state> state_;
    std::string why_;
    float frame_seconds_;
    double game_seconds_ = 0;
    std::size_t entered_at_mix_byte_ = 0;
    double entered_at_game_seconds_ = 0;
};

// The local test world as a player comes into it, on a client that play started:
// signs in with the token (the world's accounts file lists it), makes the hero Ardo
// (humans, of the calling given) and enters, which puts a new hero in the town; for
// another level, stands him in the town's portal to it until the client has gone
// through, as a player walks there. Each call of `frame` is one pass of the window's loop. True
// once the hero stands in the level; false when a step did not come within the
// limit, which only ends a wait that would hang.
bool enter_local_world(vessarine::play_state& state, const std::function<void()>& frame, const std::string& token,
                       const std::string& level, std::chrono::seconds limit = std::chrono::seconds(90),
                       const std::string& calling = "rogue");

} // namespace zorl::test
