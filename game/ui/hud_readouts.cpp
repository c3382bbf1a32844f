// The HUD's interface layer: the texts laid over the 2D pass (health, level and
// target readouts, the slot labels) and the status-effect strip with its tooltips.
#include "game/ui/hud_panel.h"

#include "game/main/ui/ui_outside_text.h"

#include "game/ui/icon_cache.h"
#include "game/world/character_class.h"
#include "game/world/player.h"
#include "game/world/stats.h"
#include "game/world/status_effects.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace vessarine {

namespace {

// NoInputs lets clicks and hovering pass through to what lies under the texts, and
// NoBringToFrontOnFocus keeps an overlay from rising above the panels.
constexpr ImGuiWindowFlags overlay_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoNav;

ImU32 bytes(int r, int g, int b, int a) { return IM_COL32(r, g, b, a); }

// An overlay window exactly over a picture of the 2D pass: transparent, borderless.
bool begin_overlay(const char* id, ImVec2 position, ImVec2 size, ImVec2 padding)
{
    // The SetNextWindow calls apply to the next Begin alone, so nothing that opens a window may
    // come between them and it.
    ImGui::SetNextWindowPos(position);
    ImGui::SetNextWindowSize(size);
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    const bool shown = ImGui::Begin(id, nullptr, overlay_flags);
    // Begin has taken the two styles by now; popping them here keeps them off whatever is drawn
    // inside. The caller must still call End, even when this returns false.
    ImGui::PopStyleVar(2);
    return shown;
}

// The target's health numbers over the HUD's pictures go on one window of the
// display's size that takes no input and stands behind every other: over the
// pictures, which the interface draws before its windows, and under every panel.
ImDrawList* begin_hud_texts()
{
    begin_overlay("##hud_texts", ImVec2(0, 0), ImGui::GetIO().DisplaySize, ImVec2(0, 0));
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Lifts the window's own clipping, so texts can be placed by screen position. end_hud_texts
    // has to pop it before the window ends.
    list->PushClipRectFullScreen();
    return list;
}

void end_hud_texts(ImDrawList* list)
{
    list->PopClipRect();
    ImGui::End();
}

void shadowed(ImDrawList* list, ImVec2 at, ImU32 colour, const char* text, ImU32 shadow, ImVec2 shadow_offset)
{
    // The shadow goes first so that the text lies on top of it.
    list->AddText(ImVec2(at.x + shadow_offset.x, at.y + shadow_offset.y), shadow, text);
    list->AddText(at, colour, text);
}

ImVec4 band_colour(std::int32_t band)
{
    // Bands 0 to 3 run grey, green, yellow, orange; any other value, negative ones included, is
    // red.
    switch (band) {
    case 0:
        return {0.62f, 0.62f, 0.62f, 1};
    case 1:
        return {0.4f, 0.9f, 0.4f, 1};
    case 2:
        return {1, 0.92f, 0.35f, 1};
    case 3:
        return {1, 0.58f, 0.18f, 1};
    default:
        return {1, 0.25f, 0.2f, 1};
    }
}

ImU32 packed(const glm::vec4& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

constexpr float slot_name_width = 56; // pixels: a slot and a little

// A word wider than a line, cut as the bar cuts a name: characters go from its end
// while it is too wide (never below 3), and the last one left becomes ".".
void cut_word(std::string& word, ImFont* font, float size)
{
    bool cut = false;
    // Stops at three characters even if those are still too wide. The full stop replaces the last
    // one kept instead of being added, so a word cut to "Fires" reads "Fire.".
    while (word.size() > 3 && font->CalcTextSizeA(size, FLT_MAX, 0, word.c_str()).x > slot_name_width) {
        word.pop_back();
        cut = true;
    }
    if (cut && word.size() > 1)
        word.back() = '.';
}

// The name in lines of at most slot_name_width, broken between words, at most two;
// false when words were left over.
bool break_name(const std::string& name, ImFont* font, float size, std::string (&lines)[2])
{
    // Both lines are reused from name to name, so they are emptied first; clearing line two also
    // lets the caller tell one line from two.
    lines[0].clear();
    lines[1].clear();
    int line = 0;
    std::size_t at = 0;
    while (at < name.size()) {
        // With no further space find returns npos, which min turns into the name's end.
        const std::size_t end = std::min(name.find(' ', at), name.size());
        // Steps over leading, doubled and trailing spaces, which would otherwise add empty words.
        if (end == at) {
            ++at;
            continue;
        }
        // The line's length before this word, so the word and its joining space can be taken off
        // again.
        const std::size_t kept = lines[line].size();
        if (kept > 0)
            lines[line] += ' ';
        lines[line].append(name, at, end - at);
        if (font->CalcTextSizeA(size, FLT_MAX, 0, lines[line].c_str()).x > slot_name_width) {
            if (kept > 0) {
                lines[line].resize(kept); // the word starts the next line
                // The position is not advanced, so the same word is tried again on the new line.
                // If "Small Mana" fits and "Small Mana Draught" does not, "Draught" opens line
                // two. When a third line would be needed the first two stay filled, and
                // draw_slot_labels relies on that.
                if (++line == 2)
                    return false;
                continue;
            }
            // The word stands alone on its line, so another line would not help; it is shortened
            // here and counts as placed.
            cut_word(lines[line], font, size);
        }
        at = end;
    }
    return true;
}

} // namespace

void hud_panel::draw_health_readout(const player& hero)
{
    if (begin_overlay("##health_readout", ImVec2(20, 20), ImVec2(336, 118), ImGui::GetStyle().WindowPadding)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // The texture's v runs from 1 at the top to 0 at the bottom, which turns the picture
        // upright from OpenGL's bottom-up rows.
        if (portrait != 0)
            list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(portrait)), ImVec2(26, 26),
                           ImVec2(98, 98), ImVec2(0, 1), ImVec2(1, 0));
        // The name given through set_name goes first, the unit's own when that is empty.
        const ui::outside_text shown_name(name.empty() ? hero.name() : name);
        shadowed(list, ImVec2(108, 26), bytes(240, 226, 190, 255), shown_name.c_str(), bytes(0, 0, 0, 220),
                 ImVec2(1, 1));

