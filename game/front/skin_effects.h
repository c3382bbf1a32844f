// vessarine::skin_effects: the effects of a worn skin on one character in a 3D scene.
// For every effect of the skin it hangs a particle emitter, a small spinning and bobbing
// model and a pulsing point light (as far as the effect asks for them) on the named
// joint of the character's skeleton, and moves them with that joint every frame.
//
// One per shown character: the local hero's, each other player's, each preview's. The
// owner calls set (the character's model instance and its skin for its side), then
// set_enabled, then update, every frame; nothing is rebuilt while those stay the same.
// Effect models are read once per run into one process-wide cache shared by every
// object; a model that cannot be read is reported once and then left out. Main thread
// only.
#pragma once

#include "game/front/skin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
class particle_emitter;
class point_light;
class scene_3d;
} // namespace zorl

namespace vessarine {

class skin_effects {
public:
    // One placed effect.
    struct instance {
        const skin_effect* effect = nullptr;             // the catalogue record it was built from
        std::int32_t joint = -1;                         // in the character's skeleton
        std::shared_ptr<zorl::particle_emitter> emitter; // null: no particles
        std::shared_ptr<zorl::point_light> light;        // null: no light
        std::shared_ptr<zorl::gltf_instance_3d> model;   // null: no model
        float phase = 0.0f;                              // offset of the model's bobbing and turning; 0 without a model
    };

    explicit skin_effects(std::shared_ptr<zorl::scene_3d> scene);
    ~skin_effects();
    skin_effects(const skin_effects&) = delete;
    skin_effects& operator=(const skin_effects&) = delete;

    // Nothing when both equal the current ones; else clears and, with both set and
    // enabled, builds the skin's effects on the model.
    void set(std::shared_ptr<zorl::gltf_instance_3d> model, const vessarine::skin* worn);
    // Off takes the effects out of the scene and keeps model and skin; on rebuilds them.
    void set_enabled(bool enabled);
    bool enabled() const { return enabled_; }
    // Moves every effect to its joint; seconds.
    void update(float dt);
    // Takes the effects out and forgets model and skin.
    void clear();
    const vessarine::skin* skin() const { return skin_; }
    const std::vector<instance>& instances() const { return instances_; }
    // The clock in seconds, never reset.
    double time() const { return time_; }

    // The process-wide effect model cache, by path (assets folder in front).
    static const std::map<std::string, std::shared_ptr<zorl::model_gltf>>& model_cache();

private:
    void build();
    void detach();

    std::shared_ptr<zorl::scene_3d> scene_;
    std::shared_ptr<zorl::gltf_instance_3d> model_;
    const vessarine::skin* skin_ = nullptr; // a catalogue record, valid for the run
    std::vector<instance> instances_;
    bool enabled_ = true;
    // Seconds. Double, so that a session of many hours keeps the spin and pulse smooth.
    double time_ = 0.0;
};

// The emitter style number of a particle style name (exact match; any other name is 0).
int skin_particle_style(const std::string& style);

} // namespace vessarine
