/*
 * Turns the screen's size into positions for the HUD's pieces by plain arithmetic, keeping nothing
 * between calls but the two layout switches. The slot row comes first: bar_zone widens it by the
 * room for names, level and lock, and window_room is what remains above that zone. The toolbar,
 * chat and party places build on those two, so a change to the row's constants moves them as well.
 * The chat, party and target places also keep clear of the player frame.
 */
#include "game/ui/hud_layout.h"

#include <algorithm>
#include <cmath>

namespace vessarine::hud {

namespace {
constexpr float slot_side = 52;
constexpr float slot_pitch = 58;
constexpr float row_width = 458; // 7 pitches and one slot
constexpr float bottom_gap = 24;
constexpr float catch_radius = 3;
constexpr float gap = 8;         // between two pieces that would otherwise touch
constexpr float edge = 16;       // from the screen's edges to the lower corners' pieces
constexpr float label_room = 34; // two lines of slot names above the slots
constexpr float level_room = 46; // the level number before slot 0
constexpr float lock_room = 30;  // the lock after slot 7
constexpr float chat_width = 440, chat_height = 240, chat_narrowest = 320;
constexpr float player_frame_right = 356;
constexpr float target_frame_width = 280;
} // namespace

void set_layout(bool touch, bool left)
{
    touch_layout = touch;
    left_handed = left;
}

glm::vec2 slot_size() { return {slot_side, slot_side}; }

glm::vec2 slot_position(const glm::vec2& screen_size, unsigned slot)
{
    return {(screen_size.x - row_width) / 2 + slot_pitch * static_cast<float>(slot),
            screen_size.y - slot_side - bottom_gap};
}

void action_bar_bounds(const glm::vec2& screen_size, glm::vec2& min, glm::vec2& max)
{
    min = {(screen_size.x - row_width) / 2, screen_size.y - slot_side - bottom_gap};
    max = {min.x + row_width, screen_size.y - bottom_gap};
}

std::int32_t action_bar_slot_at(const glm::vec2& screen_size, const glm::vec2& point)
{
    std::int32_t best = -1;
    float radius = catch_radius;
    for (unsigned i = 0; i < 8; ++i) {
        const glm::vec2 p = slot_position(screen_size, i);
        // Negative between the slot's two sides, positive by the distance outside them; dy works
        // the same way.
        const float dx = std::max(point.x - (p.x + slot_side), p.x - point.x);
        const float dy = std::max(point.y - (p.y + slot_side), p.y - point.y);
        const float distance = (dx < 0 && dy < 0) ? 0.0f : std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
        // The first hit may lie exactly 3 px away, a later one must be strictly nearer. Slots
        // stand 6 px apart, so a point midway between slots 0 and 1 is 3 px from both and stays
        // with 0.
        if (best < 0 ? distance <= radius : distance < radius) {
            best = static_cast<std::int32_t>(i);
            radius = distance;
        }
    }
    return best;
}

float player_frame_bottom() { return 20.0f + 118.0f; }

bool overlap(const box& a, const box& b)
{
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

box bar_zone(const glm::vec2& screen_size)
{
    glm::vec2 min, max;
    action_bar_bounds(screen_size, min, max);
    return {{min.x - level_room, min.y - label_room}, {max.x + lock_room, screen_size.y}};
}

box window_room(const glm::vec2& screen_size)
{
    return {{0.0f, 0.0f}, {screen_size.x, std::max(0.0f, bar_zone(screen_size).min.y - gap)}};
}

float fit_middle(const glm::vec2& screen_size, float middle, float height)
{
    const float room = window_room(screen_size).max.y;
    // A height above the room counts as the room's, so the top never goes above the screen. With a
    // room of 682, a middle of 400 and a height of 600 the result is 382.
    return std::min(middle, room - std::min(height, room) / 2.0f);
}

window_anchor fit_in_room(const glm::vec2& screen_size, float middle, float last_height)
{
    const float room = window_room(screen_size).max.y;
    if (middle + last_height / 2.0f <= room)
        return {middle, 0.5f};
    return {room, 1.0f};
}

glm::vec2 toolbar_size_for(int buttons, float margin_y)
{
    // 38 px buttons 5 apart between side margins of 8.
    const float n = static_cast<float>(std::max(buttons, 1));
    return {n * 38.0f + (n - 1.0f) * 5.0f + 16.0f, 38.0f + 2.0f * margin_y};
}

glm::vec2 toolbar_corner(const glm::vec2& screen_size, const glm::vec2& toolbar_size, float margin_y)
{
    // Adding the margin back puts the buttons themselves, not the window's edge, 24 px above the
    // bottom, level with the slots.
    const glm::vec2 beside(screen_size.x - edge, screen_size.y - 24.0f + margin_y);
    if (beside.x - toolbar_size.x >= bar_zone(screen_size).max.x + gap)
        return beside;
    return {beside.x, window_room(screen_size).max.y};
}

box toolbar_box(const glm::vec2& screen_size, int buttons, float margin_y)
{
    const glm::vec2 size = toolbar_size_for(buttons, margin_y);
    const glm::vec2 corner = toolbar_corner(screen_size, size, margin_y);
    return {corner - size, corner};
}

float chat_bottom(const glm::vec2& screen_size)
{
    const box zone = bar_zone(screen_size);
    // Holds from a width of 1238 up; at 1280 the zone starts at 365 and leaves the chat 341 px.
    if (zone.min.x - gap - edge >= chat_narrowest)
        return screen_size.y - edge;
    return window_room(screen_size).max.y;
}

box chat_box(const glm::vec2& screen_size, float toolbar_width, float party_bottom)
{
    const box zone = bar_zone(screen_size);
    const float bottom = chat_bottom(screen_size);
    float width = chat_width;
    // Tells which branch chat_bottom took. The exact float comparison works because both places
    // compute the same expression; change them together.
    if (bottom == screen_size.y - edge)
        width = std::min(width, zone.min.x - gap - edge);
    else
        width = std::min(width, screen_size.x - 2.0f * edge - gap - toolbar_width);
    const float highest = std::max(party_bottom, player_frame_bottom()) + gap;
    // The least height wins over the clearance: when the pieces above reach too far down, the top
    // stops 130 px above the bottom.
    const float top = std::min(std::max(bottom - chat_height, highest), bottom - chat_least_height);
    return {{edge, top}, {edge + width, bottom}};
}

party_room party_room_for(const glm::vec2& screen_size)
{
    const float top = player_frame_bottom() + gap;
    const float bottom = chat_bottom(screen_size);
    // Mirrors chat_box: on a screen 800 high with the chat beside the bar, the bottoms are 536 and
    // 646, and a party frame ending at 646 leaves the chat exactly 130.
    return {top, bottom - chat_height - gap, bottom - chat_least_height - gap};
}

float target_frame_left(const glm::vec2& screen_size, float minimap_width)
{
    const float centred = (screen_size.x - target_frame_width) / 2.0f;
    const float rightmost = screen_size.x - 12.0f - minimap_width - gap - target_frame_width;
    // Clearing the player frame wins over clearing the minimap, since both bounds are raised to
    // 364. On 900 px with a 200 px minimap, the centred 310 becomes 364.
    return std::min(std::max(centred, player_frame_right + gap), std::max(rightmost, player_frame_right + gap));
}

} // namespace vessarine::hud
