// The text the current Dear ImGui context drew in its last rendered frame, read back
// from its draw data through the font atlas: every glyph quad with its character,
// corners and colour, in draw order. The headless interface harness (imgui_frame.h)
// and the started client (started_client.h) both read their frames through it, so
// that a test clicks a button by the label it shows.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace zorl::test {

struct drawn_glyph {
    std::string utf8;
    unsigned codepoint = 0;
    ImVec2 min, max; // screen pixels
    ImU32 colour = 0;
};

// The glyphs of ImGui::GetDrawData() of the current context; whitespace draws
// nothing, and glyphs wholly outside their clip rectangle are left out.
std::vector<drawn_glyph> drawn_glyphs_of_current_context();

// The corners of the occurrence-th (from 0; -1 for the last) place where the text,
// whitespace left out, is drawn: its first glyph's top left and its last glyph's
// bottom right. False when it is not drawn.
bool drawn_text_rect(const std::vector<drawn_glyph>& glyphs, const std::string& text, ImVec2& min, ImVec2& max,
                     int occurrence = 0);

// All of it as one text, whitespace left out.
std::string drawn_text_of(const std::vector<drawn_glyph>& glyphs);

} // namespace zorl::test
