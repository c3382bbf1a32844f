// The log: its 500-line cap, empty lines, following new lines, and where the
// window stands, through the interface harness.
#include "game/ui/log_panel.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

namespace {

using vessarine::log_panel;

// Adds lines to a log_panel and checks first what it stores, then what ImGui lays out from it. The
// drawing tests wrap log.draw in a lambda that ui.step runs for some frames, then read back the
// scroll from ImGui's own window list and the outer rectangle from the harness. The imgui_frame
// has to exist before drawing or reading, as the scroll helpers use ImGui's current context.
const ImVec4 log_white(1, 1, 1, 1);

TEST(ui_foundation_log_panel, keeps_the_newest_500_and_ignores_empty_text)
{
    log_panel log;
    // One line past the cap: "1" is dropped, so "2" becomes the front.
    for (int i = 1; i <= 501; ++i)
        log.add(std::to_string(i), log_white);
    ASSERT_EQ(log.lines().size(), 500u);
    EXPECT_EQ(log.lines().front().text, "2");
    EXPECT_EQ(log.lines().back().text, "501");

    log_panel quiet;
    quiet.add("", log_white);
    EXPECT_TRUE(quiet.lines().empty());
    EXPECT_FALSE(quiet.follow());
}

// The lines scroll in a child window, so the scroll is read from the window whose parent is the
// log. -1 means not found; no real scroll is negative.
float log_scroll()
{
    ImGuiWindow* log_window = ImGui::FindWindowByName("###log");
    if (!log_window)
        return -1;
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->ParentWindow == log_window)
            return w->Scroll.y;
    return -1;
}

float log_scroll_max()
{
    ImGuiWindow* log_window = ImGui::FindWindowByName("###log");
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->ParentWindow == log_window)
            return w->ScrollMax.y;
    return -1;
}

TEST(ui_foundation_log_panel, follows_new_lines_only_from_the_bottom)
{
    zorl::test::imgui_frame ui;
    log_panel log;
    const auto draw = [&] { log.draw(ImVec2(700, 700), ImVec2(400, 60)); };
    for (int i = 0; i < 60; ++i)
        log.add("line " + std::to_string(i), log_white);
    // ImGui knows a window's content height from the frame before and applies a scroll request on
    // a later one, so following needs several frames.
    ui.step(draw, 3);
    // With nothing to scroll, both values would be 0 and the next check would prove nothing.
    ASSERT_GT(log_scroll_max(), 0.0f);
    EXPECT_FLOAT_EQ(log_scroll(), log_scroll_max());
    EXPECT_FALSE(log.follow());

    log.add("another", log_white);
    ui.step(draw, 2);
    EXPECT_FLOAT_EQ(log_scroll(), log_scroll_max()); // at the bottom: follows

    // Scrolled up, a new line leaves the view where the reader put it.
    ui.mouse(ImVec2(900, 600), false); // inside the log, above the toolbar
    ui.wheel(5);
    ui.step(draw);
    const float reading = log_scroll();
    ASSERT_LT(reading, log_scroll_max() - 1);
    log.add("one more", log_white);
    ui.step(draw, 2);
    EXPECT_FLOAT_EQ(log_scroll(), reading);
}

TEST(ui_foundation_log_panel, stands_above_the_toolbar_or_in_the_corner)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    log_panel log;
    log.add("hello %s%n##x", log_white);
    // A toolbar of zero size stands for none: its position is ignored and the log goes 16 pixels
    // in from the screen's corner.
    ImVec2 toolbar_pos(500, 700), toolbar_size(0, 0);
    const auto draw = [&] { log.draw(toolbar_pos, toolbar_size); };
    ui.step(draw, 2);
    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("log", min, max));
    EXPECT_FLOAT_EQ(max.x, 1280 - 16);
    EXPECT_FLOAT_EQ(max.y, 800 - 16);
    EXPECT_FLOAT_EQ(max.x - min.x, 300);
    EXPECT_NE(ui.text_of(draw).find("hello%s%n##x"), std::string::npos);

    toolbar_size = ImVec2(420, 50);
    ui.step(draw, 2);
    ASSERT_TRUE(ui.window_rect("log", min, max));
    EXPECT_FLOAT_EQ(max.x, 500 + 420);
    EXPECT_FLOAT_EQ(max.y, 700 - 6);
    EXPECT_FLOAT_EQ(max.x - min.x, 420);
    EXPECT_FLOAT_EQ(max.y - min.y, 190);
}

} // namespace
