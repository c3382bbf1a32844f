#include "game/main/play_frame.h"

#include "engine/platform/window_glfw.h"
#include "game/main/close_signals.h"
#include "game/main/play_state.h"
#include "game/ui/hud_layout.h"

namespace vessarine {

namespace {

// One layout of the HUD for the whole frame.
void lay_out_interface(play_state& state) { hud::set_layout(false, state.record.left_handed); }

// A signal's request to close closes the window; the loop ends after this frame.
void honour_close_request(play_state& state)
{
    if (close_requested())
        state.window->close();
}

// The spell effects age, fade and leave. The target ring and the aim marker are
// shown or hidden before this, once there is a target and an aimed spell.
void update_effects(play_state& state, float seconds)
{
    if (state.effects)
        state.effects->update(seconds);
}

} // namespace

// Each group of steps is one function above, called here in the frame's order. New
// groups (the network's messages, the player and the world, the camera, the
// effects, the interface's state) go after honour_close_request, in the order the
// frame runs them.
void update_frame(play_state& state, float seconds)
{
    lay_out_interface(state);
    honour_close_request(state);
    update_effects(state, seconds);
}

} // namespace vessarine
