#include "game/main/apply_settings.h"

#include "engine/gpu/gpu_counts.h"
#include "engine/render/bloom.h"
#include "engine/render/renderer_3d.h"
#include "engine/platform/window_glfw.h"
#include "tests/support/window_test.h"

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, True) would clash with names in the headers above.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xutil.h>

namespace {

using gl_apply_settings = zorl::test::window_test;

TEST_F(gl_apply_settings, frame_caps_and_vertical_sync)
{
    struct row {
        int max_fps;
        bool vsync;
        int foreground;
        bool vsync_on;
    };
    const row rows[] = {
        {0, true, 0, true},    // unlimited: the display paces the frames
        {60, true, 60, false}, // a cap switches vertical sync off
        {10, true, 10, false}, {0, false, 0, false},
        {-5, true, 0, true}, // set in memory only; the window keeps no negative cap
    };
    for (const auto& r : rows) {
        vessarine::settings record;
        record.max_fps = r.max_fps;
        record.vsync = r.vsync;
        vessarine::apply_window_settings(window, record);
        EXPECT_EQ(window->foreground_cap(), r.foreground) << r.max_fps;
        EXPECT_EQ(window->background_cap(), 20) << r.max_fps;
        EXPECT_EQ(window->vsync(), r.vsync_on) << r.max_fps << " " << r.vsync;
        // With the window's limiter: unfocused, the smaller of the two caps.
        EXPECT_DOUBLE_EQ(zorl::frame_target_seconds(false, false, window->foreground_cap(), window->background_cap()),
                         1.0 / (r.foreground > 0 && r.foreground < 20 ? r.foreground : 20))
            << r.max_fps;
    }

    const int mode = window->window_mode();
    vessarine::apply_window_extras(window);
    EXPECT_EQ(window->window_mode(), mode);
    // The window manager is told the smallest size the heads-up display is laid out for.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(glfwGetX11Display(), glfwGetX11Window(window->glfw_window()), &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, vessarine::smallest_window_width);
    EXPECT_EQ(hints.min_height, vessarine::smallest_window_height);
}

TEST_F(gl_apply_settings, draw_distances_bloom_and_shadow_map)
{
    auto renderer = std::make_shared<zorl::renderer_3d>(window);
    renderer->shadow_map().set_enabled(true);

    vessarine::settings record;
    record.prop_distance = 0.0f; // what loading makes of a negative distance
    record.npc_distance = 75.0f;
    record.monster_distance = 140.0f;
    record.bloom = false;
    record.bloom_threshold = 0.25f;
    record.bloom_intensity = 1.5f;
    record.bloom_passes = 40; // out of range in memory: the bloom clamps it
    record.shadows = true;
    record.shadow_resolution = 8192;
    record.shadow_distance = 3.0f;
    for (int round = 0; round < 2; ++round) { // applying again changes nothing
        vessarine::apply_render_settings(renderer, record);
        struct row {
            int layer;
            float distance;
        };
        for (const row r : {row{1, 500000.0f}, row{3, 75.0f}, row{2, 140.0f}}) {
            EXPECT_TRUE(renderer->layer(r.layer).enabled) << r.layer;
            EXPECT_EQ(renderer->layer(r.layer).draw_distance, r.distance) << r.layer;
        }
        EXPECT_FALSE(renderer->bloom().enabled());
        EXPECT_EQ(renderer->bloom().threshold(), 0.25f);
        EXPECT_EQ(renderer->bloom().intensity(), 1.5f);
        EXPECT_EQ(renderer->bloom().passes(), 16);
        EXPECT_FALSE(renderer->shadow_map().enabled()) << "shadows stay off whatever the settings say";
        EXPECT_EQ(renderer->shadow_map().size(), 4096);
        EXPECT_EQ(renderer->shadow_map().distance(), 10.0f);
    }
    renderer.reset();
}

TEST_F(gl_apply_settings, applying_again_with_the_same_sizes_remakes_no_render_target)
{
    // The options apply on every frame of a slider's drag; only a new size may
    // remake the bloom's targets.
    auto renderer = std::make_shared<zorl::renderer_3d>(window);
    auto& bloom = renderer->bloom();
    ASSERT_TRUE(bloom.begin(64, 48));
    bloom.end();
    const std::uint32_t scene_target = bloom.scene_target().framebuffer;
    const zorl::gpu_object_counts made = zorl::live_gpu_objects();
    vessarine::settings record;
    for (int frame = 0; frame < 30; ++frame) {
        record.prop_distance = 20.0f + 10.0f * static_cast<float>(frame);
        record.bloom_threshold = 0.2f + 0.05f * static_cast<float>(frame);
        vessarine::apply_render_settings(renderer, record);
        vessarine::apply_window_settings(window, record);
        ASSERT_TRUE(bloom.begin(64, 48));
        bloom.end();
    }
    EXPECT_EQ(bloom.scene_target().framebuffer, scene_target);
    EXPECT_EQ(zorl::live_gpu_objects(), made) << zorl::gpu_object_changes(made, zorl::live_gpu_objects());
    renderer.reset();
}

TEST(apply_settings, empty_pointers_do_nothing)
{
    vessarine::apply_window_settings(nullptr, vessarine::settings{});
    vessarine::apply_render_settings(nullptr, vessarine::settings{});
    vessarine::apply_window_extras(nullptr);
    vessarine::apply_window_mode(nullptr, vessarine::settings{});
}

} // namespace
