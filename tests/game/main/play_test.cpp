// The whole client, started as a real process: where it finds its data, the lines it
// prints, the single-copy rule and how it ends.
#include "game/data/container_writer.h"
#include "game/data/data_manifest.h"
#include "tests/game/main/client_process.h"
#include "tests/game/main/x_screen.h"
#include "tests/game/main/x_window.h"
#include "tests/support/gl_context.h"
#include "tests/support/test_game_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using vessarine::test::client_process;
using vessarine::test::grab_screen;
using vessarine::test::private_x_server;
using vessarine::test::screen_image;

const std::string bundles_line = "\x1b[32mvessarine-vevoze: assets from their bundles\x1b[0m\n";
const std::string refusal = "vessarine-vevoze: already running on this computer\n";
// Printed once the engine, its shaders, the scene and the renderer's settings exist.
const std::string running_line = "vessarine-vevoze: drawing props to,";
const std::string pack_line = "\x1b[32mvessarine-vevoze: game data from data.pak\x1b[0m\n";

// A quest document the quest loader reports by name (a words_only that is not true
// or false), so the red line shows which copy of quests.json the client read.
std::string quests_marked(const std::string& marker)
{
    return R"({"quests": [{"id": ")" + marker + R"(", "words_only": "yes"}]})";
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Started from a working directory that holds nothing, with plain files, bundles or
// a data pack beside the executable: the copy of quests.json that is read shows
// where the client looked.
TEST(client_start, finds_its_data_beside_the_executable)
{
    struct case_ {
        const char* name;
        bool bundles;
        bool pack;
        const char* read; // the marker of the quests.json that must be read
    };
    const case_ cases[] = {
        {"plain files", false, false, "from_disk"},
        {"bundles", true, false, "from_bundle"},
        {"data pack", false, true, "from_pack"},
        {"bundles and data pack", true, true, "from_pack"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::test::temp_dir dir;
        const fs::path program = vessarine::test::stage_client(dir / "client");
        fs::remove(dir / "client/assets/quests"); // a folder of its own, not the staged one
        dir.write("client/assets/quests/quests.json", quests_marked("from_disk"));
        const std::string entry = "assets/quests/quests.json";
        if (c.bundles) {
            dir.write("client/assets/game.vsa",
                      vessarine::write_asset_bundle({{entry, quests_marked("from_bundle")}}, true));
        }
        if (c.pack)
            dir.write("client/data.pak", vessarine::write_data_pack({{entry, quests_marked("from_pack")}}));
        fs::create_directory(dir / "elsewhere");

        client_process client(program, dir / "elsewhere", dir / "config");
        const std::string read_line = "quest " + std::string(c.read) + ",";
        EXPECT_TRUE(client.wait_for_output(read_line)) << client.out() << client.err();
        client.send(SIGTERM);
        const auto end = client.finish();
        EXPECT_EQ(end.status, 0) << end.err;
        EXPECT_EQ(end.out.find(bundles_line) != std::string::npos, c.bundles) << end.out;
        EXPECT_EQ(end.out.find(pack_line) != std::string::npos, c.pack) << end.out;
        // The green lines in start-up order: the data sources, then the draw distances.
        const auto bundles_at = end.out.find(bundles_line), pack_at = end.out.find(pack_line);
        const auto drawing_at = end.out.find(running_line);
        EXPECT_NE(drawing_at, std::string::npos);
        if (c.bundles && c.pack) {
            EXPECT_LT(bundles_at, pack_at);
        }
        if (c.pack) {
            EXPECT_LT(pack_at, drawing_at);
        }
        if (c.bundles) {
            EXPECT_LT(bundles_at, drawing_at);
        }
        for (const char* other : {"from_disk", "from_bundle", "from_pack"}) {
            if (std::string(other) != c.read) {
                EXPECT_EQ(end.out.find(other), std::string::npos) << end.out;
            }
        }
    }
}

TEST(client_start, a_second_copy_is_refused_while_the_first_runs)
{
    zorl::test::temp_dir dir;
    const fs::path program = vessarine::test::stage_client(dir / "client");
    client_process first(program, dir.path(), dir / "config");
    ASSERT_TRUE(first.wait_for_output(running_line)) << first.out() << first.err();

    client_process second(program, dir.path(), dir / "config");
    const auto refused = second.finish();
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.err, refusal);
    EXPECT_EQ(refused.out, "") << "the refused copy opened no window and read no data";

    EXPECT_TRUE(first.running()) << "the first copy was disturbed";
    first.send(SIGTERM);
    EXPECT_EQ(first.finish().status, 0);
}

TEST(client_start, an_engine_that_cannot_start_ends_the_process_with_its_message)
{
    zorl::test::temp_dir dir;
    const fs::path program = vessarine::test::stage_client(dir / "client");
    client_process client(program, dir.path(), dir / "config", {"DISPLAY", "WAYLAND_DISPLAY"});
    const auto end = client.finish();
    EXPECT_GT(end.status, 0) << "a failed start must not look like a normal end";
    EXPECT_NE(end.err.find("fatal_error: could not initialize glfw"), std::string::npos) << end.err;
    EXPECT_NE(end.out.find("window: no display"), std::string::npos) << "the likely cause is named: " << end.out;
    EXPECT_EQ(end.out.find(running_line), std::string::npos);
}

// A display whose GL stops below 3.3 (Mesa told to offer 3.2): GLEW's fatal text, and
// a line that names the likely cause.
TEST(client_start, a_display_without_gl_33_names_the_likely_cause)
{
    zorl::test::temp_dir dir;
    const fs::path program = vessarine::test::stage_client(dir / "client");
    ::setenv("MESA_GL_VERSION_OVERRIDE", "3.2", 1);
    client_process client(program, dir.path(), dir / "config");
    ::unsetenv("MESA_GL_VERSION_OVERRIDE");
    const auto end = client.finish();
    EXPECT_GT(end.status, 0);
    EXPECT_NE(end.err.find("fatal_error: could not initialize glew"), std::string::npos) << end.err;
    EXPECT_NE(end.out.find("window: OpenGL 3.3 core is not available"), std::string::npos) << end.out;
}

// SIGTERM and SIGINT ask the window to close; the run then ends as after a close by
// the player: status 0, nothing of the process left, the settings file untouched.
TEST(client_shutdown, a_close_request_ends_the_run_and_saves_nothing)
{
    const struct {
        const char* name;
        int signal_number;
        const char* settings; // settings.json before the run; null for none
        const char* distances;
    } cases[] = {
        {"SIGTERM with settings", SIGTERM, R"({"prop_distance": 12.5, "npc_distance": 0, "monster_distance": 140.25})",
         "drawing props to,12.5,npcs to,0,monsters to,140.25"},
        {"SIGINT without settings", SIGINT, nullptr, "drawing props to,220,npcs to,160,monsters to,140"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::test::temp_dir dir;
        const fs::path program = vessarine::test::stage_client(dir / "client");
        const fs::path settings_file = dir / "config/vessarine/settings.json";
        if (c.settings)
            dir.write("config/vessarine/settings.json", c.settings);

        client_process client(program, dir.path(), dir / "config");
        ASSERT_TRUE(client.wait_for_output(running_line)) << client.out() << client.err();
        // A few frames of the loop before the request.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(client.running()) << client.err();
        client.send(c.signal_number);
        const auto end = client.finish();

        EXPECT_EQ(end.status, 0) << end.err;
        EXPECT_FALSE(client.left_running()) << "a process of the client outlived it";
        // Started from another folder, it still found every shader, font, picture and
        // cursor beside the executable: nothing was reported missing or broken.
        EXPECT_EQ(end.out.find("\x1b[31m"), std::string::npos) << end.out;
        const std::string line = "\x1b[32mvessarine-vevoze: " + std::string(c.distances) + "\x1b[0m\n";
        const auto first = end.out.find(line);
        EXPECT_NE(first, std::string::npos) << end.out;
        EXPECT_EQ(end.out.find(line, first + 1), std::string::npos) << "printed once";
        if (c.settings) {
            EXPECT_EQ(read_file(settings_file), c.settings);
        } else {
            EXPECT_FALSE(fs::exists(settings_file));
        }
        if (fs::exists(settings_file.parent_path())) {
            for (const auto& entry : fs::directory_iterator(settings_file.parent_path()))
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
    }
}

// How much of a rectangle of the screen the client's front screen covers: the share
// of a grid of points (80 pixels apart) that differ both from the bare screen before
// the client started and from the 3D renderer's grey. The front screen's picture is
// dark towards its edges under the vignette, so a few points may match the bare
// (black) screen.
double share_covered(const screen_image& shot, const screen_image& bare, int width, int height)
{
    int covered = 0, all = 0;
    for (int y = 40; y < height; y += 80) {
        for (int x = 40; x < width; x += 80) {
            const auto seen = shot.at(x, y);
            ++all;
            if (!zorl::test::near(seen, bare.at(x, y), 2) && !zorl::test::near(seen, {128, 128, 128, 255}, 2))
                ++covered;
        }
    }
    return all ? double(covered) / all : 0.0;
}

// The running client's window on the X screen, saved as test-output/client_window*.png:
// first while the engine's splash may still show, then once the splash has gone and
// the front screen fills it. There is no window manager: a window sits at the
// screen's top-left corner. The window mode from the settings is applied before the
// first frame: a window of its own size, or the whole screen when borderless.
TEST(client_window, shows_on_the_screen_in_the_mode_of_the_settings)
{
    const struct {
        const char* name;
        const char* settings;
        int width, height; // the part of the screen the window covers
    } cases[] = {
        {"client_window", nullptr, 1280, 800},
        {"client_window_windowed", R"({"window_mode": "windowed"})", 1280, 800},
        {"client_window_borderless", R"({"window_mode": "borderless"})", 1920, 1080},
    };
    private_x_server screen;
    ASSERT_TRUE(screen.ready()) << "no X server of the test's own (Xvfb)";
    const std::optional<screen_image> bare = grab_screen();
    ASSERT_TRUE(bare) << "xwd could not dump the X screen";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::test::temp_dir dir;
        const fs::path program = vessarine::test::stage_client(dir / "client");
        if (c.settings)
            dir.write("config/vessarine/settings.json", c.settings);
        client_process client(program, dir.path(), dir / "config");
        ASSERT_TRUE(client.wait_for_output(running_line)) << client.out() << client.err();

        std::optional<screen_image> shot;
        bool first = true, shown = false;
        const auto deadline = std::chrono::steady_clock::now() + seconds(60);
        while (!shown && std::chrono::steady_clock::now() < deadline && client.running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            shot = grab_screen();
            if (!shot || shot->width < 1920 || shot->height < 1080)
                continue;
            if (first)
                zorl::test::save_png(std::string(c.name) + "_start", shot->width, shot->height, shot->pixels);
            first = false;
            shown = share_covered(*shot, *bare, c.width, c.height) >= 0.9;
        }
        ASSERT_TRUE(shot) << "no screenshot of the 1920 by 1080 test screen";
        zorl::test::save_png(c.name, shot->width, shot->height, shot->pixels);
        EXPECT_TRUE(shown) << "covered: " << share_covered(*shot, *bare, c.width, c.height);
        if (c.width < 1920) {
            EXPECT_TRUE(zorl::test::near(shot->at(1600, 950), bare->at(1600, 950), 2)) << "nothing beyond the window";
        }
        client.send(SIGTERM);
        EXPECT_EQ(client.finish().status, 0);
    }
}

// Started from another working directory with no server to reach: the engine's
// splash, then the front screen over the whole of a 1280 by 800 window titled
// "Vessarine Vevoze" (saved as test-output/client_front_screen.png). Closing the
// window as a window manager asks it to ends the run with status 0 and nothing of
// the process left.
TEST(client_window, shows_the_front_screen_and_ends_when_the_window_is_closed)
{
    private_x_server screen;
    ASSERT_TRUE(screen.ready()) << "no X server of the test's own (Xvfb)";
    const std::optional<screen_image> before = grab_screen();
    ASSERT_TRUE(before) << "xwd could not dump the X screen";
    zorl::test::temp_dir dir;
    const fs::path program = vessarine::test::stage_client(dir / "client");
    fs::create_directory(dir / "elsewhere");
    client_process client(program, dir / "elsewhere", dir / "config");
    ASSERT_TRUE(client.wait_for_output(running_line)) << client.out() << client.err();

    vessarine::test::x_display x;
    ASSERT_TRUE(x.open());
    std::optional<vessarine::test::x_window_found> window;
    std::optional<screen_image> shot;
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + seconds(60);
    while (!shown && std::chrono::steady_clock::now() < deadline && client.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        window = x.find("Vessarine Vevoze");
        shot = grab_screen();
        shown = window && shot && share_covered(*shot, *before, 1280, 800) >= 0.9;
    }
    ASSERT_TRUE(shot);
    zorl::test::save_png("client_front_screen", shot->width, shot->height, shot->pixels);
    ASSERT_TRUE(window) << "no window titled \"Vessarine Vevoze\"";
    EXPECT_EQ(window->width, 1280);
    EXPECT_EQ(window->height, 800);
    EXPECT_TRUE(shown) << "the front screen does not cover the window";
    EXPECT_TRUE(zorl::test::near(shot->at(1600, 950), before->at(1600, 950), 2)) << "nothing outside the window";

    ASSERT_TRUE(x.ask_to_close(window->id));
    const auto end = client.finish();
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_FALSE(client.left_running());
    EXPECT_EQ(end.out.find("\x1b[31m"), std::string::npos) << "nothing reported missing or broken: " << end.out;
}

// The settings name a game server on this machine: once the window is up, the network
// thread greets it with the digests of the data beside the executable.
TEST(client_server, a_loopback_server_is_greeted_with_the_data_manifest)
{
    std::optional<zorl::test::game_hello> hello;
    zorl::test::test_game_server server([&](zorl::test::test_game_server::peer& peer) { hello = peer.read_hello(); });
    zorl::test::temp_dir dir;
    const fs::path program = vessarine::test::stage_client(dir / "client");
    dir.write("config/vessarine/settings.json",
              R"({"server_host": "127.0.0.1", "server_port": )" + std::to_string(server.port()) + "}");
    client_process client(program, dir.path(), dir / "config");
    ASSERT_TRUE(server.wait_scripts(1, seconds(60))) << client.out() << client.err();
    ASSERT_TRUE(hello) << "no greeting";

    const fs::path staged = zorl::test::binary_dir();
    const vessarine::data_digests manifest = vessarine::data_manifest(staged / "assets", staged / "levels");
    EXPECT_FALSE(manifest.empty());
    EXPECT_EQ(hello->digests, manifest);
    EXPECT_EQ(hello->count, manifest.size());

    client.send(SIGTERM);
    const auto end = client.finish();
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_FALSE(client.left_running());
}

} // namespace
