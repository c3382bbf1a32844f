// Where the heads-up display puts its pieces: the eight-slot action bar centred at the
// bottom of the screen, the hit test that keeps a click on the bar from reaching the
// world, the player frame's bottom edge that the party frames start below, and the
// places that keep the other pieces and every window clear of the bar and of one
// another: the chat window and the toolbar in the lower corners, the party frame
// between the player frame and the chat, the target frame at the top, and the room
// above the bar that the panels open in. Free functions in screen pixels (origin
// top-left, y down; the screen is the window), made for any window the client allows
// (down to 900 x 560, game/main/apply_settings.h). The two layout switches are
// process-wide and written once at the start of a frame.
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

// A rectangle of the screen: min its top-left corner, max its bottom-right.
struct box {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};
// They share more than an edge.
bool overlap(const box& a, const box& b);

// What the bar keeps for itself: its slots and backdrop, two lines of slot names above
// them, the level number before them and the lock after them, down to the bottom edge.
box bar_zone(const glm::vec2& screen_size);
// Where the panels open: the whole width, from the top down to 8 px above the bar's
// zone. A panel placed in it, no taller than it, leaves the bar uncovered.
box window_room(const glm::vec2& screen_size);
// The middle (its y) of a centred panel `height` tall that would stand with its middle
// at `middle`: there when it ends above the bar's zone, else raised until it does; a
// panel as tall as the room (no panel is let be taller) fills it.
float fit_middle(const glm::vec2& screen_size, float middle, float height);
// The same for a panel that fits itself to its contents, whose height this frame is
// known only as the last frame's: the y and the pivot to place it by (ImGui's pivot,
// 0.5 its middle, 1 its bottom edge). Where the last height would reach the bar's zone,
// it stands on the room's bottom edge, whatever its height turns out to be.
struct window_anchor {
    float y = 0;
    float pivot = 0.5f;
};
window_anchor fit_in_room(const glm::vec2& screen_size, float middle, float last_height);

// The toolbar's row: its bottom-right corner 16 px in from the right edge and 24 px
// less the window's vertical margin above the bottom edge, beside the bar; above the
// bar's zone when the row would reach over it. toolbar_size is the window's (width,
// height).
glm::vec2 toolbar_corner(const glm::vec2& screen_size, const glm::vec2& toolbar_size, float margin_y);
// The width and height of a toolbar window of that many buttons, with that vertical
// window margin.
glm::vec2 toolbar_size_for(int buttons, float margin_y);
// The toolbar window of that many buttons where toolbar_corner puts it.
box toolbar_box(const glm::vec2& screen_size, int buttons, float margin_y);

// The chat window's bottom edge: 16 px above the screen's when it stands beside the
// bar, 8 px above the bar's zone when it must stand higher up.
float chat_bottom(const glm::vec2& screen_size);
// The chat window: 440 x 240 with its lower-left corner 16 px in from the screen's,
// narrowed (to no less than 320) to stay left of the bar's zone; above the zone
// instead, and as wide as the toolbar beside it leaves, when it cannot. Its top stays
// 8 px below party_bottom (0: no party frame) and below the player frame, down to its
// least height.
box chat_box(const glm::vec2& screen_size, float toolbar_width, float party_bottom);
inline constexpr float chat_least_height = 130;

// How far down the party frame may reach: leaving the chat its whole 240 under it
// (wanted), or only its least height when the frame needs more (least).
struct party_room {
    float top = 0;
    float wanted_bottom = 0;
    float least_bottom = 0;
};
party_room party_room_for(const glm::vec2& screen_size);

// The target frame's left edge: centred, moved right to clear the player frame and
// held left of the minimap (as wide as minimap_width, 12 px from the right edge).
float target_frame_left(const glm::vec2& screen_size, float minimap_width);

} // namespace vessarine::hud
