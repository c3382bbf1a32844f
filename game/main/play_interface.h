// The game's interface for one frame: the heads-up display and the panels, drawn
// after the 3D scene (window_glfw::on_draw_ui; the engine's splash goes over it).
#pragma once

namespace vessarine {

struct interface_frame_context;
struct play_state;

void draw_interface(play_state& state);

// The interface's context over play's state, made once the HUD, the icons, the skills
// window and the chests exist; null before. The listeners reach the townsfolk's
// services through it.
interface_frame_context* interface_context(play_state& state);

} // namespace vessarine
