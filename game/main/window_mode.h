// The settings' window-mode text as the window's mode number.
#pragma once

#include <string_view>

namespace vessarine {

// Exactly "fullscreen" gives 2 (full screen), exactly "borderless" 1 (borderless
// full screen); anything else, "windowed", an empty text or other letter case, 0.
int window_mode_from_name(std::string_view name);

} // namespace vessarine
