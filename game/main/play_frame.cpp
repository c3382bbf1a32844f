#include "game/main/play_frame.h"

#include "engine/platform/window_glfw.h"
#include "game/main/close_signals.h"
#include "game/main/play_state.h"
#include "game/main/play_world.h"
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

// The hero in the world: what the server sent, then (once there is a hero on
// ground) the movement, portals, the world around, the recall, the looks and the
// camera, in that order.
void update_world(play_state& state, float seconds)
{
    apply_server_state(state, seconds);
    if (!state.hero.user || !state.terrain)
        return;
    control_player(state, seconds);
    use_portals(state, seconds);
    update_surroundings(state, seconds);
    run_recall(state, seconds);
    update_looks(state, seconds);
    place_camera(state, seconds);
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
    update_world(state, seconds);
}

} // namespace vessarine
