/*
 * Turns chat text into runs that can be drawn one after another, and limits what the chat input
 * holds. split_links_reusing walks the text, giving plain stretches to split_words and links to
 * add_link; both take their runs from next_run, which advances the shared count of runs in use.
 * split_links and plain_text are built on that walk. Nothing is kept here between calls: the
 * caller owns the list.
 */
#include "game/ui/chat_links.h"

#include "game/items/item_colours.h"
#include "game/items/item_defs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vessarine::chat {

namespace {

// The next run to write: a kept one, emptied, or a new one.
text_run& next_run(std::vector<text_run>& out, std::size_t& used)
{
    // Past the kept runs the list grows, which may move its elements, so a returned reference
    // holds only until the next call. A kept run has every field reset; a field added to text_run
    // needs its reset here too.
    if (used == out.size()) {
        ++used;
        return out.emplace_back();
    }
    text_run& run = out[used++];
    run.text.clear();
    run.colour = 0;
    run.item_id.clear();
    run.plus = 0;
    run.fixed = false;
    run.width = 0;
    return run;
}

void split_words(std::string_view plain, std::uint32_t colour, std::vector<text_run>& out, std::size_t& used)
{
    std::size_t start = 0;
    while (start < plain.size()) {
        // "go  on" with two spaces gives "go ", " " and "on": the second space becomes a run of
        // its own, and the runs joined give the text back unchanged.
        const std::size_t space = plain.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? plain.size() : space + 1;
        text_run& run = next_run(out, used);
        run.text.assign(plain.substr(start, end - start));
        run.colour = colour;
        start = end;
    }
}

// The level as strtol reads it (leading blanks, a sign, digits to the first other
// character, nothing readable: 0), clamped to 0..255. Read in place: the blanks and
// zeros before the digits may be of any length, and a copy for strtol would cost an
// allocation for every link every frame.
std::uint8_t read_level(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    unsigned value = 0;
    // Capping at 256 on each digit keeps a long number from overflowing: "999" goes 9, 99, 256 and
    // comes out as 255.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(value * 10 + static_cast<unsigned>(text[at] - '0'), 256u);
    return negative ? 0 : static_cast<std::uint8_t>(std::min(value, 255u));
}

void add_link(std::string_view inner, std::vector<text_run>& out, std::size_t& used)
{
    std::string_view id = inner;
    std::uint8_t level = 0;
    // The last colon splits, so "a:b:3" is item "a:b" at level 3.
    if (const std::size_t colon = inner.rfind(':'); colon != std::string_view::npos) {
        id = inner.substr(0, colon);
        level = read_level(inner.substr(colon + 1));
    }
    text_run& run = next_run(out, used);
    run.item_id.assign(id);
    run.plus = level;
    const item_def* def = find_item_def(run.item_id);
    run.text.assign("[");
    run.text.append(def ? def->name : run.item_id);
    if (level > 0) {
        char digits[8];
        const int length = std::snprintf(digits, sizeof digits, " +%u", static_cast<unsigned>(level));
        run.text.append(digits, static_cast<std::size_t>(length));
    }
    run.text.push_back(']');
    if (def) {
        const glm::vec3 c = rarity_colour(def->rarity);
        run.colour = pack_colour(ImVec4(c.r, c.g, c.b, 1.0f));
    } else {
        run.colour = IM_COL32(255, 255, 255, 255);
    }
}

} // namespace

std::size_t split_links_reusing(std::string_view text, std::uint32_t colour, std::vector<text_run>& out,
                                std::size_t used)
{
    // A count beyond the list would make next_run index past its end.
    used = std::min(used, out.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // "see [[cap:2]] now" yields "see ", the link, " " and "now".
        const std::size_t open = text.find("[[", at);
        const std::size_t close = open == std::string_view::npos ? open : text.find("]]", open + 2);
        if (open == std::string_view::npos || close == std::string_view::npos) {
            split_words(text.substr(at), colour, out, used);
            break;
        }
        split_words(text.substr(at, open - at), colour, out, used);
        add_link(text.substr(open + 2, close - open - 2), out, used);
        at = close + 2;
    }
    return used;
}

void split_links(std::string_view text, std::uint32_t colour, std::vector<text_run>& out)
{
    split_links_reusing(text, colour, out, out.size());
}

std::string plain_text(std::string_view text)
{
    std::vector<text_run> runs;
    split_links(text, 0, runs);
    std::string out;
    for (const text_run& run : runs)
        out += run.text;
    return out;
}

int utf8_length(std::string_view text)
{
    int count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

int input_limit_filter(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        const auto* buffer = static_cast<const char*>(data->UserData);
        // Answering 1 makes ImGui drop the typed character.
        return buffer && utf8_length(buffer) >= input_char_limit ? 1 : 0;
    }
    if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit && data->Buf) {
        int count = 0;
        for (int i = 0; i < data->BufTextLen; ++i) {
            if ((static_cast<unsigned char>(data->Buf[i]) & 0xC0) == 0x80)
                continue;
            // The cut falls on the first byte of character 256, so no character is split. The loop
            // must stop there, since DeleteChars has shortened the text.
            if (++count > input_char_limit) {
                data->DeleteChars(i, data->BufTextLen - i);
                break;
            }
        }
    }
    return 0;
}

} // namespace vessarine::chat
