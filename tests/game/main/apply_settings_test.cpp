#include "game/main/apply_settings.h"

#include "engine/window_glfw.h"
#include "tests/support/window_test.h"

#include <gtest/gtest.h>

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
        {0, true, 0, true},     // unlimited: the display paces the frames
        {60, true, 60, false},  // a cap switches vertical sync off
        {10, true, 10, false},
        {0, false, 0, false},
        {-5, true, 0, true},    // set in memory only; the window keeps no negative cap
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
}

TEST(apply_settings, an_empty_window_does_nothing)
{
    vessarine::apply_window_settings(nullptr, vessarine::settings{});
    vessarine::apply_window_extras(nullptr);
}

} // namespace
