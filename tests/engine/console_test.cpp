#include "engine/console.h"

#include <gtest/gtest.h>

TEST(console, pieces_are_joined_by_commas_between_escapes)
{
    EXPECT_EQ(zorl::console_format(zorl::console_colour::green, {"audio: ready"}), "\x1b[32maudio: ready\x1b[0m\n");
    EXPECT_EQ(zorl::console_format(zorl::console_colour::red, {"audio: could not load", "a.ogg", ":", "no such file"}),
              "\x1b[31maudio: could not load,a.ogg,:,no such file\x1b[0m\n");
    EXPECT_EQ(zorl::console_format(zorl::console_colour::yellow, {}), "\x1b[33m\x1b[0m\n");
}

TEST(console, a_line_goes_to_standard_output)
{
    testing::internal::CaptureStdout();
    zorl::console_red({"bloom: ", "x"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x1b[31mbloom: ,x\x1b[0m\n");
}
