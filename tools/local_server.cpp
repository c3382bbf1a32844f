// The local test game server: the loopback server of the tests with its scripted
// world (tests/support/scripted_world.h, described in tests/support/README.md), for
// trying the client without a real server. It listens on 127.0.0.1 at a port the
// system picks, writes that port to the port file (whole, through a rename) and plays
// until SIGTERM or SIGINT, every connection at once. scripts/start.sh starts it beside
// the test website (tests/support/test_site.py), whose accounts file it reads the
// sign-in tokens from. It reads the item and skill tables from the data folder, so
// that its traders ask the client's prices and its schools are the client's.
//
//   local_server --accounts FILE --port-file FILE [--game-master ACCOUNT]
//                [--monsters N] [--players M] [--first-election HOURS] [--save FILE]
//                [--data FOLDER]
//
// --game-master names the account that signs in as a game master; --monsters and
// --players put that many more monsters and scripted players in the field (for the
// frame benchmarks); --first-election is how long until the first election day (53
// hours unless given; 0: the world starts on it); --save keeps the world in that file
// between runs (without it the world is forgotten when the server stops); --data is
// the game's data folder ("assets" beside the client, which is the default: ../assets
// from this program), and the level files beside it ("levels") give the ground the
// world stands its people on.
#include "game/items/item_defs.h"
#include "game/world/skills.h"
#include "tests/support/scripted_world.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: local_server --accounts FILE --port-file FILE [--game-master ACCOUNT] [--monsters N]"
                 " [--players M] [--first-election HOURS] [--save FILE] [--data FOLDER]\n";
    return 2;
}

bool read_count(const std::string& text, int& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0 && out <= 5000;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path accounts, port_file, data;
    zorl::test::world_options options;
    int first_election = int(std::chrono::duration_cast<std::chrono::hours>(options.first_election).count());
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--accounts")
            accounts = value;
        else if (option == "--port-file")
            port_file = value;
        else if (option == "--game-master")
            options.game_master = value;
        else if (option == "--save")
            options.save_file = value;
        else if (option == "--data")
            data = value;
        else if (option == "--monsters"             ? !read_count(value, options.field_monsters)
                     : option == "--players"        ? !read_count(value, options.field_players)
                     : option == "--first-election" ? !read_count(value, first_election)
                                                    : true)
            return usage();
    }
    options.first_election = std::chrono::hours(first_election);
    if (accounts.empty() || port_file.empty() || argc % 2 == 0)
        return usage();
    if (data.empty()) {
        std::error_code error;
        data = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "assets";
    }
    vessarine::load_item_defs(data);
    vessarine::load_skills(data);
    options.levels_folder = (data / "..").lexically_normal() / "levels";

    // Blocked before the server's threads start (they inherit the mask), then waited for.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto log = std::make_shared<zorl::test::session_log>();
    options.accounts_file = accounts;
    options.keep_requests = false;
    options.report = [](const std::string& line) { std::cout << "local_server: " << line << std::endl; };
    try {
        zorl::test::test_game_server server(zorl::test::world_session(log, options), true);
        const std::filesystem::path temporary = port_file.string() + ".part";
        std::ofstream(temporary) << server.port() << "\n";
        std::filesystem::rename(temporary, port_file);
        std::cout << "local_server: listening on 127.0.0.1:" << server.port() << ", " << vessarine::item_defs().size()
                  << " items, " << vessarine::skills().size() << " skills" << std::endl;
        int signal_number = 0;
        ::sigwait(&stop_signals, &signal_number);
    } catch (const std::exception& e) {
        std::cerr << "local_server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
