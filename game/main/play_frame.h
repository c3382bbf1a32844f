// The game's per-frame update, which the window calls once a frame before drawing
// (window_glfw::on_update), as one function per group of steps, run in a fixed
// order over play's state.
#pragma once

namespace vessarine {

struct play_state;

// One frame; seconds since the last.
void update_frame(play_state& state, float seconds);

} // namespace vessarine
