/*
 * Copies fields of a settings record into the window and the 3D renderer through their setters.
 * Each function stands alone and returns at once without its target, so they can be called in any
 * order and before a window or renderer exists.
 */
#include "game/main/apply_settings.h"

#include "game/main/window_mode.h"

#include "engine/render/renderer_3d.h"
#include "engine/platform/window_glfw.h"

#include <GLFW/glfw3.h>

namespace vessarine {

namespace {
constexpr int background_fps = 20;
constexpr float no_distance_limit = 500000.0f; // world units

// A distance of 0, below 0 or NaN becomes 500000, so the layer stays enabled and is in effect not
// cut off.
zorl::layer_settings layer_at(float distance) { return {true, distance > 0.0f ? distance : no_distance_limit}; }
} // namespace

void apply_window_settings(const std::shared_ptr<zorl::window_glfw>& window, const settings& record)
{
    if (!window)
        return;
    window->set_frame_caps(record.max_fps, background_fps);
    // Vertical sync only while no cap paces the frames.
    window->set_vsync(record.vsync && record.max_fps <= 0);
}

void apply_render_settings(const std::shared_ptr<zorl::renderer_3d>& renderer, const settings& record)
{
    if (!renderer)
        return;
    renderer->set_layer(1, layer_at(record.prop_distance));
    renderer->set_layer(3, layer_at(record.npc_distance));
    renderer->set_layer(2, layer_at(record.monster_distance));

    auto& bloom = renderer->bloom();
    bloom.set_enabled(record.bloom);
    bloom.set_threshold(record.bloom_threshold);
    bloom.set_intensity(record.bloom_intensity);
    bloom.set_passes(record.bloom_passes);

    // The shadow pass stays off: `shadows` is only kept and saved. Size and
    // distance are still handed over.
    auto& shadows = renderer->shadow_map();
    shadows.set_size(record.shadow_resolution);
    shadows.set_distance(record.shadow_distance);
    shadows.set_enabled(false);
}

void apply_window_extras(const std::shared_ptr<zorl::window_glfw>& window)
{
    // The size limit goes straight to GLFW, which needs a created window behind the wrapper.
    if (!window || !window->glfw_window())
        return;
    // Only the minimum is set; GLFW_DONT_CARE leaves the maximum open.
    glfwSetWindowSizeLimits(window->glfw_window(), smallest_window_width, smallest_window_height, GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
}

void apply_window_mode(const std::shared_ptr<zorl::window_glfw>& window, const settings& record)
{
    if (!window)
        return;
    // Compared first, so applying an unchanged record doesn't switch the window again.
    const int wanted = window_mode_from_name(record.window_mode);
    if (window->window_mode() != wanted)
        window->set_window_mode(wanted);
}

} // namespace vessarine
