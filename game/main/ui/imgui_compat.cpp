#include "game/main/ui/imgui_compat.h"

#include <imgui_internal.h>

#include <cmath>

namespace vessarine::ui {

void add_ellipse_filled(ImDrawList* draw_list, ImVec2 centre, ImVec2 radii, ImU32 colour, int segments)
{
    if ((colour & IM_COL32_A_MASK) == 0 || segments < 3)
        return;
    for (int i = 0; i < segments; ++i) {
        const float angle = 2.0f * IM_PI * static_cast<float>(i) / static_cast<float>(segments);
        draw_list->PathLineTo(ImVec2(centre.x + std::cos(angle) * radii.x, centre.y + std::sin(angle) * radii.y));
    }
    draw_list->PathFillConvex(colour);
}

void shade_vertices(ImDrawList* draw_list, int first_vertex, ImVec2 p0, ImVec2 p1, ImU32 col0, ImU32 col1)
{
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(draw_list, first_vertex, draw_list->VtxBuffer.Size, p0, p1, col0,
                                                  col1);
}

window_frame current_window_frame()
{
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    window_frame frame;
    frame.pos = window->Pos;
    frame.size = window->Size;
    // ImGui's own measure: its base font size × the window's (and a child's
    // parent's) font scale, plus the frame padding above and below.
    frame.title_bar_height = window->TitleBarHeight();
    frame.collapsed = window->Collapsed;
    frame.skip_items = window->SkipItems;
    return frame;
}

void when_context_ends(void (*what)(ImGuiContext* context))
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context || !what)
        return;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.UserData = reinterpret_cast<void*>(what);
    hook.Callback = [](ImGuiContext* ending, ImGuiContextHook* self) {
        reinterpret_cast<void (*)(ImGuiContext*)>(self->UserData)(ending);
    };
    ImGui::AddContextHook(context, &hook);
}

} // namespace vessarine::ui
