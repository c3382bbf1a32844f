// Where the heads-up display puts its pieces: the eight-slot action bar centred at the
// bottom of the screen, the hit test that keeps a click on the bar from reaching the
// world, and the player frame's bottom edge that the party frames start below. Free
// functions in screen pixels (origin top-left, y down; the screen is the window).
// The two layout switches are process-wide and written once at the start of a frame.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>

namespace vessarine::hud {

inline bool touch_layout = false; // always false: the client has one layout
inline bool left_handed = false;  // moves nothing while touch_layout is false

// The frame update calls this first thing every frame, so one frame sees one layout.
void set_layout(bool touch, bool left_handed);

glm::vec2 slot_size(); // (52, 52)
// Slot i's top-left corner: the 458 px row is centred, 24 px above the bottom edge.
glm::vec2 slot_position(const glm::vec2& screen_size, unsigned slot);
// The smallest rectangle holding the eight slots.
void action_bar_bounds(const glm::vec2& screen_size, glm::vec2& min, glm::vec2& max);
// The slot within 3 px of the point (0 inside it), the nearest one when two are; on a
// tie the lower slot keeps it. -1 when none.
std::int32_t action_bar_slot_at(const glm::vec2& screen_size, const glm::vec2& point);
// The player frame's bottom edge: 20 + 118.
float player_frame_bottom();

} // namespace vessarine::hud
