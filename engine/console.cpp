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
void append_clean(std::string& line, std::string_view piece)
{
    for (char c : piece) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f)
            line += c;
    }
}
} // namespace

std::string console_clean(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_clean(out, text);
    return out;
}

std::string console_format(console_colour colour, std::initializer_list<std::string_view> pieces)
{
    std::string line = escape_for(colour);
    bool first = true;
    for (std::string_view piece : pieces) {
        if (!first)
            line += ',';
        append_clean(line, piece);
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
