/*
 * Turns world positions into screen points and texture coordinates, with no state between calls.
 * Marks are scaled by pixels per world unit, while the picture is cut in fractions of its own
 * size, so both must be given the same span to line up.
 */
#include "game/ui/map_view.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace vessarine {

glm::vec2 map_to_screen(glm::vec2 screen_centre, glm::vec2 world_centre, float scale, const glm::vec3& point)
{
    return screen_centre + glm::vec2(point.x - world_centre.x, point.z - world_centre.y) * scale;
}

// Facing 0 gives ahead = (0, 1), down the screen; 90 gives (1, 0), to the right.
map_arrow hero_arrow(glm::vec2 at, float facing_degrees, float tip, float back, float half_width)
{
    const float f = glm::radians(facing_degrees);
    const glm::vec2 ahead(std::sin(f), std::cos(f));
    const glm::vec2 across(std::cos(f), -std::sin(f));
    const glm::vec2 base = at - back * ahead;
    return {at + tip * ahead, base + half_width * across, base - half_width * across};
}

float minimap_scale(float span) { return span < 1.0f ? minimap_side : minimap_side / span; }

minimap_place place_on_minimap(glm::vec2 screen_centre, const glm::vec3& hero, const glm::vec3& mark, float scale,
                               bool keeps_to_edge)
{
    const glm::vec2 d((mark.x - hero.x) * scale, (mark.z - hero.z) * scale);
    const float length = glm::length(d);
    if (length <= minimap_rim)
        return {minimap_spot::inside, screen_centre + d};
    if (!keeps_to_edge)
        return {};
    // The length is above the rim here, so the division is sound: an offset of (170, 0) becomes
    // (81, 0).
    return {minimap_spot::rim, screen_centre + d * (minimap_rim / length)};
}

// The picture's centre is at 0.5. With the hero on it, span 100 and size 400 give 0.375 to 0.625.
// Nothing is clamped, so near the picture's border the values pass 0 or 1.
map_cut minimap_cut(const glm::vec3& hero, float span, const glm::vec3& picture_centre, float size)
{
    const float half = span / 2.0f;
    return {{(hero.x - half - picture_centre.x) / size + 0.5f, (hero.z - half - picture_centre.z) / size + 0.5f},
            {(hero.x + half - picture_centre.x) / size + 0.5f, (hero.z + half - picture_centre.z) / size + 0.5f}};
}

float world_map_span(float bounds_radius, float size)
{
    if (bounds_radius > 0.0f)
        return 2.0f * bounds_radius * 1.06f;
    return size < 1.0f ? 1.0f : size;
}

map_cut world_map_cut(float span, float size)
{
    const float half = (span / 2.0f) / size;
    return {{0.5f - half, 0.5f - half}, {0.5f + half, 0.5f + half}};
}

} // namespace vessarine
