/*
 * Builds themed widgets by letting ImGui do the input, layout and identity while the code here
 * does the painting. Buttons and chips place an invisible item, read its hover and press state,
 * then draw a pill over its rectangle. The text field works the other way round: ImGui draws the
 * text with a transparent frame, and the visible frame is slipped in behind it. Headings and rules
 * are painted straight onto the draw list, which moves no cursor, so dummies reserve their space.
 * Fonts and colours come from the shared kit and are looked up again at every call.
 */
#include "game/main/ui/ui_widgets.h"

#include "game/main/ui/imgui_compat.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace vessarine::ui {

namespace {

// Where the shown part of a label ends: at its first "##".
const char* shown_end(const char* label)
{
    // "Save##slot2" shows "Save". A "###" is cut at the same place, since its first two characters
    // already match.
    const char* mark = std::strstr(label, "##");
    return mark ? mark : label + std::strlen(label);
}

float width_of(ImFont* font, float size, const char* begin, const char* end)
{
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
}

// Splits 0xRRGGBB into its bytes and makes it opaque: 0x9e6a2c gives 158, 106, 44.
constexpr ImU32 rgb(unsigned hex) { return IM_COL32((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, 255); }

// An opaque rounded rectangle shaded from top (at p_min.y) to bottom (at p_max.y).
void gradient_fill(ImDrawList* draw_list, ImVec2 p_min, ImVec2 p_max, float rounding, ImU32 top, ImU32 bottom)
{
    // The rectangle's vertices begin here; shading from this index leaves what was drawn earlier
    // in the list alone.
    const int first = draw_list->VtxBuffer.Size;
    draw_list->AddRectFilled(p_min, p_max, IM_COL32(255, 255, 255, 255), rounding);
    shade_vertices(draw_list, first, ImVec2(p_min.x, p_min.y), ImVec2(p_min.x, p_max.y), top, bottom);
}

// tint's RGB × scale (each capped at 255) with alpha × the style's alpha.
ImU32 tinted(ImU32 tint, float scale, float alpha)
{
    // The cap comes before the narrowing to a byte: 240 × 1.15 is 276 and becomes 255, where the
    // bare cast would wrap to 20.
    const auto channel = [&](int shift) {
        const float c = static_cast<float>((tint >> shift) & 0xff) / 255.0f;
        return static_cast<unsigned char>(std::min(static_cast<int>(c * scale * 255.0f), 255));
    };
    return styled_colour(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), alpha);
}

} // namespace

