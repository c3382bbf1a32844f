// The local test game server: the loopback server of the tests with its scripted
// world (tests/support/scripted_world.h), for trying the client without a real
// server. It listens on 127.0.0.1 at a port the system picks, writes that port to
// the port file (whole, through a rename) and plays until SIGTERM or SIGINT.
// scripts/start.sh starts it beside the test website (tests/support/test_site.py),
// whose accounts file it reads the sign-in tokens from.
//
//   local_server --accounts FILE --port-file FILE
#include "tests/support/scripted_world.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <pthread.h>

namespace {

int usage()
{
    std::cerr << "usage: local_server --accounts FILE --port-file FILE\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path accounts, port_file;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--accounts")
            accounts = argv[i + 1];
        else if (option == "--port-file")
            port_file = argv[i + 1];
        else
            return usage();
    }
    if (accounts.empty() || port_file.empty() || argc % 2 == 0)
        return usage();

    // Blocked before the server's thread starts (it inherits the mask), then waited for.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto log = std::make_shared<zorl::test::session_log>();
    zorl::test::world_options options;
    options.accounts_file = accounts;
    options.keep_requests = false;
    options.report = [](const std::string& line) { std::cout << "local_server: " << line << std::endl; };
    try {
        zorl::test::test_game_server server(zorl::test::world_session(log, options));
        const std::filesystem::path temporary = port_file.string() + ".part";
        std::ofstream(temporary) << server.port() << "\n";
        std::filesystem::rename(temporary, port_file);
        std::cout << "local_server: listening on 127.0.0.1:" << server.port() << std::endl;
        int signal_number = 0;
        ::sigwait(&stop_signals, &signal_number);
    } catch (const std::exception& e) {
        std::cerr << "local_server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
