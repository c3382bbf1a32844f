/*
 * Draws the window of a dead hero and, in the frame its button is pressed, sends the respawn and
 * moves the hero to the side's spawn point.
 */
#include "game/ui/death_window.h"

#include "game/level/level.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/net/client.h"
#include "game/ui/interface_frame.h"
#include "game/world/faction.h"
#include "game/world/player.h"

#include <imgui.h>

#include <string>

namespace vessarine {

bool draw_death_window(interface_frame_context& c)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The pivot of one half puts the window's own centre on this point, 42% down the viewport: at
    // a height of 1000, y is 420.
    ImGui::SetNextWindowPos(
        ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.42f), ImGuiCond_Always,
        ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(340, 150), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove;
    bool pressed = false;
    if (ImGui::Begin("##died", nullptr, flags)) {
        ImGui::TextUnformatted("you are dead");
        const std::string raiser = c.client.raiser_name();
        // An offer needs both a name and time left; once the time is out, the next draw shows the
        // cost and "get up" instead.
        const bool raise = !raiser.empty() && c.client.raise_time_left() > 0;
        // The raiser's name comes from the server: joined as text, never a format, and cleaned.
        if (raise) {
            const std::string line = ui::outside_line(raiser, ui::name_characters) + " will raise you -- 1%";
            ImGui::TextUnformatted(line.c_str());
        } else {
            ImGui::TextUnformatted(c.client.respawn_costs_experience() ? "respawning costs 5% of this level"
                                                                       : "-10 honour");
        }
        ImGui::Spacing();
        ImGui::SetCursorPosX(112.0f - ImGui::GetStyle().WindowPadding.y);
        pressed = ImGui::Button(raise ? "take their hand" : "get up", ImVec2(-1, 38));
    }
    // End is due even when Begin returns false, so the press is kept in a flag and acted on
    // afterwards.
    ImGui::End();
    if (!pressed)
        return false;
    c.client.send_respawn();
    c.client.clear_raise_offer();
    // Without a spawn point for the side the hero stays put. c.hero is read untested here, so it
    // must be set.
    if (const level::spawn_point* spawn = c.current_level.find_spawn(faction_name(c.hero->faction()))) {
        c.hero->move_to(spawn->position);
        c.hero->turn_to(spawn->facing);
    }
    return true;
}

} // namespace vessarine