        const character_class& calling = hero.character_class();
        char text[96];
        std::snprintf(text, sizeof text, "Lv %d %s", static_cast<int>(level), character_class_name(calling.id));
        // Right-aligned to 346, where the meters under it end (108 + 238).
        const float x = 346 - ImGui::CalcTextSize(text).x;
        const ImU32 calling_colour =
            IM_COL32(static_cast<int>(calling.colour.r * 255), static_cast<int>(calling.colour.g * 255),
                     static_cast<int>(calling.colour.b * 255), 255);
        shadowed(list, ImVec2(x, 26), calling_colour, text, bytes(0, 0, 0, 220), ImVec2(1, 1));

        std::snprintf(text, sizeof text, "%.0f / %.0f", static_cast<double>(hero.health()),
                      static_cast<double>(hero.max_health()));
        const ImVec2 size = ImGui::CalcTextSize(text);
        // Centres the numbers in the health meter that draw_player_frame paints at (108, 50), 238
        // by 20.
        const ImVec2 at((238 - size.x) / 2 + 108, (20 - size.y) / 2 + 50);
        shadowed(list, at, bytes(255, 255, 255, 235), text, bytes(0, 0, 0, 220), ImVec2(1, 1));
    }
    // Outside the if on purpose: ImGui wants an End for each Begin, whatever Begin returned.
    ImGui::End();
}

void hud_panel::draw_level_readout(const glm::vec2& screen_size)
{
    if (experience_needed <= 0)
        return;
    // The 458 and 24 repeat row_width and bottom_gap of hud_layout.cpp, and y is the experience
    // meter's top. At 1280 x 800 they give 411 and 782, so the window covers 365 to 409 across,
    // inside the 46 px bar_zone keeps before slot 0.
    const float x = (screen_size.x - 458) / 2;
    const float y = screen_size.y - 24 + 6;
    if (begin_overlay("##level_readout", ImVec2(x - 46, y - 9), ImVec2(44, 26), ImGui::GetStyle().WindowPadding)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(level));
        // Ends the number 40 px into the 44 px window, so it grows leftwards as digits are added;
        // the max keeps a wide one from starting outside.
        ImGui::SetCursorPosX(std::max(0.0f, 40 - ImGui::CalcTextSize(text).x));
        ImGui::TextColored(ImVec4(1, 0.86f, 0.45f, 1), "%s", text);
    }
    ImGui::End();
}

