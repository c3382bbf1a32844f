/*
 * Holds one conversation with a quest giver, working from copies of the quest's texts, so the
 * quest passed to open need not outlive the call. While it is open, draw runs each frame and
 * returns an answer only in the frame its button is pressed, because the same press closes the
 * dialogue. The walk-away check relies on a place and reach that are set separately from open.
 */
#include "game/ui/quest_dialog.h"

#include "game/data/quests.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"

#include <imgui.h>

#include <algorithm>

namespace vessarine {

// Leaves the giver's place and reach as they were, so the opener must also call set_giver_place,
// or the walk-away check measures from the previous giver.
void quest_dialog::open(const std::string& giver_name, const quest& q, std::int32_t state)
{
    open_ = true;
    giver_ = giver_name;
    quest_id_ = q.id;
    title_ = q.title;
    text_ = q.text;
    finished_text_ = q.finished_text;
    words_only_ = q.words_only;
    state_ = state;
}

void quest_dialog::set_giver_place(glm::vec2 ground, float reach)
{
    giver_ground_ = ground;
    giver_reach_ = reach;
}

bool quest_dialog::close_when_walked_away(const glm::vec3& player)
{
    if (!open_)
        return false;
    // Height is ignored, and the ground vector's y holds world z. Squares are compared to avoid a
    // root: with reach 3 the limit is 6, so a player 4 and 5 metres off (41 against 36) closes it,
    // while one exactly at the limit does not.
    const float dx = player.x - giver_ground_.x, dz = player.z - giver_ground_.y;
    const float limit = 2.0f * giver_reach_;
    if (dx * dx + dz * dz <= limit * limit)
        return false;
    open_ = false;
    return true;
}

std::int32_t quest_dialog::draw(glm::vec2 display_size)
{
    if (!open_)
        return nothing;
    const float w = std::min(display_size.x - 40.0f, 420.0f);
    ImGui::SetNextWindowPos(ImVec2(0.5f * display_size.x, 0.42f * display_size.y), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(w, 0.0f), ImGuiCond_Appearing);
    // Equal minimum and maximum widths pin the width; the height follows the text up to 70% of the
    // screen.
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0.0f), ImVec2(w, 0.7f * display_size.y));
    bool stay = true;
    std::int32_t chosen = nothing;
    // Titles, names and texts are data: shown as typed, never read as formats or ids.
    if (ui::begin_window_named("quest_dialog", title_.c_str(), &stay,
                               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        ui::section_title(giver_.c_str());
        // A quest ready to hand in but without a finished text falls back to its ordinary text.
        const std::string& shown = state_ == 2 && !finished_text_.empty() ? finished_text_ : text_;
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(shown.c_str(), shown.c_str() + shown.size());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();

        const auto reply = [](const char* label) {
            return ui::button(label, ui::button_style::secondary, ui::fitted_button_width(label));
        };
        // Tested before the state, so a words-only quest can be neither accepted nor handed in
        // here.
        if (words_only_) {
            if (reply("Farewell"))
                stay = false;
        } else if (state_ == 0) {
            if (reply("Accept")) {
                stay = false;
                chosen = accept;
            }
            ImGui::SameLine();
            if (reply("Not now"))
                stay = false;
        } else if (state_ == 2) {
            if (reply("Complete")) {
                stay = false;
                chosen = hand_in;
            }
        } else if (reply("Farewell")) {
            stay = false;
        }
    }
    ImGui::End();
    // Reached by a reply as well as by the window's own close control, which leaves the answer at
    // nothing.
    if (!stay)
        open_ = false;
    return chosen;
}

} // namespace vessarine
