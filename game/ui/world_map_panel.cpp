#include "game/ui/world_map_panel.h"

#include <utility>

namespace vessarine {

void world_map_panel::set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, std::string title,
                              float size, float bounds_radius)
{
    picture_ = std::move(picture);
    centre_ = centre;
    title_ = std::move(title);
    size_ = size;
    bounds_radius_ = bounds_radius;
}

void world_map_panel::set_marks(std::vector<world_map_mark> marks) { marks_ = std::move(marks); }

} // namespace vessarine
