/*
 * Checks by a table that window_mode_from_name matches exactly: another letter case or an added
 * space gives 0, as do "windowed" and an empty name.
 */
#include "game/main/window_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(window_mode_from_name, only_the_two_exact_names_leave_the_window_windowed)
{
    const struct {
        const char* name;
        int mode;
    } cases[] = {
        {"fullscreen", 2}, {"borderless", 1},  {"windowed", 0},   {"", 0},
        {"Fullscreen", 0}, {"fullscreen ", 0}, {"BORDERLESS", 0}, {"full screen", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vessarine::window_mode_from_name(c.name), c.mode) << '"' << c.name << '"';
}

} // namespace
