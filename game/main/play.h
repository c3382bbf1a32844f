// The client's whole life: start-up in its fixed order, the engine's loop until the
// window closes, and shutdown in the reverse order of start-up. `main` calls it at
// once and returns its result.
#pragma once

namespace vessarine {

struct play_state;

// 0 after a normal close and when another copy already runs on this computer. The
// arguments are not read: everything that varies between runs comes from the
// settings files, the environment and the data files. An engine that cannot start
// (no display, no OpenGL 3.3) throws std::runtime_error with its message.
int play(int argc, char** argv);

// Start-up from the data sources to the per-frame callbacks (steps 4 to 29 of
// play_state.h) over a state whose folders are set, with the working directory where
// they resolve: the engine's window opens, the network thread connects to the
// settings' server. play runs the engine's loop after it; the benchmark drives the
// window's callbacks itself.
void start_play(play_state& state);

} // namespace vessarine