namespace {

// The themed button: its identity is id, its shown text text .. end.
bool themed_button(const char* id, const char* label, const char* end, button_style style, float width, float height)
{
    const bool link = style == button_style::link;
    const bool primary = style == button_style::primary;
    ImFont* font = or_current(link ? fonts().body : fonts().button);
    const float F = font->FontSize;
    const float tw = width_of(font, F, label, end);

    // The automatic size, which a positive width or height then replaces, each on its own.
    ImVec2 size = link ? ImVec2(tw + 4.0f, F + 4.0f) : ImVec2(ImGui::GetContentRegionAvail().x, F + 15.0f);
    if (width > 0.0f)
        size.x = width;
    if (height > 0.0f)
        size.y = height;
    size.x = std::max(size.x, 1.0f); // ImGui refuses a zero-sized item
    size.y = std::max(size.y, 1.0f);

    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // The item must come before the painting: its hover and press state choose the colours, and
    // the queries below refer to the last item submitted.
    const bool clicked = ImGui::InvisibleButton(id, size);
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    const ImVec2 max(pos.x + size.x, pos.y + size.y);
    const float w = size.x, h = size.y;
    // Centred, then rounded down to whole pixels so that the glyphs stay sharp.
    const ImVec2 t(std::floor(pos.x + (w - tw) / 2.0f), std::floor(pos.y + (h - F) / 2.0f));
    ImDrawList* draw_list = ImGui::GetWindowDrawList();

    // A link is text only and returns before the pill is painted; its underline appears only under
    // the pointer.
    if (link) {
        if (hovered) {
            draw_list->AddText(font, F, t, light_gold(1.0f), label, end);
            draw_list->AddLine(ImVec2(t.x, t.y + F), ImVec2(t.x + tw, t.y + F), light_gold(1.0f), 1.0f);
        } else {
            draw_list->AddText(font, F, t, gold(0.85f), label, end);
        }
        return clicked;
    }

    // Half the height as radius turns both ends into semicircles.
    const float r = h / 2.0f;
    if (hovered) {
        // A glow of three outlines, 1.5, 3 and 4.5 pixels out, with alpha 0.22, 0.11 and about
        // 0.07. The radius grows with the spread so that the curves stay parallel to the pill.
        for (int i = 1; i <= 3; ++i) {
            const float spread = 1.5f * static_cast<float>(i);
            draw_list->AddRect(ImVec2(pos.x - spread, pos.y - spread), ImVec2(max.x + spread, max.y + spread),
                               gold(0.22f / static_cast<float>(i)), r + spread, 0, 2.0f);
        }
    }
    unsigned top, bottom;
    if (primary) {
        // Held is tested before hovered, because a pressed button is normally under the pointer as
        // well and would otherwise never look pressed.
        top = held ? 0x68401a : hovered ? 0xbe843a : 0x9e6a2c;
        bottom = held ? 0x482a10 : hovered ? 0x6e421a : 0x563214;
    } else {
        top = held ? 0x18130f : hovered ? 0x403224 : 0x2c231c;
        bottom = held ? 0x100d0a : hovered ? 0x1e1812 : 0x14100d;
    }
    gradient_fill(draw_list, pos, max, r, rgb(top), rgb(bottom));
    // A faint inner highlight; taking the 2 pixel inset off the radius too keeps it parallel to
    // the edge.
    draw_list->AddRect(ImVec2(pos.x + 2.0f, pos.y + 2.0f), ImVec2(max.x - 2.0f, max.y - 2.0f),
                       IM_COL32(0xff, 0xf0, 0xc8, primary ? 40 : 18), r - 2.0f, 0, 1.0f);
    draw_list->AddRect(pos, max, primary || hovered ? gold(1.0f) : bronze(1.0f), r, 0, 1.5f);
    // Diamonds need a button height of room beside the text in total on each side: with h 31 and
    // tw 100 they appear only above 162 pixels.
    if (primary && w > 2.0f * h + tw) {
        draw_diamond(draw_list, ImVec2(pos.x + 0.9f * r, pos.y + r), light_gold(0.9f), 4.0f);
        draw_diamond(draw_list, ImVec2(max.x - 0.9f * r, pos.y + r), light_gold(0.9f), 4.0f);
    }
    draw_list->AddText(font, F, ImVec2(t.x, t.y + 1.0f), IM_COL32(0, 0, 0, 140), label, end);
    const ImU32 text = primary ? parchment(1.0f) : hovered ? light_gold(1.0f) : gold(1.0f);
    draw_list->AddText(font, F, t, text, label, end);
    return clicked;
}

} // namespace

bool button(const char* label, button_style style, float width, float height)
{
    // The whole label is the identity, while only the part before "##" is measured and drawn.
    return themed_button(label, label, shown_end(label), style, width, height);
}

bool text_button(const char* id, const char* text, button_style style, float width, float height)
{
    return themed_button(id, text, text + std::strlen(text), style, width, height);
}

float fitted_button_width(const char* text)
{
    ImFont* font = or_current(fonts().button);
    // Must stay equal to the automatic height in themed_button, whose diamond test wants more than
    // twice the height plus the text. The 2 extra pixels keep the result above that limit even
    // after rounding down: at font size 16 and text width 100 it is 164 against 162.
    const float h = font->FontSize + 15.0f;
    // Room for the rounded ends and a primary button's diamonds.
    return std::floor(width_of(font, font->FontSize, text, text + std::strlen(text)) + 2.0f * h + 2.0f);
}

