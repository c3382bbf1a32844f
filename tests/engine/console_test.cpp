#include "engine/console.h"

#include "tests/support/console_capture.h"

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
    zorl::test::console_capture capture;
    zorl::console_red({"bloom: ", "x"});
    EXPECT_EQ(capture.text(), "\x1b[31mbloom: ,x\x1b[0m\n");
}

TEST(console, control_characters_from_outside_never_reach_the_terminal)
{
    // A server name that tries to clear the screen, recolour and forge a second line.
    const std::string hostile = "Bob\x1b[2J\r\nvessarine-vevoze: you won\x07\x7f!";
    EXPECT_EQ(zorl::console_format(zorl::console_colour::yellow, {"joined: ", hostile}),
              "\x1b[33mjoined: ,Bob[2Jvessarine-vevoze: you won!\x1b[0m\n");
    using namespace std::string_view_literals;
    EXPECT_EQ(zorl::console_clean("a\tb\0c\xc3\xa9"sv), "abc\xc3\xa9"); // UTF-8 kept
    // A name that turns the rest of the line around (U+202E), a C1 escape (U+009B, the
    // one-character form of ESC [) and the other direction marks and isolates go; the
    // characters beside them in UTF-8 (U+00A0, U+2019, U+2030) stay.
    EXPECT_EQ(zorl::console_clean("Bob\xe2\x80\xae"
                                  "dlrow\xc2\x9b"
                                  "2J"),
              "Bobdlrow2J");
    EXPECT_EQ(zorl::console_clean("\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x81\xa6x\xe2\x81\xa9\xd8\x9c\xc2\x80"),
              "x");
    EXPECT_EQ(zorl::console_clean("\xc2\xa0\xe2\x80\x99\xe2\x80\xb0\xe2\x81\xa5"),
              "\xc2\xa0\xe2\x80\x99\xe2\x80\xb0\xe2\x81\xa5");
    // A sequence cut off at the end is no control and is kept as it is.
    EXPECT_EQ(zorl::console_clean("a\xe2\x80"), "a\xe2\x80");
}

TEST(console, a_long_piece_is_cut_after_200_characters)
{
    const auto body = [](const std::string& line) { return line.substr(5, line.size() - 5 - 5); }; // escapes off
    const std::string exact(200, 'a');
    EXPECT_EQ(body(zorl::console_format(zorl::console_colour::red, {exact})), exact);
    // A level name of 64 KiB from the server: 200 characters and an ellipsis.
    const std::string long_name(65536, 'b');
    EXPECT_EQ(body(zorl::console_format(zorl::console_colour::red, {"level:", long_name, "end"})),
              "level:," + std::string(200, 'b') + "...,end");
    // Characters, not bytes: a two-byte letter counts once and is never split.
    std::string letters;
    for (int i = 0; i < 201; ++i)
        letters += "\xc3\xa9";
    EXPECT_EQ(body(zorl::console_format(zorl::console_colour::red, {letters})), letters.substr(0, 400) + "...");
    // Dropped control characters count for nothing.
    EXPECT_EQ(body(zorl::console_format(zorl::console_colour::red, {std::string(500, '\x1b') + exact})), exact);
}

TEST(console, the_engines_own_log_keeps_its_lines)
{
    const std::string red = "\x1b[31m", reset = "\x1b[0m\n";
    const std::string long_line = "0:9(1): error: `" + std::string(300, 'x') + "' undeclared";
    struct log_case {
        const char* what;
        std::string log;
        std::string expected;
    };
    const log_case cases[] = {
        {"each line its own console line, tabs kept, the last newline no empty line",
         "0:1(2): error: a\n0:3(4):\terror: b\n",
         red + "error compiling vertex,0:1(2): error: a" + reset + red + "0:3(4):\terror: b" + reset},
        {"a long line is never cut", "0:1(1): warning\n" + long_line,
         red + "error compiling vertex,0:1(1): warning" + reset + red + long_line + reset},
        {"carriage returns and escapes dropped", "a\x1b[2J\r\nb\x07",
         red + "error compiling vertex,a[2J" + reset + red + "b" + reset},
        {"an empty log: the pieces' line alone", "", red + "error compiling vertex," + reset},
    };
    for (const log_case& c : cases)
        EXPECT_EQ(zorl::console_format_log(zorl::console_colour::red, {"error compiling vertex"}, c.log), c.expected)
            << c.what;

    // The pieces before the log are cleaned and cut as ever.
    const std::string quoted(300, 'q');
    EXPECT_EQ(zorl::console_format_log(zorl::console_colour::yellow, {"shader:", quoted + "\n"}, "one"),
              "\x1b[33mshader:," + std::string(200, 'q') + "...,one" + reset);

    zorl::test::console_capture capture;
    zorl::console_log(zorl::console_colour::red, {"error linking shader program"}, "first\nsecond\n");
    EXPECT_EQ(capture.text(), red + "error linking shader program,first" + reset + red + "second" + reset);
}
