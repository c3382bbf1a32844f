// The interface kit's themed widgets: ImGui items with the game's look. Each
// places its item at the layout cursor, paints itself on the current window's
// draw list and answers like the ImGui call it wraps. Call them between a
// window's begin and end, every frame, on the main thread.
//
// The kit's rule for text: text that comes from outside the program (the server,
// other players, the website) is never an ImGui format string. These widgets
// print their text through "%s" or TextUnformatted, and every panel built on the
// kit does the same: never ImGui::Text(name), always ImGui::TextUnformatted(name).
//
// Labels follow ImGui's rule: the text shown stops at "##"; the whole label is the
// item's identity.
#pragma once

#include <imgui.h>

#include <cstddef>

namespace vessarine::ui {

enum class button_style : int { primary = 0, secondary = 1, link = 2 }; // others act as secondary

// A themed button; width and height <= 0 are automatic (link: the text plus 4 px;
// others: the whole available width, the font size plus 15 px high).
// True on the frame it is clicked.
bool button(const char* label, button_style style = button_style::secondary, float width = 0.0f, float height = 0.0f);

// The same button showing text in full (a "##" in it is shown too); its identity is
// id alone, so text from outside can be shown on it.
bool text_button(const char* id, const char* text, button_style style = button_style::secondary, float width = 0.0f,
                 float height = 0.0f);

// A width that fits the text on a primary or secondary button (pixels).
float fitted_button_width(const char* text);

// A pill-shaped toggle chip. tint 0 uses the theme's colours, else the chip is
// coloured from tint's RGB (its alpha unused). width <= 0: the text plus 24 px.
bool chip(const char* label, bool selected, ImU32 tint = 0, float width = 0.0f);

// A small gold caption above a field.
void field_label(const char* text);

// A gold rule with a diamond across the available width.
void ornament_separator();

// A themed single-line text field, with a caption above it when caption is neither
// null nor empty, and a faded hint when hint is not null. A filter, when given, sees
// every character typed or pasted and drops those it answers non-zero for, so the
// field shows only what it keeps. Returns ImGui's result.
bool text_field(const char* caption, const char* id, char* buffer, std::size_t capacity, ImGuiInputTextFlags flags = 0,
                const char* hint = nullptr, ImGuiInputTextCallback filter = nullptr);

// A centred light-gold heading over a rule.
void section_title(const char* text);

// Text in the large body font, wrapped at the window's edge; colour 0 is parchment.
void large_text(const char* text, ImU32 colour = 0);

// Text centred in the available width; font null is the current font.
void centred_text(const char* text, ImFont* font, ImU32 colour);

} // namespace vessarine::ui
