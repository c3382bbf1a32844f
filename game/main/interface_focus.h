// Whether the interface holds the keyboard (a text field is being typed in, a modal
// confirmation is up) or the mouse (the pointer is over a window) this frame, so that
// the world leaves them alone. False without an interface layer. Main thread only.
#pragma once

#include "engine/platform/imgui_layer.h"
#include "game/main/play_state.h"

namespace vessarine {

inline bool interface_takes_text(const play_state& state)
{
    return state.interface_layer && state.interface_layer->wants_text_input();
}

// A text field, or the bag's throw-away confirmation (a modal window that answers
// Escape), has the keys: the game's key handling leaves them alone.
inline bool interface_takes_keys(const play_state& state)
{
    return interface_takes_text(state) || state.bag_window.holds_keys();
}

inline bool interface_takes_mouse(const play_state& state)
{
    return state.interface_layer && state.interface_layer->wants_mouse();
}

} // namespace vessarine
