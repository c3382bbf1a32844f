// vessarine::target_ring: the pulsing ring and faint disc on the ground under the
// player's current target, green for a friend and red for anyone else. Play makes
// one on the game scene and shows it under the living target every frame, or hides
// it. Main thread only. Its four meshes are built once, on the first show; ring
// and disc then stay in the scene for the whole run.
#pragma once

#include <glm/vec3.hpp>

#include <memory>

namespace zorl {
class mesh_3d;
class mesh_instance_3d;
class scene_3d;
} // namespace zorl

namespace vessarine {

class target_ring {
public:
    static constexpr glm::vec3 friendly_colour{0.3f, 0.95f, 0.4f};
    static constexpr glm::vec3 hostile_colour{0.95f, 0.22f, 0.18f};

    // Nothing built; without a scene, nothing ever is.
    explicit target_ring(std::shared_ptr<zorl::scene_3d> scene);
    ~target_ring();
    target_ring(const target_ring&) = delete;
    target_ring& operator=(const target_ring&) = delete;

    // Shows ring and disc at point, 0.16 above it, radius at least 0.7 metres, breathing
    // by 6 % at 3 radians a second of dt. Both get new additive materials every call.
    void show(const glm::vec3& point, bool friendly, float radius, float dt);
    // Hides ring and disc; nothing before the first show.
    void hide();

    const std::shared_ptr<zorl::mesh_instance_3d>& ring() const { return ring_; }
    const std::shared_ptr<zorl::mesh_instance_3d>& disc() const { return disc_; }

private:
    std::shared_ptr<zorl::scene_3d> scene_;
    std::shared_ptr<zorl::mesh_instance_3d> ring_;
    std::shared_ptr<zorl::mesh_instance_3d> disc_;
    std::shared_ptr<zorl::mesh_3d> friendly_ring_mesh_, hostile_ring_mesh_;
    std::shared_ptr<zorl::mesh_3d> friendly_disc_mesh_, hostile_disc_mesh_;
    float clock_ = 0.0f; // seconds
    bool built_ = false;
};

} // namespace vessarine
