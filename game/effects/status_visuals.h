// vessarine::status_visuals: three glowing emblems that circle a unit while it
// carries a status effect (burning, frozen, shocked and the like), in the status's
// colour. The per-frame pass over units keeps one per unit with a status: show with
// the unit's place every frame, then animate; it destroys the object when the
// status ends. Main thread only (it builds a GL mesh when the look changes).
#pragma once

#include "game/effects/effect_meshes.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace zorl {
class mesh_instance_3d;
class scene_3d;
} // namespace zorl

namespace vessarine {

// The emblem: a flat crest in the local xy plane, seen from both sides (a front face
// towards +z and a back face), brightest just inside its outline and fading out
// beyond it. 482 vertices, 864 triangles; the colour's channels are clamped to 0..1.
effect_geometry emblem_geometry(const glm::vec3& colour);
// The emblem uploaded with glow_material(0.95).
std::shared_ptr<zorl::mesh_3d> make_emblem_mesh(const glm::vec3& colour);

class status_visuals {
public:
    explicit status_visuals(std::shared_ptr<zorl::scene_3d> scene);
    // Takes the emblems out of the scene.
    ~status_visuals();
    status_visuals(const status_visuals&) = delete;
    status_visuals& operator=(const status_visuals&) = delete;

    // Keeps the unit's position and height (at least 0.5 metres). Builds the emblems
    // anew only when the style or the colour (compared exactly, unclamped) differs
    // from the last build; the style decides only that, not the look.
    void show(const glm::vec3& position, const glm::vec3& colour, int style, float height);
    // Circles the emblems about the unit, 1.1 radians a second, fronts facing outwards.
    void animate(float dt);
    // Takes the emblems out of the scene and drops them.
    void clear();
    // clear, and forget the last colour so that the next show builds.
    void reset();

    const std::vector<std::shared_ptr<zorl::mesh_instance_3d>>& emblems() const { return emblems_; }
    bool built() const { return built_; }

private:
    std::shared_ptr<zorl::scene_3d> scene_;
    std::vector<std::shared_ptr<zorl::mesh_instance_3d>> emblems_;
    glm::vec3 position_{0.0f};
    float height_ = 1.2f; // metres
    glm::vec3 last_colour_{-1.0f};
    int last_style_ = 0;
    float angle_ = 0.0f; // radians
    bool built_ = false;
};

} // namespace vessarine
