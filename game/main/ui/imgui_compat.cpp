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

namespace {

// What set_key_owner and refuse_text_fields_to_navigation keep for the one context
// they were last used in; the context's hooks reset it frame by frame and forget it
// when the context goes. Main thread only.
struct key_claims {
    ImGuiContext* context = nullptr;
    int mapped[ImGuiKey_COUNT] = {};   // the key map's entry while it is taken out
    bool out[ImGuiKey_COUNT] = {};     // taken out of the key map
    bool claimed[ImGuiKey_COUNT] = {}; // claimed since the last frame began
    bool refuse_navigation = false;    // this frame
    bool focus_by_code = false;        // this frame applies a SetKeyboardFocusHere
};
key_claims claims;

void give_back(ImGuiKey key)
{
    if (claims.out[key])
        claims.context->IO.KeyMap[key] = claims.mapped[key];
    claims.out[key] = false;
    claims.claimed[key] = false;
}

// Hooks on the context: claims made in the frame before keep their keys out, others
// lapse; at the frame's end a text field that navigation activated is let go.
void watch(ImGuiContext* context)
{
    if (claims.context == context)
        return;
    claims = {};
    claims.context = context;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_NewFramePre;
    hook.Callback = [](ImGuiContext* of, ImGuiContextHook*) {
        if (claims.context != of)
            return;
        for (int key = 0; key < ImGuiKey_COUNT; ++key) {
            if (!claims.claimed[key])
                give_back(ImGuiKey(key));
            claims.claimed[key] = false;
        }
        claims.refuse_navigation = false;
        // What this frame's navigation will activate was asked for by the frame before
        // (SetKeyboardFocusHere, marked as the focus API's) or by Tab in its NewFrame.
        claims.focus_by_code = of->NavMoveSubmitted && (of->NavMoveFlags & ImGuiNavMoveFlags_FocusApi) != 0;
    };
    ImGui::AddContextHook(context, &hook);
    hook.Type = ImGuiContextHookType_EndFramePre;
    hook.Callback = [](ImGuiContext* of, ImGuiContextHook*) {
        ImGuiContext& g = *of;
        if (claims.context != of || !claims.refuse_navigation)
            return;
        // Tabbing, keyboard navigation and SetKeyboardFocusHere all activate through
        // navigation; a click does not.
        if (g.ActiveId != 0 && g.ActiveIdIsJustActivated && g.ActiveIdSource == ImGuiInputSource_Nav &&
            g.ActiveId == g.InputTextState.ID && !claims.focus_by_code) {
            ImGui::ClearActiveID();
            g.WantTextInputNextFrame = -1;
        }
    };
    ImGui::AddContextHook(context, &hook);
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = [](ImGuiContext* of, ImGuiContextHook*) {
        if (claims.context == of)
            claims = {};
    };
    ImGui::AddContextHook(context, &hook);
}

} // namespace

ImGuiID string_hash(const char* text) { return ImHashStr(text); }

void set_key_owner(ImGuiKey key, ImGuiID owner)
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context || key < 0 || key >= ImGuiKey_COUNT)
        return;
    watch(context);
    if (owner == 0) {
        give_back(key);
        return;
    }
    claims.claimed[key] = true;
    if (!claims.out[key]) {
        // ImGui reads a named key only through its map: unmapped, it never reads as
        // pressed, for the widgets and for tabbing alike.
        claims.mapped[key] = context->IO.KeyMap[key];
        context->IO.KeyMap[key] = -1;
        claims.out[key] = true;
    }
}

void refuse_text_fields_to_navigation()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context)
        return;
    watch(context);
    claims.refuse_navigation = true;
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
