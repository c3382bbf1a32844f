/*
 * Sets the next ImGui window's position and size limits from the height it had when last drawn, so
 * a change in its contents moves it one frame later.
 */
#include "game/ui/panel_place.h"

#include "game/ui/hud_layout.h"

namespace vessarine::hud {

void place_fitted_panel(ImVec2 middle, float last_height, float least_width, float most_width)
{
    const glm::vec2 screen(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
    const window_anchor at = fit_in_room(screen, middle.y, last_height);
    ImGui::SetNextWindowPos(ImVec2(middle.x, at.y), ImGuiCond_Always, ImVec2(0.5f, at.pivot));
    ImGui::SetNextWindowSizeConstraints(ImVec2(least_width, 0.0f), ImVec2(most_width, window_room(screen).max.y));
}

} // namespace vessarine::hud
