#include "game/main/ui/ui_outside_text.h"

#include "engine/control_characters.h"

#include <algorithm>

namespace vessarine::ui {

namespace {

bool starts_character(unsigned char u) { return (u & 0xc0) != 0x80; }

// Walks text once, handing put() each byte to keep and break_line() each line break
// kept (keep_breaks) or run of breaks and tabs turned into a space (otherwise).
// Returns false when the text was cut at most characters.
template <class Put>
bool clean(std::string_view text, std::size_t most, bool keep_breaks, Put put)
{
    std::size_t characters = 0;
    bool pending_space = false;
    const auto counted = [&]() { return ++characters <= most; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (const std::size_t control = zorl::control_character_at(text, i)) {
            i += control - 1;
            if (control > 1)
                continue; // C1 and bidirectional controls go without a trace
            if (keep_breaks && (u == '\n' || u == '\r')) {
                if (u == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                if (!counted())
                    return false;
                put('\n');
            } else if (u == '\n' || u == '\r' || u == '\t') {
                pending_space = characters > 0;
            }
            continue;
        }
        if (starts_character(u)) {
            if (pending_space) {
                pending_space = false;
                if (!counted())
                    return false;
                put(' ');
            }
            if (!counted())
                return false;
        }
        put(text[i]);
    }
    return true;
}

} // namespace

void append_outside_line(std::string& out, std::string_view text, std::size_t most)
{
    if (!clean(text, most, false, [&](char c) { out += c; }))
        out += "...";
}

std::string outside_line(std::string_view text, std::size_t most)
{
    std::string out;
    out.reserve(std::min(text.size(), 4 * most + 3));
    append_outside_line(out, text, most);
    return out;
}

void append_outside_lines(std::string& out, std::string_view text, std::size_t most)
{
    if (!clean(text, most, true, [&](char c) { out += c; }))
        out += "...";
}

outside_text::outside_text(std::string_view text, std::size_t most)
{
    most = std::min(most, line_characters);
    // A character is at most four bytes when the text is UTF-8; a longer run of
    // continuation bytes (not UTF-8) is cut where the buffer ends.
    constexpr std::size_t room = sizeof text_ - 4;
    bool overflow = false;
    const bool whole = clean(text, most, false, [&](char c) {
        if (size_ < room)
            text_[size_++] = c;
        else
            overflow = true;
    });
    if (!whole || overflow) {
        text_[size_++] = '.';
        text_[size_++] = '.';
        text_[size_++] = '.';
    }
    text_[size_] = '\0';
}

} // namespace vessarine::ui
