// The few Dear ImGui calls the interface kit needs beyond ImGui 1.86, written on
// 1.86, and the kit's only reads of ImGui's internal records. Nothing else in the
// game includes imgui_internal.h; when ImGui is upgraded, this file is where the
// kit meets the change.
#pragma once

#include <imgui.h>

namespace vessarine::ui {

// A filled axis-aligned ellipse (ImDrawList::AddEllipseFilled of later ImGui).
void add_ellipse_filled(ImDrawList* draw_list, ImVec2 centre, ImVec2 radii, ImU32 colour, int segments);

// Recolours the draw list's vertices from first_vertex to its end along the line
// from p0 to p1 (col0 at p0, col1 at p1, clamped beyond), each vertex keeping its alpha.
void shade_vertices(ImDrawList* draw_list, int first_vertex, ImVec2 p0, ImVec2 p1, ImU32 col0, ImU32 col1);

// What the themed window decoration reads of the window being built.
struct window_frame {
    ImVec2 pos;             // screen pixels, the window's outer top-left corner
    ImVec2 size;            // pixels, the window's outer size
    float title_bar_height; // pixels as ImGui lays it out; 0 without a title bar
    bool collapsed = false;
    bool skip_items = false; // ImGui is not laying out its items this frame (clipped)
};
// The current window's record; call between Begin and End.
window_frame current_window_frame();

// ImGui's string hash (ImHashStr, no seed): the owner ids of set_key_owner.
ImGuiID string_hash(const char* text);

// ImGui's SetKeyOwner of later versions, as far as 1.86 goes: a named key claimed by
// an owner (any id but 0) is kept from ImGui's own handling (tabbing between fields,
// keyboard navigation, the text fields' keys) for the rest of this frame and for the
// next, and so for as long as it is claimed every frame; the first frame that begins
// without a claim made in the frame before gives the key back. The owner reads the
// key itself. Owner 0 gives it back at once.
void set_key_owner(ImGuiKey key, ImGuiID owner);

// For this frame: a text field that ImGui's keyboard navigation made active (Tab, or
// the arrows and then Space or Enter on it) is let go again as the frame ends, before
// it has taken a key. A field then takes the keyboard only from a click in it or from
// code asking for it (ImGui::SetKeyboardFocusHere). Call in every frame it should hold.
void refuse_text_fields_to_navigation();

// Calls what(context) when the current ImGui context is destroyed, after its font
// atlas has gone (ImGui's context hook for its shutdown). Nothing without a context.
void when_context_ends(void (*what)(ImGuiContext* context));

} // namespace vessarine::ui
