/*
 * Draws the altar window afresh each frame from the bag and one remembered choice, an item id with
 * a level. The choice names a kind of item, not a slot, so draw checks it against the bag every
 * time and drops it once the three are no longer there. draw leaves the bag alone and only answers
 * that "combine" was pressed; combine_on_altar then rolls on the bag and stamps the outcome. Later
 * frames fade the flash out from that time stamp.
 */
#include "game/ui/altar_panel.h"

#include "game/items/item_defs.h"
#include "game/items/item_rules.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/panel_place.h"
#include "game/ui/icon_cache.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

namespace vessarine {

namespace {

// The outcome flash in draw uses 26 and 52 for this cell's half and full size, so those numbers
// change along with it.
constexpr float bench_cell = 52;  // pixels
constexpr float wrap_width = 380; // pixels

void wrapped_disabled(const char* text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

} // namespace

void altar_panel::set_title(const std::string& name) { title_ = name.empty() ? "Altar" : name; }

// Nothing is checked here: a choice the bag cannot combine lasts only until the next draw of the
// open window, which clears it.
void altar_panel::lay_out(const std::string& id, std::uint8_t item_level)
{
    item_ = id;
    level_ = item_level;
}

void altar_panel::clear_item()
{
    item_.clear();
    level_ = 0;
}

bool altar_panel::can_combine(const bag& b) const { return !item_.empty() && b.can_combine(item_, level_); }

void altar_panel::show_outcome(bool succeeded)
{
    outcome_ = succeeded;
    outcome_time_ = ImGui::GetTime();
}

bool altar_panel::draw(const bag& b, icon_cache* icons)
{
    if (!open_)
        return false;

    // In the screen's middle, raised where it would reach the bar (it cannot be moved),
    // and no taller than the room above it.
    hud::place_fitted_panel(ImGui::GetMainViewport()->GetCenter(), drawn_height_, 0, ImGui::GetIO().DisplaySize.x);
    // The title comes from a townsperson's name: the window's id is the fixed part.
    const std::string window_name = title_ + "###forge";
    bool still_open = true;
    const bool shown =
        ui::begin_window(window_name.c_str(), &still_open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
    // Closing takes effect from the next frame; this one is still finished so that the ImGui calls
    // stay paired.
    if (!still_open)
        open_ = false;
    // End is owed even when the window is not shown, as for ImGui's own Begin.
    if (!shown) {
        ImGui::End();
        return false;
    }
    // Kept for the next frame, because place_fitted_panel has to run before the window begins,
    // when its height is not yet known. The first draw places it with 0.
    drawn_height_ = ImGui::GetWindowHeight();

    // The choice goes stale when a combine or another change to the bag leaves too few. Clearing
    // it before anything is laid out keeps the bench, the text and the button in agreement.
    if (!item_.empty() && !b.can_combine(item_, level_))
        clear_item();

    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
    ImGui::TextUnformatted("Three of a kind at the same level make one of the next.");
    ImGui::TextDisabled("+1 takes 70%% of the time, +2 40%%, +3 20%%.");
    ImGui::TextDisabled("%s", "If it fails, one of the three is lost and the other two come back.");
    ImGui::TextDisabled("%s", "Each level gives half as much again: +1 is x1.5, +2 x2, +3 x2.5.");
    ImGui::PopTextWrapPos();
    ImGui::Separator();

    if (icons != nullptr) {
        ui::field_label("How an upgrade shows");
        for (int level = 0; level <= 3; ++level) {
            if (level > 0)
                ImGui::SameLine();
            ImGui::BeginGroup();
            char name[40];
            std::snprintf(name, sizeof name, "ui/upgrade-glow-%d.png", level);
            // Icon id 0 means no picture. The dummy takes the same room, so the captions and the
            // row stay in line.
            if (const std::uint32_t picture = icons->icon_id(name); picture != 0)
                ImGui::Image(texture_of(picture), ImVec2(80, 128));
            else
                ImGui::Dummy(ImVec2(80, 128));
            char caption[16];
            std::snprintf(caption, sizeof caption, "+%d", level);
            const float width = ImGui::CalcTextSize(caption).x;
            // Centres the caption under the 80-pixel picture: one 20 pixels wide starts 30 pixels
            // in.
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (80 - width) * 0.5f);
            ImGui::TextUnformatted(caption);
            ImGui::EndGroup();
        }
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
        wrapped_disabled("Rare, epic and legendary things show how far they have been taken: their element's "
                         "colour and fire, frost or light, or a silver gleam if they have none, more at each level.");
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.85f, 0.7f, 0.45f, 1.0f));
        ImGui::TextWrapped("%s", "A common thing made better is better, but looks the same.");
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        ImGui::Separator();
    }