void hud_panel::draw_target_readout()
{
    // draw_target_frame leaves the name empty when there is no target or the player is the target.
    if (target_name.empty())
        return;
    const ImVec2 frame(target_frame_position.x, target_frame_position.y);
    const float width = target_frame_size.x;
    if (begin_overlay("##target_readout", ImVec2(frame.x, frame.y + 2), ImVec2(width, target_frame_size.y - 18),
                      ImVec2(8, 3))) {
        const ui::outside_text shown_name(target_name);
        // The 16 extra bytes hold "Lv ", up to ten digits and two spaces, 15 in all, in front of
        // the name.
        char text[sizeof shown_name + 16];
        ImVec4 colour(1, 1, 1, 1);
        if (target_level > 0) {
            std::snprintf(text, sizeof text, "Lv %d  %s", static_cast<int>(target_level), shown_name.c_str());
            colour = band_colour(target_band);
        } else {
            std::snprintf(text, sizeof text, "%s", shown_name.c_str());
        }
        const float line = ImGui::GetTextLineHeight();
        // The picture is one text line wide and SameLine leaves 4 px after it; counting both
        // centres mark and text as one piece.
        const float mark = target_boss ? line + 4 : 0;
        const float text_width = ImGui::CalcTextSize(text).x;
        ImGui::SetCursorPosX(std::max(0.0f, (width - (mark + text_width)) / 2));
        if (target_boss) {
            // With no cache, or an id of 0 for the picture, two red exclamation marks stand in.
            const std::uint32_t skull = icons ? icons->icon_id("items/icons/skull_cracked.png") : 0;
            if (skull != 0)
                ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(skull)), ImVec2(line, line));
            else
                ImGui::TextColored(ImVec4(1, 0.25f, 0.2f, 1), "!!");
            ImGui::SameLine(0, 4);
        }
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The shadow is drawn at the cursor without moving it, so the text that follows lands 1 px
        // up and left of it.
        ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 1, at.y + 1), bytes(0, 0, 0, 220), text);
        ImGui::TextColored(colour, "%s", text);
    }
    ImGui::End();

    if (target_max_health > 0) {
        char text[64];
        // Health below zero is shown as 0.
        std::snprintf(text, sizeof text, "%.0f / %.0f", static_cast<double>(std::max(target_health, 0.0f)),
                      static_cast<double>(target_max_health));
        ImFont* font = ImGui::GetFont();
        const float font_size = ImGui::GetFontSize() * 0.78f;
        const ImVec2 size = font->CalcTextSizeA(font_size, 1e9f, 0, text);
        // Centred on the 12 px meter, whose top is 29 px down in the frame (46 - 17). The readout
        // window above ends 30 px down and would clip these numbers, so they go on the full-size
        // text window.
        const ImVec2 at(frame.x + (width - size.x) / 2, frame.y + target_frame_size.y - 17 + (12 - size.y) / 2);
        ImDrawList* list = begin_hud_texts();
        list->AddText(font, font_size, ImVec2(at.x + 1, at.y + 1), bytes(0, 0, 0, 230), text);
        list->AddText(font, font_size, at, bytes(255, 255, 255, 235), text);
        end_hud_texts(list);
    }
}

void hud_panel::draw_slot_labels()
{
    // In front of every window, as the bar's keys are to be read whatever lies over the
    // bar (the chat window reaches over its first slot at 1280 x 800).
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (const hud_slot_label& label : slot_labels) {
        if (!label.key_label.empty())
            shadowed(list, ImVec2(label.slot_corner.x + 4, label.slot_corner.y + 2), bytes(250, 236, 190, 255),
                     label.key_label.c_str(), bytes(0, 0, 0, 230), ImVec2(1, 1));
        if (label.name.empty())
            continue;
        // A name too wide for its slot is broken between words onto two lines, in a
        // smaller size when it needs it, and only then cut after a whole word: cut to
        // 56 px letter by letter, "Small Mana Draught" read "Small .".
        ImFont* font = ImGui::GetFont();
        float size = ImGui::GetFontSize();
        // Tried at full size first. If words are left over, the size drops to 78% rounded down (13
        // becomes 10) and the name is broken afresh.
        if (!break_name(label.name, font, size, name_lines_)) {
            size = std::floor(0.78f * size);
            // The result is ignored: words that still do not fit are dropped, and the two filled
            // lines are shown.
            break_name(label.name, font, size, name_lines_);
        }
        const ImU32 colour = label.usable ? bytes(235, 230, 210, 255) : bytes(140, 135, 125, 255);
        // The last line's top at the anchor, the first above it.
        const float line_height = font->CalcTextSizeA(size, FLT_MAX, 0, "A").y;
        // A single line starts at the anchor, 16 px above the slot. With two, the first moves up
        // by one line height so that the last keeps that place.
        float y = label.name_anchor.y - (name_lines_[1].empty() ? 0.0f : line_height);
        for (const std::string& line : name_lines_) {
            if (line.empty())
                continue;
            const float width = font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str()).x;
            const ImVec2 at(label.name_anchor.x - width / 2, y);
            list->AddText(font, size, ImVec2(at.x + 1, at.y + 1), bytes(0, 0, 0, 200), line.c_str());
            list->AddText(font, size, at, colour, line.c_str());
            y += line_height;
        }
    }
}

