/*
 * Writes the interface's look into ImGui's current style: sizes first, then the colours, then the
 * default font. It needs an ImGui context, and default_text_font has to be set beforehand to take
 * effect. Values are assigned outright, so a second call gives the same result, but it also
 * overwrites changes made to these fields in between.
 */
#include "game/main/ui/ui_style.h"

#include "game/main/ui/ui_fonts.h"

#include <imgui.h>

namespace vessarine::ui {

namespace {

struct colour_entry {
    // Index into ImGuiStyle::Colors. The rows are stored by slot, so their order in the table does
    // not matter.
    ImGuiCol slot;
    unsigned rgb; // 0xRRGGBB
    // This colour's own opacity; ImGui multiplies it by the style's global alpha when it draws its
    // widgets.
    float alpha;
};

// Parchment text on a nearly opaque dark brown, gold borders, brown buttons and
// headers, gold separators, grips and plots at graded alphas.
constexpr colour_entry colour_table[] = {
    {ImGuiCol_Text, 0xf4e8d0, 1.00f},
    {ImGuiCol_TextDisabled, 0xa09074, 1.00f},
    {ImGuiCol_WindowBg, 0x130f0c, 0.94f},
    {ImGuiCol_ChildBg, 0x000000, 0.00f},
    {ImGuiCol_PopupBg, 0x120e0b, 0.97f},
    {ImGuiCol_Border, 0xd6b262, 0.55f},
    {ImGuiCol_BorderShadow, 0x000000, 0.00f},
    {ImGuiCol_FrameBg, 0x080706, 0.85f},
    {ImGuiCol_FrameBgHovered, 0x201912, 1.00f},
    {ImGuiCol_FrameBgActive, 0x2e2417, 1.00f},
    {ImGuiCol_TitleBg, 0x1a140f, 1.00f},
    {ImGuiCol_TitleBgActive, 0x261c12, 1.00f},
    {ImGuiCol_TitleBgCollapsed, 0x120e0b, 0.80f},
    {ImGuiCol_MenuBarBg, 0x1a140f, 1.00f},
    {ImGuiCol_ScrollbarBg, 0x000000, 0.20f},
    {ImGuiCol_ScrollbarGrab, 0x80663a, 0.80f},
    {ImGuiCol_ScrollbarGrabHovered, 0xb29452, 0.90f},
    {ImGuiCol_ScrollbarGrabActive, 0xd6b262, 1.00f},
    {ImGuiCol_CheckMark, 0xfade96, 1.00f},
    {ImGuiCol_SliderGrab, 0xb88e48, 1.00f},
    {ImGuiCol_SliderGrabActive, 0xfade96, 1.00f},
    {ImGuiCol_Button, 0x2c231b, 1.00f},
    {ImGuiCol_ButtonHovered, 0x5c4022, 1.00f},
    {ImGuiCol_ButtonActive, 0x845a28, 1.00f},
    {ImGuiCol_Header, 0x4e371f, 0.80f},
    {ImGuiCol_HeaderHovered, 0x6c4a24, 0.90f},
    {ImGuiCol_HeaderActive, 0x8c612a, 1.00f},
    {ImGuiCol_Separator, 0xd6b262, 0.35f},
    {ImGuiCol_SeparatorHovered, 0xd6b262, 0.70f},
    {ImGuiCol_SeparatorActive, 0xd6b262, 1.00f},
    {ImGuiCol_ResizeGrip, 0xd6b262, 0.15f},
    {ImGuiCol_ResizeGripHovered, 0xd6b262, 0.45f},
    {ImGuiCol_ResizeGripActive, 0xd6b262, 0.75f},
    {ImGuiCol_Tab, 0x1e1812, 1.00f},
    {ImGuiCol_TabHovered, 0x6c4a24, 1.00f},
    {ImGuiCol_TabActive, 0x4e371f, 1.00f},
    {ImGuiCol_TabUnfocused, 0x16120e, 1.00f},
    {ImGuiCol_TabUnfocusedActive, 0x2c2116, 1.00f},
    {ImGuiCol_PlotLines, 0xd6b262, 1.00f},
    {ImGuiCol_PlotLinesHovered, 0xfade96, 1.00f},
    {ImGuiCol_PlotHistogram, 0xd6b262, 1.00f},
    {ImGuiCol_PlotHistogramHovered, 0xfade96, 1.00f},
    {ImGuiCol_TableHeaderBg, 0x261c12, 1.00f},
    {ImGuiCol_TableBorderStrong, 0xd6b262, 0.45f},
    {ImGuiCol_TableBorderLight, 0xd6b262, 0.20f},
    {ImGuiCol_TableRowBg, 0x000000, 0.00f},
    {ImGuiCol_TableRowBgAlt, 0xffffff, 0.03f},
    {ImGuiCol_TextSelectedBg, 0xd6b262, 0.30f},
    {ImGuiCol_DragDropTarget, 0xfade96, 0.90f},
    {ImGuiCol_NavHighlight, 0xd6b262, 1.00f},
    {ImGuiCol_NavWindowingHighlight, 0xfade96, 0.70f},
    {ImGuiCol_NavWindowingDimBg, 0x000000, 0.40f},
    {ImGuiCol_ModalWindowDimBg, 0x000000, 0.50f},
};
// Stops the build when ImGui's number of colour slots changes. Only the counts are compared, so
// each slot must have exactly one row.
static_assert(sizeof(colour_table) / sizeof(colour_table[0]) == ImGuiCol_COUNT,
              "every entry of ImGui's colour table is written");

} // namespace

// Sizes are plain pixels with no scaling for the display.
void apply_style()
{
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(14, 10);
    style.WindowRounding = 12;
    style.WindowBorderSize = 1;
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    style.ChildRounding = 8;
    style.ChildBorderSize = 1;
    style.PopupRounding = 8;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(10, 4);
    // ImGui limits rounding to about half a box's shorter side, so low frames such as single-line
    // buttons get fully round ends.
    style.FrameRounding = 10;
    // ImGui's default is 0; with 1, buttons and input fields get an outline in the Border colour.
    style.FrameBorderSize = 1;
    style.ItemSpacing = ImVec2(8, 6);
    style.ItemInnerSpacing = ImVec2(6, 4);
    style.CellPadding = ImVec2(6, 4);
    style.ScrollbarSize = 9;
    // As large as the bar is wide, so the same limit rounds the grab's ends fully.
    style.ScrollbarRounding = 9;
    style.GrabMinSize = 10;
    style.GrabRounding = 10;
    style.TabRounding = 8;

    for (const colour_entry& entry : colour_table) {
        // Splits 0xRRGGBB into bytes and scales them to 0..1: 0xd6b262 gives 214, 178 and 98, or
        // about 0.84, 0.70 and 0.38.
        style.Colors[entry.slot] = ImVec4(static_cast<float>((entry.rgb >> 16) & 0xff) / 255.0f,
                                          static_cast<float>((entry.rgb >> 8) & 0xff) / 255.0f,
                                          static_cast<float>(entry.rgb & 0xff) / 255.0f, entry.alpha);
    }

    // Without it ImGui keeps the atlas's first font: its built-in one when that was added.
    if (default_text_font)
        ImGui::GetIO().FontDefault = default_text_font;
}

} // namespace vessarine::ui
