// vessarine::scene_light: one level light as the level scene keeps it: the point
// light in the scene, the values its flicker and the time of day work from, and the
// flame drawn at it when it has one.
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <string>

namespace zorl {
class point_light;
class particle_emitter;
} // namespace zorl

namespace vessarine {

struct scene_light {
    std::string id;
    std::shared_ptr<zorl::point_light> light;
    glm::vec3 position{0.0f}; // the flicker's rest point
    float range = 0;          // the flicker's base range, world units
    float intensity = 0;
    float phase = 0; // flicker phase: 1.7 more for each light of the level
    bool flicker = false;
    bool night_only = false;
    float strength = 1;                            // current strength 0..1
    std::shared_ptr<zorl::particle_emitter> flame; // empty: no flame
};

} // namespace vessarine