void hud_panel::draw_effects(const unit& hero, icon_cache* cache)
{
    // Must run before any piece is drawn: the pieces carry indices into this same effects list,
    // and draw_effect_overflow reads the curse and blessing lists it leaves in strip_.
    lay_out_strip(hero.effects().list(), pity, strip_);
    if (strip_.pieces.empty())
        return;
    ImGui::SetNextWindowPos(ImVec2(25, 106));
    ImGui::SetNextWindowSize(ImVec2(326, 28));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // Unlike the overlays, this window takes input, as the tooltips and the double-click need the
    // mouse. Its background is left out because the 2D pass has already painted the strip's shade.
    const bool shown = ImGui::Begin("##what_is_on_you", nullptr,
                                    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar(2);
    if (shown) {
        for (const strip_piece& piece : strip_.pieces) {
            switch (piece.what) {
            case strip_piece::kind::badge: {
                const ImVec2 p(piece.x, strip_top);
                ImGui::SetCursorScreenPos(p);
                // Drawing on the list creates no item, so an empty 24 px item is placed for the
                // hover test below. It has to remain the last item before that test.
                ImGui::Dummy(ImVec2(24, 24));
                ImDrawList* list = ImGui::GetWindowDrawList();
                list->AddRectFilled(p, ImVec2(p.x + 24, p.y + 24), bytes(70, 60, 75, 230), 3);
                list->AddRect(p, ImVec2(p.x + 24, p.y + 24), bytes(175, 150, 190, 255), 3, 0, 2);
                const ImVec2 size = ImGui::CalcTextSize("P");
                list->AddText(ImVec2(p.x + (24 - size.x) / 2, p.y + (24 - size.y) / 2), bytes(230, 215, 240, 255), "P");
                if (ImGui::IsItemHovered()) {
                    ImGui::BeginTooltip();
                    ImGui::TextUnformatted("Pity");
                    ImGui::TextDisabled("Under %lld honour: killing you is worth nothing,", 100LL);
                    ImGui::TextDisabled("and your kills are worth half (%lld instead of %lld).", 10LL, 20LL);
                    ImGui::TextDisabled("It lifts when you reach %lld.", 100LL);
                    ImGui::EndTooltip();
                }
                break;
            }
            case strip_piece::kind::effect:
                // Blessings can be taken off, curses cannot; the flag governs both the hint and
                // the double-click.
                draw_effect_icon(hero, piece.effect, piece.x, !piece.curse, cache);
                break;
            case strip_piece::kind::box:
                draw_effect_overflow(hero, piece, cache);
                break;
            }
        }
    }
    ImGui::End();
}

void hud_panel::draw_effect_icon(const unit& hero, std::size_t index, float x, bool take_off_allowed, icon_cache* cache)
{
    const status_effect& effect = hero.effects().list()[index];
    const ImU32 colour = packed(status_kind_colour(effect.kind));
    const ImVec2 p(x, strip_top), q(x + 24, strip_top + 24);
    // The index keeps the icons' ids apart, and it must be popped on the way out.
    ImGui::PushID(static_cast<int>(index));
    ImGui::SetCursorScreenPos(p);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const std::uint32_t picture = cache ? cache->icon_id_for_status(effect) : 0;
    if (picture != 0) {
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture)), ImVec2(24, 24));
    } else {
        // Takes the same space as the picture would, so hovering works alike in both cases.
        ImGui::Dummy(ImVec2(24, 24));
        // Swaps the colour's alpha for 85% (216 of 255) and keeps its red, green and blue.
        list->AddRectFilled(p, q, (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(0.85f * 255) << IM_COL32_A_SHIFT),
                            3);
    }
    list->AddRect(p, q, colour, 3, 0, 2);
    // The time bar is full at 30 seconds or more and then shrinks: 15 seconds left give 12 px of
    // the 24.
    const float w = 24 * std::clamp(effect.seconds_left / 30.0f, 0.0f, 1.0f);
    list->AddRectFilled(ImVec2(x, q.y - 3), ImVec2(x + w, q.y), bytes(255, 255, 255, 220));

    char text[64];
    if (effect.kind == status_kind::ward && effect.power > 0) {
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(effect.power));
        ImFont* font = ImGui::GetFont();
        const float font_size = ImGui::GetFontSize() * 0.8f;
        const ImVec2 size = font->CalcTextSizeA(font_size, 1e9f, 0, text);
        // In the lower right corner, raised 3 px to stay clear of the time bar.
        const ImVec2 at(q.x - size.x - 1, q.y - size.y - 3);
        list->AddText(font, font_size, ImVec2(at.x + 1, at.y + 1), bytes(0, 0, 0, 200), text);
        list->AddText(font, font_size, at, bytes(255, 255, 255, 240), text);
    }
    // Asked right after the icon's item and kept, because the tooltip submits items of its own and
    // the double-click test after it still needs the icon's answer.
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(effect_display_name(effect).c_str());
        effect_time_text(effect.seconds_left, text, sizeof text);
        ImGui::TextDisabled("%s", text);
        if (effect.kind == status_kind::ward)
            ImGui::TextDisabled("%.0f left to soak", static_cast<double>(effect.power));
        if (take_off_allowed)
            ImGui::TextDisabled("double-click to take off");
        ImGui::EndTooltip();
    }
    // The request names the effect by its id, or by its displayed name when it has none. It waits
    // in the member until take_take_off moves it out.
    if (take_off_allowed && hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        take_off_request = effect.id.empty() ? effect_display_name(effect) : effect.id;
    ImGui::PopID();
}

