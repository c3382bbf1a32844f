// The loading screen's rules without a window: the bars' height, the percentage,
// the dots after a step, and which draws the throttle lets through.
#include "game/level/loading_screen.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(loading_screen, bars_frame_a_wide_band_and_are_at_least_an_eighth_high)
{
    const struct {
        float width, height, bar;
    } cases[] = {
        {1280, 800, (800 - 1280 / 2.39f) / 2},   // 132.22: the band is 535.56 high
        {800, 1280, (1280 - 800 / 2.39f) / 2},   // tall: 472.6
        {1920, 600, 75},                         // the band would be higher than the window: an eighth
        {1920, 1080, (1080 - 1920 / 2.39f) / 2}, // 16:9: 138.3, just above the eighth (135)
    };
    for (const auto& c : cases)
        EXPECT_NEAR(vessarine::loading_bar_height(c.width, c.height), c.bar, 1e-3f) << c.width << " x " << c.height;
    EXPECT_NEAR(vessarine::loading_bar_height(1280, 800), 132.22f, 0.01f);
}

TEST(loading_screen, percentage_rounds_halves_away_from_zero_within_0_to_100)
{
    const struct {
        float fraction;
        int percent;
    } cases[] = {{-0.2f, 0},   {0.0f, 0},   {0.125f, 13},
                 {0.124f, 12}, {0.42f, 42}, {0.995f, 100},
                 {1.0f, 100},  {1.3f, 100}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(vessarine::loading_percentage(c.fraction), c.percent) << c.fraction;
}

TEST(loading_screen, a_step_ending_in_a_letter_gets_dots_until_the_end)
{
    const struct {
        const char* message;
        float fraction;
        const char* shown;
    } cases[] = {
        {"Loading lights", 0.72f, "Loading lights..."},
        {"Loading scenery  3 / 20", 0.3f, "Loading scenery  3 / 20"},
        {"Entering the world", 1.0f, "Entering the world"},
        {"Almost there.", 0.9f, "Almost there."},
        {"", 0.5f, ""},
        {"Z", 0.0f, "Z..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vessarine::loading_message_text(c.message, c.fraction), c.shown) << c.message;
}

TEST(loading_screen, counted_steps_of_one_kind_are_drawn_at_most_thirty_times_a_second)
{
    EXPECT_EQ(vessarine::loading_message_stem("Loading scenery  12 / 50"), "Loading scenery  ");
    EXPECT_EQ(vessarine::loading_message_stem("Loading lights"), "Loading lights");
    EXPECT_EQ(vessarine::loading_message_stem("7 left"), "");

    const std::string stem = "Loading scenery  ";
    const struct {
        const char* what;
        std::string stem;
        bool force;
        double now;
        bool throttled;
    } cases[] = {
        {"the next count 10 ms later", stem, false, 10.010, true},
        {"the next count 40 ms later", stem, false, 10.040, false},
        {"another kind of step at once", "Loading lights", false, 10.001, false},
        {"a forced draw at once", stem, true, 10.001, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vessarine::loading_draw_throttled(c.stem, stem, c.force, c.now, 10.0), c.throttled) << c.what;
}

// Names and steps come from level files: they are drawn as plain text, never read
// as a format, and lose their control characters first.
TEST(loading_screen, names_and_steps_are_drawn_as_plain_text_without_control_characters)
{
    zorl::test::imgui_frame imgui;
    imgui.begin();
    const auto vertices_for = [](const std::string& name, const std::string& message) {
        zorl::test::scratch_draw_list list;
        vessarine::loading_frame frame;
        frame.width = 1280;
        frame.height = 800;
        frame.name = name;
        frame.message = message;
        frame.fraction = 0.4f;
        vessarine::draw_loading_frame(list.get(), frame);
        return list->VtxBuffer.Size;
    };
    const int plain = vertices_for("Town [31m", "Loading %s%n%s  1 / 2");
    EXPECT_EQ(vertices_for("Town \x1b[31m", "Loading %s%n%s\r\n  1 / 2\a"), plain);
    // Every glyph of a format directive is drawn: "%s" takes as much as "ab".
    EXPECT_EQ(vertices_for("Town [31m", "Loading ab%nab  1 / 2"), plain);
    imgui.end();
}

} // namespace