    // Fixed for the rest of the frame: it decides how the cells look, whether the button is
    // enabled and what draw returns. A "lay out" press further down therefore shows on the bench
    // one frame later.
    const bool c = !item_.empty() && b.can_combine(item_, level_);
    const float cell_top = ImGui::GetCursorScreenPos().y;
    for (int i = 0; i < 3; ++i) {
        // The cells share the widget id "##bench", so each needs its own pushed id; the result
        // cell takes 3, after 0 to 2 here.
        ImGui::PushID(i);
        draw_bench_cell(icons, c);
        ImGui::PopID();
        ImGui::SameLine();
    }
    // Lowers the arrow to the middle of the cells: with text 16 pixels high it starts (52 - 16) /
    // 2 = 18 below their top. The result cell is then set back to cell_top, or it would hang lower
    // than the other three.
    ImGui::SetCursorScreenPos(
        ImVec2(ImGui::GetCursorScreenPos().x, cell_top + (bench_cell - ImGui::GetTextLineHeight()) * 0.5f));
    ImGui::TextUnformatted("->");
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, cell_top));
    ImGui::PushID(3);
    const ImVec2 result_corner = ImGui::GetCursorScreenPos();
    draw_bench_cell(icons, c);
    ImGui::PopID();

    // A negative time means there has been no outcome yet.
    if (outcome_time_ >= 0) {
        const double elapsed = ImGui::GetTime() - outcome_time_;
        if (elapsed < flash_seconds) {
            // t climbs from 0 to 1 while f falls from 1 to 0, so the rings widen as they fade and
            // thin. Halfway, at 0.375 s, the outer radius is (0.375 + 0.35) * 52 = 37.7 pixels and
            // the alpha 115.
            const float t = static_cast<float>(elapsed / flash_seconds);
            const float f = 1 - t;
            const ImU32 colour = outcome_ ? IM_COL32(255, 220, 120, static_cast<int>(f * 230))
                                          : IM_COL32(230, 90, 70, static_cast<int>(f * 230));
            ImDrawList* list = ImGui::GetWindowDrawList();
            const ImVec2 centre(result_corner.x + 26, result_corner.y + 26);
            list->AddCircle(centre, (t * 0.75f + 0.35f) * 52, colour, 0, f * 3 + 0.5f);
            list->AddCircle(centre, (t * 0.5f + 0.2f) * 52, colour, 0, f * 2 + 0.5f);
            if (!outcome_)
                list->AddText(ImVec2(result_corner.x - 20, result_corner.y - 16), colour, "failed -- one lost");
        }
    }

    // An id without a definition gives null and falls through to the empty-bench text.
    const item_def* def = item_.empty() ? nullptr : find_item_def(item_);
    if (def != nullptr && c) {
        const unsigned next = level_ + 1u;
        ImGui::Text("%s +%u  becomes  %s +%u", def->name.c_str(), static_cast<unsigned>(level_), def->name.c_str(),
                    next);
        // Adding a half before the cast rounds to the nearest percent; a product of 69.99 would
        // otherwise be cut to 69.
        const int chance = static_cast<int>(upgrade_chance(static_cast<std::uint8_t>(next)) * 100 + 0.5f);
        ImGui::TextColored(ImVec4(0.95f, 0.75f, 0.35f, 1.0f), "%d%% chance -- on a failure, one of the three is lost",
                           chance);
        const attributes now = def->grants_at(level_);
        const attributes then = def->grants_at(static_cast<std::uint8_t>(next));
        // Attributes that the combined item does not grant are left out.
        for (attribute a : {attribute::health, attribute::strength, attribute::dexterity, attribute::intelligence})
            if (then.get(a) != 0)
                ImGui::Text("  %-12s %3d  ->  %3d", attribute_name(a), static_cast<int>(now.get(a)),
                            static_cast<int>(then.get(a)));
        if (def->defence > 0)
            ImGui::Text("  %-12s %3d  ->  %3d", "defence", static_cast<int>(def->defence_at(level_)),
                        static_cast<int>(def->defence_at(static_cast<std::uint8_t>(next))));
    } else {
        ImGui::TextDisabled("%s", "Nothing on the bench. Choose something below.");
    }

    if (!c)
        ImGui::BeginDisabled();
    const bool combine = ImGui::Button("combine", ImVec2(120, 0));
    if (!c)
        ImGui::EndDisabled();
    ImGui::Separator();

    ImGui::TextDisabled("%s", "what you have three of");
    int row = 0;
    for (const bag_slot& slot : b.slots()) {
        if (!slot.filled() || !b.can_combine(slot.id, slot.level))
            continue;
        const item_def* candidate = find_item_def(slot.id);
        // The kind already on the bench is not offered again.
        if (candidate == nullptr || (slot.id == item_ && slot.level == level_))
            continue;
        ImGui::PushID(row++);
        if (ImGui::Button("lay out"))
            lay_out(slot.id, slot.level);
        ImGui::SameLine();
        if (slot.level > 0)
            ImGui::Text("%s +%u", candidate->name.c_str(), static_cast<unsigned>(slot.level));
        else
            ImGui::TextUnformatted(candidate->name.c_str());
        ImGui::PopID();
    }
    // With the only possible kind on the bench no row is listed either, so c is tested too, to
    // avoid denying what is laid out above.
    if (row == 0 && !c)
        ImGui::TextDisabled("%s", "nothing you have three of");

    ImGui::End();
    return combine && c;
}

