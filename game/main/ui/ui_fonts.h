// The interface kit's fonts: the game's TrueType faces loaded into ImGui's font
// atlas, kept in one process-wide set that every widget and panel reads.
//
// Any handle may be null (the file was missing or rejected); users then take
// ImGui's current font. Main thread only; written once at start-up.
#pragma once

#include <string>

struct ImFont;
struct ImFontAtlas;

namespace vessarine::ui {

struct font_set {
    ImFont* title = nullptr;      // Cinzel Decorative Bold, 60 px: the title logo, large titles
    ImFont* heading = nullptr;    // Cinzel SemiBold, 22 px: section titles, the logo's letters
    ImFont* button = nullptr;     // Cinzel SemiBold, 15 px: themed buttons, HUD labels
    ImFont* large_body = nullptr; // Crimson Pro, 18 px: text fields, large text
    ImFont* body = nullptr;       // Crimson Pro, 16 px: link buttons, body text
    ImFont* small = nullptr;      // Cinzel Regular, 13 px: captions, chips, chat
};

// Crimson Pro at 17 px; made ImGui's default font by apply_style.
extern ImFont* default_text_font;
// Cinzel SemiBold at 15 px (a second copy, apart from font_set::button): window titles.
extern ImFont* window_title_font;
// The assets folder load_fonts was given (empty before).
extern std::string assets_root;

// One TrueType file added to the atlas at a pixel size, with ImGui's default
// glyph ranges; null when the file is absent, empty or rejected. Silent.
ImFont* load_font(ImFontAtlas* atlas, const std::string& path, float pixel_size);

// Loads the eight fonts from <assets folder>/ui/fonts into the current context's
// atlas, adding ImGui's built-in font first when the atlas is empty. Returns true
// when the atlas already held fonts and had built its texture: the renderer must
// then rebuild the font texture.
bool load_fonts(const std::string& assets_folder);

const font_set& fonts();

// Clears every handle above (the set, the default text font, the window title font)
// that lives in the atlas, for an atlas about to be destroyed with its context. The
// handles also go by themselves when the context they were loaded into is destroyed.
void forget_fonts(const ImFontAtlas* atlas);

} // namespace vessarine::ui
