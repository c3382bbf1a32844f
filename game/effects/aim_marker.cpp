/*
 * Keeps one ring mesh in the scene and decides for each call of show whether to rebuild it or only
 * move it. The last_ fields describe the mesh as built, not the latest call, and are written only
 * on a rebuild.
 */
#include "game/effects/aim_marker.h"

#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/effect_materials.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace vessarine {

aim_marker::aim_marker(std::shared_ptr<zorl::scene_3d> scene) : scene_(std::move(scene)) {}

aim_marker::~aim_marker()
{
    if (scene_ && circle_)
        scene_->remove_child(circle_);
}

void aim_marker::set_ground_height(ground_height height)
{
    ground_height_ = std::move(height);
    // A point this far off makes the next distance in show exceed 0.25, which forces the rebuild.
    last_point_ = glm::vec3(1e9f);
}

void aim_marker::show(const glm::vec3& point, const glm::vec3& colour, bool in_range, float radius)
{
    if (!scene_)
        return;
    const glm::vec3 c = in_range ? colour : out_of_range_colour;
    // Measured from the build point, so small steps add up: at 0.1 per call, the third step
    // reaches 0.3 and rebuilds. A change in height alone does not count.
    const float moved = glm::length(glm::vec2(point.x - last_point_.x, point.z - last_point_.z));
    const bool keep = circle_ && moved <= 0.25f && std::abs(radius - last_radius_) <= 0.01f &&
        glm::length(c - last_colour_) <= 0.001f;
    if (!keep) {
        auto mesh = make_ground_glow_mesh(point, c, 1, ground_height_, radius);
        if (circle_) {
            circle_->set_mesh(std::move(mesh));
        } else {
            circle_ = std::make_shared<zorl::mesh_instance_3d>(mesh);
            scene_->add_child(circle_);
        }
        last_point_ = point;
        last_radius_ = radius;
        last_colour_ = c;
        circle_->set_material(glow_material(in_range ? 0.9f : 0.75f));
    }
    // The mesh follows the terrain as it was under the build point: keep its height.
    circle_->set_position({point.x, last_point_.y, point.z});
    // Needed on each call, since an earlier hide may have left the ring invisible.
    circle_->set_visible(true);
}

void aim_marker::hide()
{
    if (circle_)
        circle_->set_visible(false);
}

} // namespace vessarine
