// Text from outside as the windows show it: control bytes out, line breaks between
// words as one space (or kept, for a letter's body), cut at a character's start.
#include "game/main/ui/ui_outside_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vessarine::ui;

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ui_outside_text, cleans_and_bounds_one_line)
{
    const std::string ae = "\xC3\xA6"; // two bytes, one character
    const struct {
        std::string text;
        std::size_t most;
        std::string shown;
    } cases[] = {
        {"Ardo", 32, "Ardo"},
        {"", 32, ""},
        {"hello %s%n##x", 32, "hello %s%n##x"},
        {"You may not.\r\nThe guild is full.", 255, "You may not. The guild is full."},
        {"one\n\n\ttwo\rthree", 255, "one two three"},
        {"\r\nnews\r\n", 255, "news"},
        {"  spaced  ", 255, "  spaced  "},
        {"\x1b[31mred\x1b[0m\x7f\x01", 255, "[31mred[0m"},
        // Right-to-left override, isolates, marks and C1 controls go without a space.
        {"Ann\xE2\x80\xAEnna", 32, "Annnna"},
        {"\xE2\x81\xA6"
         "ab\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C"
         "c\xC2\x85"
         "d\xC2\x9B",
         32, "abcd"},
        {"\xE2\x80\x99\xC2\xA9", 32, "\xE2\x80\x99\xC2\xA9"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef..."},
        {repeated(ae, 5), 3, repeated(ae, 3) + "..."},
        {"ab\ncd", 2, "ab..."},
        {repeated("x", 4000), 32, repeated("x", 32) + "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outside_line(c.text, c.most), c.shown) << c.text.substr(0, 40);
        const outside_text kept(c.text, c.most);
        EXPECT_EQ(std::string(kept.view()), c.shown);
        EXPECT_EQ(std::string(kept.c_str()), c.shown);
        std::string appended = "Ann: ";
        append_outside_line(appended, c.text, c.most);
        EXPECT_EQ(appended, "Ann: " + c.shown);
    }
}

TEST(ui_outside_text, the_frame_buffer_holds_the_longest_line_and_no_more)
{
    // The longest line of four-byte characters fills the buffer whole...
    const std::string wide = "\xF0\x9F\x90\x89"; // one character
    const outside_text longest(repeated(wide, static_cast<int>(line_characters)), line_characters);
    EXPECT_EQ(std::string(longest.view()), repeated(wide, static_cast<int>(line_characters)));
    // ...a bound past line_characters is held to it...
    const outside_text held(repeated("y", 4000), 100000);
    EXPECT_EQ(std::string(held.view()), repeated("y", static_cast<int>(line_characters)) + "...");
    // ...and bytes that are not UTF-8 (a lead byte followed by endless continuation
    // bytes) are cut where the buffer ends.
    const outside_text broken("\xE2" + repeated("\x80", 3000), line_characters);
    EXPECT_LE(broken.view().size(), 4 * line_characters + 3);
    EXPECT_EQ(broken.view().substr(broken.view().size() - 3), "...");
}

TEST(ui_outside_text, a_letters_body_keeps_its_lines)
{
    const struct {
        std::string text;
        std::size_t most;
        std::string shown;
    } cases[] = {
        {"Dear Ann,\r\nthe ale is cold.\n\nMaren", 100, "Dear Ann,\nthe ale is cold.\n\nMaren"},
        {"old\rmac\tline\x1b[2J", 100, "old\nmac line[2J"},
        {"to\xE2\x80\xAE\nyou", 100, "to\nyou"},
        {"ab\ncd", 3, "ab\n..."},
    };
    for (const auto& c : cases) {
        std::string shown = "kept: "; // appended to what the body already holds
        append_outside_lines(shown, c.text, c.most);
        EXPECT_EQ(shown, "kept: " + c.shown);
    }
}

} // namespace
