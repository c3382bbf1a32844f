#include "game/main/single_instance_lock.h"

#include "engine/console.h"
#include "game/main/folders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <unistd.h>

namespace vessarine {

namespace {
// The held lock's descriptor for the rest of the process's life; -1 while none is held.
int lock_descriptor = -1;
} // namespace

bool take_single_instance_lock()
{
    if (lock_descriptor >= 0)
        return true;
    const auto folder = config_dir();
    if (folder.empty()) {
        // Nowhere to keep the lock that every copy would find: the game runs unguarded.
        zorl::console_yellow({"vessarine-vevoze: running without the single-instance lock:",
                              "HOME and XDG_CONFIG_HOME name no absolute path"});
        return true;
    }
    const auto path = folder / "game.lock";
    // Close-on-exec: a child (curl, the browser opener) that inherited the
    // descriptor would share the lock and keep refusing later starts after the
    // game itself has exited.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return true;
    int refused = 0;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        refused = errno;
        if (refused != EINTR)
            break;
        refused = 0;
    }
    if (refused == EWOULDBLOCK) {
        // Another copy holds it.
        ::close(descriptor);
        return false;
    }
    if (refused != 0) {
        // The file system cannot lock (ENOLCK on some network mounts, for one): that
        // says nothing about another copy, so the game runs unguarded, as it does
        // when the file cannot be opened.
        ::close(descriptor);
        zorl::console_yellow(
            {"vessarine-vevoze: running without the single-instance lock:", path.string(), std::strerror(refused)});
        return true;
    }
    lock_descriptor = descriptor;
    return true;
}

void report_already_running() { std::cerr << "vessarine-vevoze: already running on this computer\n"; }

} // namespace vessarine
