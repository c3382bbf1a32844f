// The single-instance lock: an exclusive flock on game.lock in the configuration
// folder, taken once at start-up and held until the process ends (the kernel
// drops it however the process ends, so no stale lock is ever left behind).
#pragma once

namespace vessarine {

// True when start-up may go on: this process holds the lock, or the lock file
// cannot be opened at all, or its file system cannot lock (the game then runs
// unguarded rather than not at all; the last case with one yellow line). False only
// when another process holds it (flock refuses with EWOULDBLOCK). A second call returns true at once.
// Main thread, before any other thread exists.
bool take_single_instance_lock();

// Writes "vessarine-vevoze: already running on this computer" to standard error.
void report_already_running();

} // namespace vessarine