bool chip(const char* label, bool selected, ImU32 tint, float width)
{
    ImFont* font = or_current(fonts().small);
    const float F = font->FontSize;
    const char* end = shown_end(label);
    const float tw = width_of(font, F, label, end);
    const float h = F + 10.0f;
    // The floor of 1 keeps a tiny given width from reaching ImGui as a zero-sized item.
    const float w = std::max(width > 0.0f ? width : tw + 24.0f, 1.0f);

    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(label, ImVec2(w, h));
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 max(pos.x + w, pos.y + h);
    const float r = h / 2.0f;
    ImDrawList* draw_list = ImGui::GetWindowDrawList();

    ImU32 border, text;
    float thickness = 1.0f;
    // Only a value with every bit zero selects the theme, so an opaque black tint still counts as
    // a tint.
    if (tint == 0) {
        if (selected)
            gradient_fill(draw_list, pos, max, r, rgb(0x9e6a2c), rgb(0x563214));
        else
            gradient_fill(draw_list, pos, max, r, rgb(hovered ? 0x382c20 : 0x201a15), rgb(0x100d0a));
        border = selected ? light_gold(1.0f) : hovered ? gold(1.0f) : bronze(1.0f);
        thickness = selected ? 1.5f : 1.0f;
        text = selected ? parchment(1.0f) : hovered ? light_gold(1.0f) : gold(1.0f);
    } else if (selected) {
        // The fill is the tint darkened to 55% at the top and 28% at the bottom, while the text is
        // lifted to 115% so that it stands out from it.
        gradient_fill(draw_list, pos, max, r, tinted(tint, 0.55f, 1.0f), tinted(tint, 0.28f, 1.0f));
        border = tinted(tint, 1.0f, 1.0f);
        thickness = 1.5f;
        text = tinted(tint, 1.15f, 1.0f);
    } else {
        // An unselected chip keeps the theme's dark fill; the tint shows only in its border and
        // text, both stronger under the pointer.
        gradient_fill(draw_list, pos, max, r, rgb(hovered ? 0x382c20 : 0x201a15), rgb(0x100d0a));
        border = tinted(tint, 0.75f, hovered ? 0.9f : 0.55f);
        text = tinted(tint, 0.8f, hovered ? 0.9f : 0.6f);
    }
    draw_list->AddRect(pos, max, border, r, 0, thickness);
    draw_list->AddText(font, F, ImVec2(std::floor(pos.x + (w - tw) / 2.0f), std::floor(pos.y + (h - F) / 2.0f)), text,
                       label, end);
    return clicked;
}

void field_label(const char* text)
{
    // Read once, so that the push and the pop below take the same branch and ImGui's font stack
    // stays balanced.
    ImFont* font = fonts().small;
    if (font)
        ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, gold(0.85f));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 6.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    if (font)
        ImGui::PopFont();
}

void ornament_separator()
{
    const float A = ImGui::GetContentRegionAvail().x;
    // The dummies above and below the rule give it its height in the layout; without them the next
    // item would be drawn over it.
    ImGui::Dummy(ImVec2(A, 2.0f));
    const ImVec2 q = ImGui::GetCursorScreenPos();
    draw_ornament_rule(ImGui::GetWindowDrawList(), ImVec2(q.x + A / 2.0f, q.y + 3.0f), 0.85f * A, 0.6f);
    ImGui::Dummy(ImVec2(A, 8.0f));
}

