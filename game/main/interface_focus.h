// Whether the interface holds the keyboard (a text field is being typed in or is
// about to be, a modal confirmation is up) or the mouse (the pointer is over a window)
// this frame, so that the world leaves them alone. False without an interface layer.
// Main thread only.
#pragma once

#include "engine/platform/imgui_layer.h"
#include "game/main/play_state.h"

namespace vessarine {

// A text field has the keyboard, or the chat's input is taking it (the chat key was
// pressed): what is typed until it has it is the input's, not the game's.
inline bool interface_takes_text(const play_state& state)
{
    return state.interface_layer && (state.interface_layer->wants_text_input() || state.interface.chat.taking_focus());
}

// A modal confirmation is up: the bag's throw-away confirmation (which answers
// Escape) or the trader's trade dialog (which answers only its buttons).
inline bool interface_confirmation_holds_keys(const play_state& state)
{
    return state.bag_window.holds_keys() || state.interface.counter.holds_keys();
}

// A text field or a modal confirmation has the keys: the game's key handling leaves
// them alone.
inline bool interface_takes_keys(const play_state& state)
{
    return interface_takes_text(state) || interface_confirmation_holds_keys(state);
}

inline bool interface_takes_mouse(const play_state& state)
{
    return state.interface_layer && state.interface_layer->wants_mouse();
}

} // namespace vessarine
