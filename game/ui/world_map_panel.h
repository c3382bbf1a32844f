// vessarine::world_map_panel: the whole level's map in a square window (key M, the
// toolbar's map button): the level's map picture (shared with the minimap), its
// fixed marks (monsters, bosses, townsfolk, portals), the party members the
// per-frame interface passes in, the hero's arrow, the level's bounds and a legend.
// Entering a level gives it the picture, its centre, the level's display name, the
// world size it covers, the bounds radius and the marks, and closes it. One
// instance owned by play; main thread only.
#pragma once

#include "game/ui/world_map_mark.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zorl {
class texture;
}

namespace vessarine {

class world_map_panel {
public:
    using mark = world_map_mark;

    // bounds_radius 0 or less: no bound. An empty picture means no map for this level.
    void set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, std::string title, float size,
                 float bounds_radius);
    // Replaces the fixed marks.
    void set_marks(std::vector<world_map_mark> marks);

    void toggle() { open_ = !open_; }
    void set_open(bool open) { open_ = open; }
    bool is_open() const { return open_; }

    // Every frame while open: the window centred at (0.5, 0.47) of the display, the
    // hero at its world position facing facing_degrees, party_marks of kind 5.
    void draw(glm::vec2 display_size, const glm::vec3& hero, const std::vector<world_map_mark>& party_marks,
              float facing_degrees);

    const std::shared_ptr<zorl::texture>& picture() const { return picture_; }
    const glm::vec3& centre() const { return centre_; }
    const std::string& title() const { return title_; }
    float size() const { return size_; }                   // world units
    float bounds_radius() const { return bounds_radius_; } // world units
    const std::vector<world_map_mark>& marks() const { return marks_; }

private:
    bool open_ = false;
    std::shared_ptr<zorl::texture> picture_;
    glm::vec3 centre_{0.0f};
    std::string title_; // the level's display name; "Map" is shown when empty
    float size_ = 0;
    float bounds_radius_ = 0;
    std::vector<world_map_mark> marks_;
};

} // namespace vessarine
