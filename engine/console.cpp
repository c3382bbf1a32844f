#include "engine/console.h"

#include "engine/control_characters.h"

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
// Pieces often carry text from outside (the server, data files): control characters
// are dropped so that no piece can move the cursor, recolour the terminal, forge a line
// or turn the rest of the line around. A piece longer than `most` characters (UTF-8
// sequences counted as one) is cut at a character's start and ends in "...", so one
// message cannot fill the console.
void append_clean(std::string& line, std::string_view piece, std::size_t most)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (const std::size_t control = control_character_at(piece, i)) {
            i += control - 1;
            continue;
        }
        const auto u = static_cast<unsigned char>(piece[i]);
        if ((u & 0xc0) != 0x80 && ++characters > most) {
            line += "...";
            return;
        }
        line += piece[i];
    }
}

// One line of the engine's own log: its tabs kept, nothing cut, no other control.
void append_own(std::string& line, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') {
            line += '\t';
        } else if (const std::size_t control = control_character_at(text, i)) {
            i += control - 1;
        } else {
            line += text[i];
        }
    }
}

void append_pieces(std::string& line, std::initializer_list<std::string_view> pieces)
{
    bool first = true;
    for (std::string_view piece : pieces) {
        if (!first)
            line += ',';
        append_clean(line, piece, console_piece_characters);
        first = false;
    }
}

void write_out(const std::string& text)
{
    std::lock_guard lock(console_mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

constexpr std::string_view reset_and_newline = "\x1b[0m\n";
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
    append_pieces(line, pieces);
    line += reset_and_newline;
    return line;
}

void console_line(console_colour colour, std::initializer_list<std::string_view> pieces)
{
    write_out(console_format(colour, pieces));
}

std::string console_format_log(console_colour colour, std::initializer_list<std::string_view> pieces,
                               std::string_view log)
{
    std::string out = escape_for(colour);
    append_pieces(out, pieces);
    if (pieces.size() > 0)
        out += ',';
    if (!log.empty() && log.back() == '\n')
        log.remove_suffix(1);
    for (bool first = true;; first = false) {
        if (!first)
            out += escape_for(colour);
        const std::size_t end = log.find('\n');
        append_own(out, log.substr(0, end));
        out += reset_and_newline;
        if (end == std::string_view::npos)
            break;
        log.remove_prefix(end + 1);
    }
    return out;
}

void console_log(console_colour colour, std::initializer_list<std::string_view> pieces, std::string_view log)
{
    // One write, so that no other thread's line lands among the log's.
    write_out(console_format_log(colour, pieces, log));
}

} // namespace zorl
