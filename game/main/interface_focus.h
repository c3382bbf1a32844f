// Whether the interface holds the keyboard (a text field is being typed in) or the
// mouse (the pointer is over a window) this frame, so that the world leaves them
// alone. False without an interface layer. Main thread only.
#pragma once

#include "engine/platform/imgui_layer.h"
#include "game/main/play_state.h"

namespace vessarine {

inline bool interface_takes_text(const play_state& state)
{
    return state.interface_layer && state.interface_layer->wants_text_input();
}

inline bool interface_takes_mouse(const play_state& state)
{
    return state.interface_layer && state.interface_layer->wants_mouse();
}

} // namespace vessarine
