// A stand-in for the client's first start-up steps, run as a separate process by
// the single-instance lock tests: it takes the lock exactly as start-up does and
// then, by its one argument,
//   exit   prints "locked" and exits;
//   hold   prints "locked" and waits to be killed;
//   spawn  starts "sleep 60" as a child (as the game starts curl or the browser),
//          prints "locked <child pid>" and waits to be killed.
// A refused start prints the refusal on standard error and exits with 0.
#include "game/main/single_instance_lock.h"

#include <cstdio>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "exit";
    if (!vessarine::take_single_instance_lock()) {
        vessarine::report_already_running();
        return 0;
    }
    if (mode == "spawn") {
        char sleep_name[] = "sleep";
        char sleep_time[] = "60";
        char* child_argv[] = {sleep_name, sleep_time, nullptr};
        pid_t child = 0;
        if (::posix_spawnp(&child, "sleep", nullptr, nullptr, child_argv, environ) != 0)
            return 2;
        std::printf("locked %d\n", int(child));
    } else {
        std::printf("locked\n");
    }
    std::fflush(stdout);
    if (mode == "exit")
        return 0;
    for (;;)
        ::pause();
}
