// The one console helper: every diagnostic line of the engine and the game goes
// through console_line, which writes the colour escape, the pieces joined by ","
// (no spaces), the reset escape and a newline to standard output, as one write.
// Engine lines begin with their component's name ("audio: ", "bloom: ");
// game lines with "vessarine-vevoze: ". Every piece is taken as text from outside
// (the server, other players, the website, data files may be quoted in any of them):
// control characters (control_characters.h: ASCII, C1 and bidirectional) are dropped,
// and a piece is cut after 200 characters with "..." (a name from the server may be
// 4096 bytes, a level name 65536), so a line stays readable whatever it quotes. The
// engine's own multi-line logs (a shader's compile log) go through console_log
// instead, which keeps their lines. Safe to call from any thread.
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

// The pieces, then a log of the engine's own (a shader's compile or link log) as the
// last piece, kept as the lines it has: its first line ends the pieces' line and each
// further line is a console line of its own in the same colour. The log's lines keep
// their tabs and are never cut; other control characters (a carriage return before a
// newline among them) are dropped, and a newline at the end makes no empty line.
std::string console_format_log(console_colour colour, std::initializer_list<std::string_view> pieces,
                               std::string_view log);
void console_log(console_colour colour, std::initializer_list<std::string_view> pieces, std::string_view log);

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
