// The game's key and mouse listeners, installed on the window's input handler at
// start-up; each works on play's state.
#pragma once

namespace vessarine {

struct play_state;

// Takes the window's input handler into the state, shows the cursor and appends the
// game's key, cursor and button listeners.
void add_input_listeners(play_state& state);

} // namespace vessarine
