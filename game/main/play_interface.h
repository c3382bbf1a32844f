// The game's interface for one frame: the heads-up display and the panels, drawn
// after the 3D scene (window_glfw::on_draw_ui; the engine's splash goes over it).
#pragma once

namespace vessarine {

struct play_state;

void draw_interface(play_state& state);

} // namespace vessarine
