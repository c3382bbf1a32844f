// The local test server as a program: what it refuses to start with, and a server
// started with every option, played by a client and stopped by SIGTERM.
#include "tests/support/world_fixture.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// inherits the test's environment.
extern char** environ;

namespace zorl::test {
namespace {

using vessarine::net::monster_event_kind;

// Uses the fixture's folder, accounts file and tokens but not its start(): the world runs in a
// child process. A child stays in running_ from run() until status_of() has reaped it, and
// TearDown() ends whatever is left.
struct local_server_program : world_fixture {
    // Starts the server with the arguments after its path, its output sent to a file.
    pid_t run(const std::vector<std::string>& args)
    {
        // Owns the text that argv points into, so it must be complete before the pointers are
        // taken and outlive the spawn; a growing vector would move its strings.
        std::vector<std::string> all{LOCAL_SERVER_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string output = (dir_ / "server.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Appending lets both streams, and several runs in one test, share the file without
        // overwriting each other.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t child = -1;
        // Returns an error number instead of setting errno; zero means that child holds a valid
        // process id.
        const int started = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(started, 0);
        if (started != 0)
            return -1;
        running_.push_back(child);
        return child;
    }

    // Waits for the server to end: its exit status, or 128 and the signal.
    int status_of(pid_t child)
    {
        int status = 0;
        // The check for a positive id matters, because waitpid(-1) would wait for any child. There
        // is no time limit, so the server must be about to end by itself or have been sent a
        // signal. An end by SIGKILL gives 128 + 9 = 137.
        if (child <= 0 || ::waitpid(child, &status, 0) != child)
            return -1;
        // Once reaped, the id may be given to another process, so TearDown() must not signal it.
        std::erase(running_, child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // A test that stopped early leaves no server behind.
    void TearDown() override
    {
        // SIGKILL cannot be caught or ignored, so the wait after it ends and leaves no zombie.
        for (const pid_t child : running_) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    std::vector<pid_t> running_;
};

TEST_F(local_server_program, refuses_to_start_without_its_files_or_with_an_option_it_cannot_read)
{
    const std::string accounts = accounts_.string(), port = (dir_ / "port").string();
    // In turn: no arguments, each required file missing, an option without its value, a value that
    // is no number, a negative one, a number with a letter after it, and an unknown option.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"--accounts", accounts},
        {"--port-file", port},
        {"--accounts", accounts, "--port-file", port, "--monsters"},
        {"--accounts", accounts, "--port-file", port, "--monsters", "many"},
        {"--accounts", accounts, "--port-file", port, "--players", "-1"},
        {"--accounts", accounts, "--port-file", port, "--first-election", "2x"},
        {"--accounts", accounts, "--port-file", port, "--colour", "red"},
    };
    for (const auto& args : refused) {
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(status_of(run(args)), 2) << shown;
    }
    EXPECT_FALSE(std::filesystem::exists(port));
}

TEST_F(local_server_program, plays_the_world_its_options_ask_for_and_keeps_it_when_stopped)
{
    const std::filesystem::path port = dir_ / "port", saved = dir_ / "world.json";
    const pid_t server = run({"--accounts", accounts_.string(), "--port-file", port.string(), "--game-master", "ann",
                              "--monsters", "2", "--players", "1", "--first-election", "0", "--save", saved.string()});
    ASSERT_GT(server, 0);
    // The port file is the sign that the server is up. 600 tries of 10 ms give it about six
    // seconds.
    for (int i = 0; i < 600 && !std::filesystem::exists(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int number = 0;
    // A file that is missing or unreadable leaves the number at 0, which the next check catches.
    std::ifstream(port) >> number;
    ASSERT_GT(number, 0) << "no port written";
    {
        // Lives in its own block so that the client is stopped before the server gets its signal.
        world_player p;
        p.c.connect("127.0.0.1", std::uint16_t(number));
        p.c.send_login_token(token_of("ann"));
        ASSERT_TRUE(p.until([&] { return p.c.state() == vessarine::net::connection_state::logged_in; }));
        p.c.send_create_character("Tess", "humans", "magician");
        // The accounts file is new and nothing was saved before, so the first hero listed can only
        // be Tess.
        ASSERT_TRUE(p.until([&] { return !p.c.characters().empty(); }));
        p.c.send_enter_world(p.c.characters()[0].id);
        ASSERT_TRUE(p.until([&] { return p.c.warchiefs().received; }));
        EXPECT_TRUE(p.c.is_game_master());
        EXPECT_EQ(p.c.warchiefs().seconds_to_election_day, 0) << "the world starts on election day";
        p.c.send_travel("wildmark", 0, 0, -64, 0);
        // players() leaves out Tess herself: Gorm and the one from --players make 2. The gate's
        // two ratlings and the two from --monsters make 4 spawns.
        ASSERT_TRUE(p.until([&] {
            return p.c.players().size() == 2 && std::count_if(p.monsters.begin(), p.monsters.end(), [](const auto& e) {
                                                    return e.event == monster_event_kind::spawned;
                                                }) == 4;
        })) << "Gorm, one rover, two ratlings and two more monsters";
    }
    ASSERT_EQ(::kill(server, SIGTERM), 0);
    // Waiting for the end comes before reading the saved file, so the server is done writing it.
    // Dying of the signal instead of ending in order would show as 128 + 15 = 143.
    EXPECT_EQ(status_of(server), 0);
    std::ifstream in(saved);
    ASSERT_TRUE(in) << "the world is not kept";
    const nlohmann::json kept = nlohmann::json::parse(in);
    ASSERT_EQ(kept["heroes"].size(), 1u);
    EXPECT_EQ(kept["heroes"][0]["name"], "Tess");
}

} // namespace
} // namespace zorl::test
