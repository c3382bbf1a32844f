// vessarine::world_map_panel: the whole level's map. Entering a level gives it the map
// picture (shared with the minimap), its centre, the level's title, the world size it
// covers, the walkable bounds radius, and the level's fixed marks. Main thread only.
#pragma once

#include "game/ui/world_map_mark.h"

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
    // bounds_radius 0: no bound. An empty picture means no map for this level.
    void set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, std::string title, float size,
                 float bounds_radius);
    // Replaces the fixed marks.
    void set_marks(std::vector<world_map_mark> marks);

    const std::shared_ptr<zorl::texture>& picture() const { return picture_; }
    const glm::vec3& centre() const { return centre_; }
    const std::string& title() const { return title_; }
    float size() const { return size_; }                   // world units
    float bounds_radius() const { return bounds_radius_; } // world units
    const std::vector<world_map_mark>& marks() const { return marks_; }

private:
    std::shared_ptr<zorl::texture> picture_;
    glm::vec3 centre_{0.0f};
    std::string title_;
    float size_ = 0;
    float bounds_radius_ = 0;
    std::vector<world_map_mark> marks_;
};

} // namespace vessarine
