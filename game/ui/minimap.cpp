#include "game/ui/minimap.h"

#include <utility>

namespace vessarine {

void minimap::set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, float size)
{
    picture_ = std::move(picture);
    centre_ = centre;
    size_ = size;
}

} // namespace vessarine
