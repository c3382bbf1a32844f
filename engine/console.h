// The one console helper: every diagnostic line of the engine and the game goes
// through console_line, which writes the colour escape, the pieces joined by ","
// (no spaces), the reset escape and a newline to standard output, as one write.
// Engine lines begin with their component's name ("audio: ", "bloom: ");
// game lines with "vessarine-vevoze: ". Control characters (bytes below 0x20 and
// 0x7f) are dropped from every piece, and a piece is cut after 200 characters with
// "..." (a name from the server may be 4096 bytes, a level name 65536), so a line
// stays readable whatever it quotes. Safe to call from any thread.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zorl {

enum class console_colour { green, yellow, red };

// The most characters of one piece a line shows.
inline constexpr std::size_t console_piece_characters = 200;

// The text without its control characters, for text from outside shown elsewhere.
std::string console_clean(std::string_view text);

// The finished line, escapes and newline included.
std::string console_format(console_colour colour, std::initializer_list<std::string_view> pieces);

void console_line(console_colour colour, std::initializer_list<std::string_view> pieces);

inline void console_green(std::initializer_list<std::string_view> pieces)
{
    console_line(console_colour::green, pieces);
}
inline void console_yellow(std::initializer_list<std::string_view> pieces)
{
    console_line(console_colour::yellow, pieces);
}
inline void console_red(std::initializer_list<std::string_view> pieces) { console_line(console_colour::red, pieces); }

} // namespace zorl
