// The projection that the minimap and the world map share, and the sums behind
// what they draw: a world point (x, z) lands at the view's screen centre plus
// (x - cx, z - cz) x scale, world x to the right and world z downwards (north, -z,
// is up). Plain arithmetic, no ImGui context needed.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vessarine {

// The screen point (pixels) of a world point for a view centred on world (cx, cz).
glm::vec2 map_to_screen(glm::vec2 screen_centre, glm::vec2 world_centre, float scale, const glm::vec3& point);

// The hero's arrow along facing (degrees) as the screen direction (sin f, cos f):
// the tip `tip` pixels ahead, the base centre `back` pixels behind, the base corners
// `half_width` to either side of it.
struct map_arrow {
    glm::vec2 tip, left, right;
};
map_arrow hero_arrow(glm::vec2 at, float facing_degrees, float tip, float back, float half_width);

// The minimap: a disc of 170 pixels with marks kept on a rim at 81 pixels.
inline constexpr float minimap_side = 170.0f; // pixels
inline constexpr float minimap_rim = 81.0f;   // pixels from the centre

// Pixels per world unit for a span of s world units across the disc (170 when s < 1).
float minimap_scale(float span);

enum class minimap_spot { inside, rim, hidden };
struct minimap_place {
    minimap_spot spot = minimap_spot::hidden;
    glm::vec2 at{0.0f}; // screen pixels; meaningful unless hidden
};
// Where a mark goes: inside the rim at its own place; beyond it on the rim when it
// keeps to the edge, else nowhere.
minimap_place place_on_minimap(glm::vec2 screen_centre, const glm::vec3& hero, const glm::vec3& mark, float scale,
                               bool keeps_to_edge);

// The picture's texture coordinates for a square window of `span` world units round
// the hero, the picture covering `size` world units round `picture_centre`.
struct map_cut {
    glm::vec2 uv_min{0.0f}, uv_max{1.0f};
};
map_cut minimap_cut(const glm::vec3& hero, float span, const glm::vec3& picture_centre, float size);

// The world map's view in world units: 2 x bounds radius x 1.06 when the level has
// bounds, else the picture's size (1 when that is below 1).
float world_map_span(float bounds_radius, float size);
// The middle of the picture that the world map's view shows.
map_cut world_map_cut(float span, float size);

} // namespace vessarine
