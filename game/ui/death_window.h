// The window shown while the hero is dead: who offers to raise the hero, or what
// getting up costs, and the one button that answers. Drawn by the per-frame
// interface exactly while the hero's unit exists and is not alive.
#pragma once

namespace vessarine {

struct interface_frame_context;

// True on the frame the button was pressed (the respawn was sent and, when the level
// has a spawn point for the hero's side, the hero stands on it).
bool draw_death_window(interface_frame_context& c);

} // namespace vessarine
