// vessarine::aim_marker: the ring on the ground that shows where an area spell would
// land while the player aims it, in the spell's colour when the point is in range
// and red when it is not. Play makes one on the game scene, points its ground
// height at the terrain, and shows or hides it every frame. Main thread only.
//
// Its terrain-shaped mesh (1,441 vertices) is rebuilt only when the point has moved
// more than 0.25 (horizontally) from where it was last built, the radius changed
// by more than 0.01 or the colour changed; otherwise the ring only moves.
#pragma once

#include "game/effects/effect_meshes.h"

#include <glm/vec3.hpp>

#include <memory>

namespace zorl {
class mesh_instance_3d;
class scene_3d;
} // namespace zorl

namespace vessarine {

class aim_marker {
public:
    // The colour of an aimed point out of range.
    static constexpr glm::vec3 out_of_range_colour{0.85f, 0.2f, 0.15f};

    // Nothing shown; without a scene, nothing ever is.
    explicit aim_marker(std::shared_ptr<zorl::scene_3d> scene);
    ~aim_marker();
    aim_marker(const aim_marker&) = delete;
    aim_marker& operator=(const aim_marker&) = delete;

    // Takes the callable over and forgets the last build, so the next show rebuilds.
    void set_ground_height(ground_height height);
    // Shows the ring at point with the given radius (metres): additive, opacity 0.9 in
    // range, 0.75 (and red) out of range.
    void show(const glm::vec3& point, const glm::vec3& colour, bool in_range, float radius);
    // Hides the ring (it stays in the scene).
    void hide();

    const std::shared_ptr<zorl::mesh_instance_3d>& circle() const { return circle_; }

private:
    std::shared_ptr<zorl::scene_3d> scene_;
    ground_height ground_height_;
    std::shared_ptr<zorl::mesh_instance_3d> circle_;
    glm::vec3 last_point_{1e9f};
    float last_radius_ = 0.0f;
    glm::vec3 last_colour_{-1.0f};
};

} // namespace vessarine
