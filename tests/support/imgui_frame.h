// The interface test harness: a headless Dear ImGui context for tests of panels
// and widgets, with no window and no renderer. The font atlas is built in memory
// (ImGui's own font, or the game's fonts and theme on request), input is simulated
// (mouse, keys, typed text) and frames are stepped one by one, so panels run and
// fill draw lists as they would on screen. Under the GL fixture, panel_picture
// (imgui_picture.h) renders the same draw data to a saved PNG.
//
// Input set between frames is what the next frame sees; the ImGui 1.86 in use
// takes input as state (io.MousePos, io.MouseDown, io.KeysDown) rather than as
// queued events, so a press is "down for one frame, then up" (press, click).
#pragma once

#include "tests/support/drawn_text.h"

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

namespace zorl::test {

class imgui_frame {
public:
    explicit imgui_frame(ImVec2 display_size = ImVec2(1280, 800));
    ~imgui_frame();
    imgui_frame(const imgui_frame&) = delete;
    imgui_frame& operator=(const imgui_frame&) = delete;

    // The game's fonts from the repo's data/assets and its theme, in place of
    // ImGui's built-in font. Call before the first frame; true when the kit's fonts
    // all loaded.
    bool use_game_fonts();

    // Builds the atlas when needed and starts a frame of 1/60 s.
    void begin();
    // Ends the frame (ImGui::Render).
    void end();
    // frames whole frames: each begins a frame, opens the host window (a plain,
    // undecorated window covering the display, behind every other), runs draw inside
    // it, closes it and ends the frame. Panels that open their own windows do so.
    void step(const std::function<void()>& draw, int frames = 1);

    // Whether step opens the host window (it does at first). Without it the only
    // windows are the panel's own, and the mouse can be over no window at all
    // (ImGui's implicit fallback window is never hovered).
    void use_host_window(bool on) { host_window_ = on; }
    // Every glyph the last ended frame drew, in draw order, read back from the draw
    // lists through the font atlas: text items and text painted straight onto draw
    // lists alike, whitespace left out (spaces draw nothing), glyphs wholly outside
    // their clip rectangle left out. "%s%n##x" drawn as typed reads "%s%n##x".
    std::string drawn_text() const;
    // The centre of the occurrence-th (from 0) run of glyphs that reads as text
    // (whitespace left out) in the last ended frame; false when it is not drawn.
    // Tests click buttons and rows by what they show. An occurrence of -1 is the
    // last (a popup's text is drawn after the windows under it).
    bool text_centre(const std::string& text, ImVec2& centre, int occurrence = 0) const;
    // The same run's corners: its first glyph's top left, its last glyph's bottom right.
    bool text_rect(const std::string& text, ImVec2& min, ImVec2& max, int occurrence = 0) const;
    // Every glyph of the last frame, in draw order: its character, the centre of its
    // quad (screen pixels) and its colour.
    struct glyph {
        unsigned codepoint = 0;
        ImVec2 centre;
        ImU32 colour = 0;
    };
    std::vector<glyph> drawn_glyphs() const;
    // The first glyph of each place where the text (whitespace left out) is drawn:
    // where to point the mouse to press a button by its label.
    std::vector<glyph> find_text(const std::string& text) const;
    // One frame as step makes it, then drawn_text.
    std::string text_of(const std::function<void()>& draw);

    // The mouse the next frame sees: at pos, the left button down or not.
    void mouse(ImVec2 pos, bool down);
    // Moves there for a frame, then left button down for a frame, then up for a frame.
    void click(ImVec2 pos, const std::function<void()>& draw);
    // The mouse wheel for the next frame (positive scrolls up).
    void wheel(float lines);

    // A key (ImGui's named keys; the harness maps each to itself) held or released
    // from the next frame on.
    void key(ImGuiKey key, bool down);
    // Down for one frame, then up for one frame.
    void press(ImGuiKey key, const std::function<void()>& draw);
    // UTF-8 text typed before the next frame, as a keyboard or a paste delivers it.
    void type(const std::string& utf8);
    // Control held (for Ctrl+A, Ctrl+V and the like).
    void ctrl(bool down);
    // Shift held (for shift-clicks).
    void shift(bool down);
    // What ImGui reads for Ctrl+V.
    void set_clipboard(const std::string& text);

    ImGuiContext* context() const { return context_; }
    // The last ended frame's draw data.
    ImDrawData* draw_data() const;
    // The rectangle of the window with this name (as ImGui::Begin or the kit's
    // begin_window was given it), if it exists.
    bool window_rect(const char* name, ImVec2& min, ImVec2& max) const;

private:
    std::vector<drawn_glyph> drawn_quads() const;
    void begin_host();

    ImGuiContext* context_ = nullptr;
    bool in_frame_ = false;
    bool host_window_ = true;
    std::string clipboard_;
};

// The text with its whitespace taken out: what drawn_text gives for it.
inline std::string squeezed(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
    return text;
}

// Whether the drawn text (as drawn_text gives it) shows the text.
inline bool shows(const std::string& drawn, const std::string& text)
{
    return drawn.find(squeezed(text)) != std::string::npos;
}

// A stand-alone draw list over the current context's shared data (fonts included),
// for painters called outside a window. Make it inside a frame (the shared data
// gets its font at the frame's start).
class scratch_draw_list {
public:
    scratch_draw_list();
    ImDrawList* get() { return &list_; }
    ImDrawList* operator->() { return &list_; }
    // Vertices from index first on.
    std::vector<ImDrawVert> vertices(int first = 0) const;

private:
    ImDrawList list_;
};

} // namespace zorl::test
