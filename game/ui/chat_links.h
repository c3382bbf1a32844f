// Chat text laid out as runs: plain words, item links ("[[item_id]]" or
// "[[item_id:level]]") turned into coloured item names, and the label columns of
// a line. Also the plain form of a text (for speech bubbles and banners) and the
// input's length limit. Chat text is other players' text: it is only ever drawn
// unformatted. Main thread only.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine::chat {

// Characters (not bytes) the chat input takes.
inline constexpr int input_char_limit = 255;

struct text_run {
    std::string text;
    std::uint32_t colour = 0; // ImGui packed colour: alpha in the top byte, then blue, green, red
    std::string item_id;      // non-empty only for an item link
    std::uint8_t plus = 0;    // the link's upgrade level
    bool fixed = false;       // a label column (channel tag, "GM"), drawn in the small font
    float width = 0;          // pixels, fixed runs only; 0: the small font's text width + 7
};

// Appends the runs of the text: one per word with its trailing space for plain
// text, one per link. Malformed links ("[[" without "]]") stay plain text.
void split_links(std::string_view text, std::uint32_t colour, std::vector<text_run>& out);

// The same, writing from out[used] on and reusing the runs (and their strings'
// capacity) that out already holds there; answers the new count of runs in use.
// Elements past it are left for the next call. A frame that lays out every line
// through one list this way allocates nothing once the list has grown.
std::size_t split_links_reusing(std::string_view text, std::uint32_t colour, std::vector<text_run>& out,
                                std::size_t used);

// The text with every link replaced by its shown form.
std::string plain_text(std::string_view text);

// UTF-8 characters in the text: bytes that are not continuation bytes.
int utf8_length(std::string_view text);

// The "##say" input's callback, its user data the input buffer (NUL-terminated).
// As a character filter it refuses a typed character while 255 or more are held;
// as an edit callback it cuts the text to 255 characters, which stops a paste that
// the character filter alone, counting the buffer before ImGui copies the edit
// back, would let through.
int input_limit_filter(ImGuiInputTextCallbackData* data);

} // namespace vessarine::chat
