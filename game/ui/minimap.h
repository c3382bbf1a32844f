// vessarine::minimap: the small map in the corner of the HUD. Entering a level gives it
// the level's map picture (shared with the world map), the world point at the picture's
// centre and the world size the picture covers. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <memory>

namespace zorl {
class texture;
}

namespace vessarine {

class minimap {
public:
    // An empty picture and size 0 mean: no map for this level.
    void set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, float size);

    const std::shared_ptr<zorl::texture>& picture() const { return picture_; }
    const glm::vec3& centre() const { return centre_; }
    float size() const { return size_; } // world units

private:
    std::shared_ptr<zorl::texture> picture_;
    glm::vec3 centre_{0.0f};
    float size_ = 0;
};

} // namespace vessarine