void hud_panel::draw_effect_overflow(const unit& hero, const strip_piece& box, icon_cache* cache)
{
    const ImVec2 p(box.x, strip_top), q(box.x + 24, strip_top + 24);
    // Both boxes can stand in the strip at once, so each side has its own id.
    ImGui::PushID(box.curse ? "##more_curses" : "##more_blessings");
    ImGui::SetCursorScreenPos(p);
    ImGui::Dummy(ImVec2(24, 24));
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(p, q, bytes(22, 16, 11, 235), 3);
    list->AddRect(p, q, bytes(214, 178, 98, 255), 3, 0, 2);
    char text[64];
    std::snprintf(text, sizeof text, "+%d", static_cast<int>(box.count));
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize() * 0.82f;
    const ImVec2 size = font->CalcTextSizeA(font_size, 1e9f, 0, text);
    list->AddText(font, font_size, ImVec2(p.x + (24 - size.x) / 2, p.y + (24 - size.y) / 2), bytes(250, 222, 150, 255),
                  text);
    if (ImGui::IsItemHovered()) {
        // The side's list holds positions in the effects list, not effects, hence the double
        // lookup below. Curses and blessings are listed apart.
        const std::vector<std::size_t>& side = box.curse ? strip_.curses : strip_.blessings;
        const auto& effects = hero.effects().list();
        ImGui::BeginTooltip();
        ImGui::TextDisabled("%s", box.curse ? "also on you" : "also given to you");
        // Starts at the box's first entry and runs to the end of that side, so the tooltip names
        // the effects the box stands for.
        for (std::size_t n = box.first; n < side.size(); ++n) {
            const status_effect& effect = effects[side[n]];
            if (const std::uint32_t picture = cache ? cache->icon_id_for_status(effect) : 0) {
                ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture)), ImVec2(18, 18));
                ImGui::SameLine();
            }
            ImGui::TextUnformatted(effect_display_name(effect).c_str());
            ImGui::SameLine();
            // Reuses the buffer that held the box's count; the list's AddText has already turned
            // that text into glyphs, so overwriting it changes nothing on screen.
            effect_time_text(effect.seconds_left, text, sizeof text);
            ImGui::TextDisabled("%s", text);
        }
        ImGui::EndTooltip();
    }
    ImGui::PopID();
}

} // namespace vessarine
