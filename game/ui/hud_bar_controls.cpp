/*
 * Lays ImGui windows without background over the action bar so that the mouse can lock it,
 * rearrange it and drop things on it. Each call draws the lock button beside the last slot, then
 * an invisible button over each of the eight slots, and finally lets the skills panel end a drag.
 * The lock state lives in the skills panel, and places come from the shared slot layout.
 */
#include "game/ui/hud_bar_controls.h"

#include "game/ui/character_sheet.h"
#include "game/ui/hud_layout.h"
#include "game/ui/skills_panel.h"

#include <imgui.h>

#include <algorithm>

namespace vessarine::hud {

namespace {
// The windows are placed anew in each call, so nothing is saved, and they neither take the focus
// nor come to the front when they appear or are clicked.
constexpr ImGuiWindowFlags control_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoNav;
} // namespace

void draw_bar_controls(skills_panel& skills, const glm::vec2& screen_size, const character_sheet& sheet,
                       icon_cache* icons)
{
    const glm::vec2 s = slot_size();
    const glm::vec2 first = slot_position(screen_size, 0), last = slot_position(screen_size, 7);
    constexpr float b = 22;
    // Centred on the slot's height: a slot 48 high puts the 22 pixel button 13 below its top. The
    // window is 2 larger than the button to hold the padding of 1 on each side.
    ImGui::SetNextWindowPos(ImVec2(last.x + s.x + 6, first.y + (s.y - b) / 2));
    ImGui::SetNextWindowSize(ImVec2(b + 2, b + 2));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(1, 1));
    if (ImGui::Begin("##bar_catch", nullptr, control_flags)) {
        if (ImGui::Button(skills.is_bar_locked() ? "L" : "U", ImVec2(b, b)))
            skills.set_bar_locked(!skills.is_bar_locked());
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s",
                              skills.is_bar_locked()
                                  ? "the bar is locked: things can be put on it, not taken off -- click to rearrange it"
                                  : "the bar can be rearranged -- click to lock it");
    }
    ImGui::End();
    ImGui::PopStyleVar(2);

    // Read after the button, so a click on the lock counts for the slots in the same frame.
    const bool locked = skills.is_bar_locked();
    // A locked bar with nothing dragged takes no clicks; the end of a drag begun in the
    // skills window is still noticed here, so it never waits for the bar to unlock.
    if (!(locked && !ImGui::GetDragDropPayload())) {
        glm::vec2 min, max;
        action_bar_bounds(screen_size, min, max);
        ImGui::SetNextWindowPos(ImVec2(min.x, min.y));
        ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        if (ImGui::Begin("##bar_targets", nullptr, control_flags)) {
            // The page is limited while still 64 bits wide, so a huge value cannot turn negative
            // in the cast. Slot 5 on page 2 becomes k = 2 * 8 + 5 = 21, and k stays within 0 to
            // 31.
            const int page = static_cast<int>(std::min<std::uint64_t>(sheet.bar_page, 3));
            for (unsigned i = 0; i < 8; ++i) {
                const glm::vec2 p = slot_position(screen_size, i);
                ImGui::SetCursorPos(ImVec2(p.x - min.x, p.y - min.y));
                ImGui::PushID(static_cast<int>(1000 + i));
                ImGui::InvisibleButton("##slot", ImVec2(s.x, s.y));
                const int k = page * 8 + static_cast<int>(i);
                // A locked bar still takes a drop; only dragging off and the right click that
                // empties a slot are held back.
                if (!locked)
                    skills.drag_bar_slot(sheet, k, icons);
                skills.drop_on_bar_slot(sheet, k);
                if (ImGui::IsItemHovered()) {
                    ImGui::GetWindowDrawList()->AddRect(ImVec2(p.x, p.y), ImVec2(p.x + s.x, p.y + s.y),
                                                        IM_COL32(242, 204, 26, 255), 0, 0, 2);
                    if (!locked && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
                        skills.empty_bar_slot(sheet, k);
                }
                ImGui::PopID();
            }
        }
        ImGui::End();
        ImGui::PopStyleVar(3);
    }
    // Runs on every call, and only after each slot has been offered the drop.
    skills.end_bar_drag(sheet);
}

} // namespace vessarine::hud
