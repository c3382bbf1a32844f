// The interactive layer over the HUD action bar: the lock button beside it and, while
// the bar is unlocked or something is being dragged, the slots' drag sources, drop
// targets and right-click emptying, through the skills panel's shared drag state.
// Called after the skills window was drawn and before its take_requests.
#pragma once

#include <glm/vec2.hpp>

namespace vessarine {
class icon_cache;
class skills_panel;
struct character_sheet;
} // namespace vessarine

namespace vessarine::hud {

// Ends with skills_panel::end_bar_drag in every frame, locked or not.
void draw_bar_controls(skills_panel& skills, const glm::vec2& screen_size, const character_sheet& sheet,
                       icon_cache* icons);

} // namespace vessarine::hud
