/*
 * Opens an ImGui window and paints the game's frame and title into its draw list before the caller
 * adds any content, so the content lies on top. Both entry points build a name starting with
 * "###", which leaves ImGui's title bar without text but still gives the window an identity, and
 * pass the visible title separately. They differ in what forms that identity and in how much of
 * the title is shown.
 */
#include "game/main/ui/ui_window.h"

#include "game/main/ui/imgui_compat.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace vessarine::ui {

namespace {

// Begins the window under name and decorates it with the title title .. end.
bool decorated_window(const char* name, const char* title, const char* end, bool* open, ImGuiWindowFlags flags)
{
    const bool shown = ImGui::Begin(name, open, flags);
    // A window that is not shown or has no background stays undecorated, yet the caller still gets
    // Begin's answer and owes the End.
    if (!shown || (flags & ImGuiWindowFlags_NoBackground))
        return shown;
    const window_frame frame = current_window_frame();
    if (frame.collapsed || frame.skip_items)
        return shown;

    const ImVec2 r_min = frame.pos, r_max(frame.pos.x + frame.size.x, frame.pos.y + frame.size.y);
    const float rounding = ImGui::GetStyle().WindowRounding;
    const bool title_bar = !(flags & ImGuiWindowFlags_NoTitleBar);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    // False replaces the current clip rectangle instead of intersecting with it. Begin leaves the
    // clip on the content area, which would cut off the title and the border.
    draw_list->PushClipRect(r_min, r_max, false);

    const float top = title_bar ? r_min.y + frame.title_bar_height : r_min.y;
    const ImU32 band = styled_colour(0x3c, 0x2c, 0x1e, 0.35f), clear = styled_colour(0x3c, 0x2c, 0x1e, 0.0f);
    // The band fades out over half the window's height, at most 160 pixels: a window 200 high gets
    // 100, one 400 high gets 160.
    draw_list->AddRectFilledMultiColor(ImVec2(r_min.x + 1.0f, top),
                                       ImVec2(r_max.x - 1.0f, top + std::min(frame.size.y / 2.0f, 160.0f)), band, band,
                                       clear, clear);
    draw_list->AddRect(ImVec2(r_min.x + 3.0f, r_min.y + 3.0f), ImVec2(r_max.x - 3.0f, r_max.y - 3.0f), bronze(0.35f),
                       std::max(rounding - 3.0f, 0.0f), 0, 1.0f);

    const float mid = (r_min.x + r_max.x) / 2.0f;
    if (title_bar) {
        draw_ornament_rule(draw_list, ImVec2(mid, top - 1.0f), std::min(frame.size.x - 24.0f, 260.0f), 0.8f);
        ImFont* font = window_title_font ? window_title_font : ImGui::GetFont();
        const float size = font->FontSize;
        const float tw = font->CalcTextSizeA(size, FLT_MAX, 0.0f, title, end).x;
        const ImVec2 t(std::floor(frame.pos.x + (frame.size.x - tw) / 2.0f),
                       std::floor(frame.pos.y + (frame.title_bar_height - size) / 2.0f));
        draw_list->AddText(font, size, ImVec2(t.x + 1.0f, t.y + 1.0f), IM_COL32(0, 0, 0, 160), title, end);
        draw_list->AddText(font, size, t, light_gold(1.0f), title, end);
    }

    draw_diamond(draw_list, ImVec2(mid, r_min.y + 0.5f), gold(1.0f), 5.0f);
    draw_diamond(draw_list, ImVec2(r_min.x + 7.0f, r_max.y - 7.0f), gold(0.7f), 3.0f);
    draw_diamond(draw_list, ImVec2(r_max.x - 7.0f, r_max.y - 7.0f), gold(0.7f), 3.0f);
    // Gives the caller's widgets the content clipping back.
    draw_list->PopClipRect();
    return shown;
}

} // namespace

bool begin_window(const char* title, bool* open, ImGuiWindowFlags flags)
{
    // An empty shown part: ImGui draws no title of its own, the decoration does.
    // One scratch name, reused (main thread only), so that a frame allocates nothing.
    static std::string name;
    // ImGui shows only what precedes "##" and hashes from the last "###" on. "Bag##2" becomes
    // "###Bag##2": no text of its own, while "Bag" is drawn by the decoration.
    name.assign("###");
    name += title;
    const char* mark = std::strstr(title, "##");
    return decorated_window(name.c_str(), title, mark ? mark : title + std::strlen(title), open, flags);
}

bool begin_window_named(const char* id, const char* title, bool* open, ImGuiWindowFlags flags)
{
    static std::string name;
    name.assign("###");
    // With the title left out of the name, it can change from frame to frame and the window stays
    // the same one to ImGui.
    name += id;
    return decorated_window(name.c_str(), title, title + std::strlen(title), open, flags);
}

} // namespace vessarine::ui