bool text_field(const char* caption, const char* id, char* buffer, std::size_t capacity, ImGuiInputTextFlags flags,
                const char* hint, ImGuiInputTextCallback filter)
{
    // ImGui calls a callback only for the events its flags ask for, so without this flag the
    // filter would never run.
    if (filter)
        flags |= ImGuiInputTextFlags_CallbackCharFilter;
    if (caption && *caption) {
        // These 8 pixels and the 6 that field_label adds make 14, the field's horizontal padding,
        // so the caption lines up with the typed text.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 8.0f);
        field_label(caption);
    }
    ImFont* font = or_current(fonts().large_body);
    // The 12 is twice the vertical padding of 6 pushed below, so the painted frame has the height
    // of ImGui's own item.
    const float h = font->FontSize + 12.0f;
    const float A = ImGui::GetContentRegionAvail().x;
    // Taken before the input is submitted, since that moves the layout cursor on.
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 max(pos.x + A, pos.y + h);

    // The input goes to channel 1 so that its frame, drawn after it (when its state
    // is known), can still lie behind it in channel 0.
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    draw_list->ChannelsSplit(2);
    draw_list->ChannelsSetCurrent(1);

    ImGui::PushFont(font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14.0f, 6.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // ImGui's own frame is made invisible in all three states; it is drawn in the upper channel
    // and would cover the pill.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, parchment(1.0f));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, faded(0.6f));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, gold(0.35f));
    ImGui::SetNextItemWidth(A);
    const bool result = hint ? ImGui::InputTextWithHint(id, hint, buffer, capacity, flags, filter)
                             : ImGui::InputText(id, buffer, capacity, flags, filter);
    // Both queries refer to the last item, so they must directly follow the input.
    const bool active = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    // The counts match the six colours and two variables pushed above; change them together.
    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(2);
    ImGui::PopFont();

    draw_list->ChannelsSetCurrent(0);
    const float rr = h / 2.0f;
    draw_list->AddRectFilled(pos, max, styled_colour(0x08, 0x07, 0x06, 0.85f), rr);
    draw_list->AddRect(ImVec2(pos.x + 1.0f, pos.y + 1.0f), ImVec2(max.x - 1.0f, max.y - 1.0f), IM_COL32(0, 0, 0, 120),
                       rr - 1.0f, 0, 2.0f);
    // Focus wins over hover, so a field being edited keeps its full gold border wherever the
    // pointer is.
    if (active)
        draw_list->AddRect(pos, max, gold(1.0f), rr, 0, 1.5f);
    else if (hovered)
        draw_list->AddRect(pos, max, gold(0.7f), rr, 0, 1.0f);
    else
        draw_list->AddRect(pos, max, bronze(0.8f), rr, 0, 1.0f);
    // Joins the channels with 0 beneath 1 and ends the split, which must happen before the caller
    // draws on.
    draw_list->ChannelsMerge();
    return result;
}

void section_title(const char* text)
{
    ImFont* font = or_current(fonts().heading);
    const float A = ImGui::GetContentRegionAvail().x;
    const ImVec2 q = ImGui::GetCursorScreenPos();
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    draw_centred_text(draw_list, font, ImVec2(q.x + A / 2.0f, q.y), text, light_gold(1.0f));
    // The heading is painted without moving the cursor; this reserves its line, so the position
    // read next lies beneath it.
    ImGui::Dummy(ImVec2(A, font->FontSize + 4.0f));
    const ImVec2 below = ImGui::GetCursorScreenPos();
    draw_ornament_rule(draw_list, ImVec2(below.x + A / 2.0f, below.y), 0.8f * A, 1.0f);
    ImGui::Dummy(ImVec2(A, 8.0f));
}

void large_text(const char* text, ImU32 colour)
{
    ImFont* font = fonts().large_body;
    if (font)
        ImGui::PushFont(font);
    // Zero would be fully transparent text, which leaves it free to mean the default colour.
    ImGui::PushStyleColor(ImGuiCol_Text, colour ? colour : parchment(1.0f));
    // Wrapped at the window's edge: a calling's description is wider than its card.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    if (font)
        ImGui::PopFont();
}

void centred_text(const char* text, ImFont* font, ImU32 colour)
{
    font = or_current(font);
    const float w = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text).x;
    // The indent is half the spare width, 40 pixels for a text of 120 in 200. Text wider than the
    // space starts at the left edge instead of being pushed out of the window.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((ImGui::GetContentRegionAvail().x - w) / 2.0f, 0.0f));
    ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

} // namespace vessarine::ui
