#include "game/main/close_signals.h"

#include <csignal>

namespace vessarine {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void request_close(int) { requested = 1; }

} // namespace

void close_on_signals()
{
    struct sigaction action {};
    action.sa_handler = request_close;
    sigemptyset(&action.sa_mask);
    // Reads and waits that the signal interrupts carry on rather than fail.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool close_requested() { return requested != 0; }

} // namespace vessarine
