// The interface kit's painters: the game's decorations drawn straight onto an
// ImGui draw list the caller passes (a window's, or the background list). They
// place no ImGui item and do not move the layout cursor.
//
// Coordinates are screen pixels, y down; p_min and p_max are a rectangle's
// top-left and bottom-right corners. A null font means ImGui's current font.
// Text is drawn as given, never read as a format string, so text from the server
// or from other players is safe to pass.
#pragma once

#include <imgui.h>

namespace vessarine::ui {

// Only a path (the caller fills or strokes it): a rounded rectangle whose top edge
// is lowered by 10 px and bows back up to p_min.y in the middle.
void path_arched_frame(ImDrawList* draw_list, ImVec2 p_min, ImVec2 p_max, float corner_radius);

// A diamond 1.24 × half_height wide with a highlight on its upper-left quarter.
void draw_diamond(ImDrawList* draw_list, ImVec2 centre, ImU32 colour, float half_height);

// A 1 px gold rule fading out at both ends with a diamond in a 24 px gap.
void draw_ornament_rule(ImDrawList* draw_list, ImVec2 centre, float width, float alpha);

// The front screen's card frame: soft drop glow, dark gradient fill, gold and
// bronze borders, diamonds at the top centre and the corners.
void draw_ornate_frame(ImDrawList* draw_list, ImVec2 p_min, ImVec2 p_max, float alpha);

// A red badge with an exclamation mark, size pixels across.
void draw_alert_badge(ImDrawList* draw_list, ImVec2 centre, float size);

// A small skull, size pixels high.
void draw_skull_mark(ImDrawList* draw_list, ImVec2 centre, float size);

// Text at the font's own size, centred on top_centre.x, with a soft shadow.
void draw_centred_text(ImDrawList* draw_list, ImFont* font, ImVec2 top_centre, const char* text, ImU32 colour);

// Text with a one-pixel dark outline (alpha outline_alpha, 0..1) and a shadow.
// A null font is the draw list's current font.
void draw_outlined_text(ImDrawList* draw_list, ImFont* font, ImVec2 pos, ImU32 colour, const char* text,
                        float font_size, float outline_alpha);

// A shaded bar filled to fraction (clamped to 0..1) with an optional centred label.
void draw_meter(ImDrawList* draw_list, ImVec2 p_min, ImVec2 p_max, ImU32 fill, const char* label, float fraction);

// A large gold title in the title font, centred on top_centre.x.
void draw_gold_title(ImDrawList* draw_list, ImVec2 top_centre, const char* text);

// Darkened screen edges; strength 0..1 (alpha 200 at 1).
void draw_vignette(ImDrawList* draw_list, ImVec2 screen_size, float strength);

} // namespace vessarine::ui
