#include "engine/console.h"

#include <cstdio>
#include <mutex>

namespace zorl {

namespace {
std::mutex console_mutex;

const char* escape_for(console_colour colour)
{
    switch (colour) {
    case console_colour::green:
        return "\x1b[32m";
    case console_colour::yellow:
        return "\x1b[33m";
    case console_colour::red:
        return "\x1b[31m";
    }
    return "";
}
// Pieces often carry text from outside (the server, data files): control bytes are
// dropped so that no piece can move the cursor, recolour the terminal or forge a line.
// A piece longer than `most` characters (UTF-8 sequences counted as one) is cut at a
// character's start and ends in "...", so one message cannot fill the console.
void append_clean(std::string& line, std::string_view piece, std::size_t most)
{
    std::size_t characters = 0;
    for (char c : piece) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            continue;
        if ((u & 0xc0) != 0x80 && ++characters > most) {
            line += "...";
            return;
        }
        line += c;
    }
}
} // namespace

std::string console_clean(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_clean(out, text, text.size());
    return out;
}

std::string console_format(console_colour colour, std::initializer_list<std::string_view> pieces)
{
    std::string line = escape_for(colour);
    bool first = true;
    for (std::string_view piece : pieces) {
        if (!first)
            line += ',';
        append_clean(line, piece, console_piece_characters);
        first = false;
    }
    line += "\x1b[0m\n";
    return line;
}

void console_line(console_colour colour, std::initializer_list<std::string_view> pieces)
{
    const std::string line = console_format(colour, pieces);
    std::lock_guard lock(console_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace zorl
