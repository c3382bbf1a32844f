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

// While the chat's input is taking the keyboard, the interface's next frame is given
// none of the input heard meanwhile: it waits, in order, for the frame in which the
// input has the keyboard. The chat key asks for it, and each frame again while the
// input is on its way.
void hold_input_for_chat(play_state& state);

} // namespace vessarine
