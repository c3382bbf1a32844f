// The client's whole life: start-up in its fixed order, the engine's loop until the
// window closes, and shutdown in the reverse order of start-up. `main` calls it at
// once and returns its result.
#pragma once

namespace vessarine {

// 0 after a normal close and when another copy already runs on this computer. The
// arguments are not read: everything that varies between runs comes from the
// settings files, the environment and the data files. An engine that cannot start
// (no display, no OpenGL 3.3) throws std::runtime_error with its message.
int play(int argc, char** argv);

} // namespace vessarine
