// The game's per-frame update, which the window calls once a frame before drawing
// (window_glfw::on_update), as one function per group of steps, run in a fixed
// order over play's state.
#pragma once

#include <cstdint>

namespace vessarine {

struct pad_action;
struct play_state;

// One frame; seconds since the last.
void update_frame(play_state& state, float seconds);

// The action bar's page after the pad's right (kind 3) or left (kind 4) on the pad:
// four pages, wrapping round.
std::uint64_t next_bar_page(std::uint64_t page, std::int32_t kind);

// One of the pad's actions of this frame. The caller runs them only while the world
// is in play and no text field has the keyboard.
void run_pad_action(play_state& state, const pad_action& action);

} // namespace vessarine
