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
        const float dx = std::max(point.x - (p.x + slot_side), p.x - point.x);
        const float dy = std::max(point.y - (p.y + slot_side), p.y - point.y);
        const float distance = (dx < 0 && dy < 0) ? 0.0f : std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
        if (best < 0 ? distance <= radius : distance < radius) {
            best = static_cast<std::int32_t>(i);
            radius = distance;
        }
    }
    return best;
}

float player_frame_bottom() { return 20.0f + 118.0f; }

} // namespace vessarine::hud
