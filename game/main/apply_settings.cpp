#include "game/main/apply_settings.h"

#include "engine/window_glfw.h"

namespace vessarine {

namespace {
constexpr int background_fps = 20;
} // namespace

void apply_window_settings(const std::shared_ptr<zorl::window_glfw>& window, const settings& record)
{
    if (!window) return;
    window->set_frame_caps(record.max_fps, background_fps);
    // Vertical sync only while no cap paces the frames.
    window->set_vsync(record.vsync && record.max_fps <= 0);
}

void apply_window_extras(const std::shared_ptr<zorl::window_glfw>& window) {}

} // namespace vessarine
