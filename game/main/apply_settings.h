// Hands the settings record's values to the engine: frame-rate caps and vertical
// sync to the window; draw distances, bloom and shadow-map parameters to the 3D
// renderer. Stateless: applying the same record again changes nothing
// visible, and a field changed later has no effect until it is applied again.
// The window mode is applied beside these by their callers.
#pragma once

#include "game/main/settings.h"

#include <memory>

namespace zorl {
class renderer_3d;
class window_glfw;
} // namespace zorl

namespace vessarine {

// Frame caps (max_fps while focused, 20 while not) and vertical sync, which is on
// only when max_fps leaves the frame rate unlimited. An empty pointer does nothing.
void apply_window_settings(const std::shared_ptr<zorl::window_glfw>& window, const settings& record);

// The draw distances of render layers 1 (props), 3 (townsfolk) and 2 (monsters),
// a distance of 0 meaning no limit; bloom; the shadow map's size and distance. The
// shadow map is switched off whatever `shadows` says. An empty pointer does nothing.
void apply_render_settings(const std::shared_ptr<zorl::renderer_3d>& renderer, const settings& record);

// The smallest the window can be made: the heads-up display keeps its pieces apart
// and clear of the bar down to this size, and no further.
inline constexpr int smallest_window_width = 900, smallest_window_height = 560;

// The window options beside the settings: the window is held to the smallest size
// above. An empty pointer does nothing.
void apply_window_extras(const std::shared_ptr<zorl::window_glfw>& window);

// Switches the window to the mode the record's window_mode names ("fullscreen" 2,
// "borderless" 1, anything else 0), only when the window is in another mode.
// An empty pointer does nothing.
void apply_window_mode(const std::shared_ptr<zorl::window_glfw>& window, const settings& record);

} // namespace vessarine
