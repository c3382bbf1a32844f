// Where a panel that fits itself to its contents opens among the HUD: centred on its own
// spot, raised to stand on the room's bottom edge where its last height would reach the
// bar, and no taller than the room above the bar (hud_layout.h). The menu, the altar,
// the guild window and the bulletin board open through it. Main thread only, inside
// the ImGui frame, before the panel's Begin.
#pragma once

#include <imgui.h>

namespace vessarine::hud {

// Sets the next window's place (every frame: such panels cannot be moved) and the
// limits of its size. middle: the screen spot its middle goes to; last_height: its
// height as last drawn, 0 before; the least and the most width it may take.
void place_fitted_panel(ImVec2 middle, float last_height, float least_width, float most_width);

} // namespace vessarine::hud
