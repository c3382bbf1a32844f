// Text from outside (the server, other players, the website, data files) as the
// windows show it. A line break in a refusal or a guild's news must not start a line
// of its own in the log, an escape must not reach the font, and a name thousands of
// characters long must not cross the screen: every window shows such text through
// here. Control characters go (engine/control_characters.h: the ASCII and C1 controls
// and those that turn text around for right-to-left scripts; a run of line breaks and
// tabs between words becomes one space, so the words stay apart); past the bound the
// text is cut at a character's start (a UTF-8 sequence counts as one character) and
// ends in "...".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vessarine::ui {

// The bounds: a name (a hero, a guild, a level, an item) and one line of text (a
// refusal, a piece of news, a chat text, a letter's subject).
inline constexpr std::size_t name_characters = 32;
inline constexpr std::size_t line_characters = 255;

// The text as one line, appended to out (which keeps its capacity).
void append_outside_line(std::string& out, std::string_view text, std::size_t most);
std::string outside_line(std::string_view text, std::size_t most = line_characters);
// The same keeping the text's line breaks (CR LF and a lone CR become LF), for a
// letter's body: every other control byte goes; most counts the line breaks too.
void append_outside_lines(std::string& out, std::string_view text, std::size_t most);

// outside_line in a buffer of its own, for names and lines drawn every frame
// without allocating: `ImGui::TextUnformatted(ui::outside_text(name).c_str())`.
class outside_text {
public:
    explicit outside_text(std::string_view text, std::size_t most = name_characters);
    outside_text(const outside_text&) = delete;
    outside_text& operator=(const outside_text&) = delete;

    const char* c_str() const { return text_; }
    const char* begin() const { return text_; }
    const char* end() const { return text_ + size_; }
    std::string_view view() const { return {text_, size_}; }
    bool empty() const { return size_ == 0; }

private:
    // line_characters of up to four bytes, "..." and the terminating zero.
    char text_[4 * line_characters + 4];
    std::size_t size_ = 0;
};

} // namespace vessarine::ui
