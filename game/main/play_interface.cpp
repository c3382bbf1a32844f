#include "game/main/play_interface.h"

#include "engine/platform/imgui_layer.h"
#include "game/main/world_functions.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/play_state.h"

#include <imgui.h>

namespace vessarine {

// While the hero is not in the world the front screen fills the window. The heads-up
// display and the panels (game/ui/) are drawn here, between the interface layer's
// begin and end, while the hero plays.
void draw_interface(play_state& state)
{
    if (!state.interface_layer)
        return;
    state.interface_layer->begin_frame();
    if (state.front && !state.front->playing() && state.window) {
        const glm::vec2 size = window_size(*state.window);
        state.front->draw(ImVec2(size.x, size.y));
    }
    state.interface_layer->end_frame();
}

} // namespace vessarine
