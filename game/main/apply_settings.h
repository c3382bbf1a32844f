// Hands the settings record's values to the engine: frame-rate caps and vertical
// sync to the window. Stateless: applying the same record again changes nothing
// visible, and a field changed later has no effect until it is applied again.
// The window mode is applied beside these by their callers.
#pragma once

#include "game/main/settings.h"

#include <memory>

namespace zorl {
class window_glfw;
}

namespace vessarine {

// Frame caps (max_fps while focused, 20 while not) and vertical sync, which is on
// only when max_fps leaves the frame rate unlimited. An empty pointer does nothing.
void apply_window_settings(const std::shared_ptr<zorl::window_glfw>& window, const settings& record);

// Nothing yet: the place where further window options go in both apply sequences.
void apply_window_extras(const std::shared_ptr<zorl::window_glfw>& window);

} // namespace vessarine