// Draws the chosen item for all four cells, or a dim empty frame when not enabled. The invisible
// button is what takes up room in the layout, since draw-list shapes do not move the cursor.
void altar_panel::draw_bench_cell(icon_cache* icons, bool enabled)
{
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + bench_cell, min.y + bench_cell);
    // The id is the laid-out item's id from data: used only under the cell's own
    // pushed id, with "##" so that nothing of it is shown or cut.
    ImGui::InvisibleButton("##bench", ImVec2(bench_cell, bench_cell));
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(min, max, IM_COL32(26, 24, 20, 220), 3);
    if (!enabled) {
        list->AddRect(min, max, IM_COL32(90, 84, 70, 200), 3, 0, 1);
        return;
    }
    list->AddRect(min, max, IM_COL32(210, 170, 70, 230), 3, 0, 2);
    if (icons != nullptr)
        if (const std::uint32_t icon = icons->item_icon_id(item_); icon != 0)
            list->AddImage(texture_of(icon), ImVec2(min.x + 6, min.y + 6), ImVec2(max.x - 6, max.y - 6));
}

bool combine_on_altar(altar_panel& altar, bag& b)
{
    const int r = b.combine_three(altar.item_id(), altar.level());
    altar.show_outcome(r == 2);
    // A failed roll costs an item and so changes the bag as well; hence anything but 0 counts as a
    // change, not only the 2 of a success.
    return r != 0;
}

} // namespace vessarine
