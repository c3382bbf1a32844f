/*
 * Hangs a worn skin's emitters, models and lights on the joints of one character model and carries
 * them along. set and set_enabled decide when effects exist: build adds them to the scene and
 * records them in instances_, and detach uses that record to take them out again. update reads the
 * joint matrices and places what was built. Loaded models and failed paths are kept process-wide,
 * so several characters can show one loaded model.
 */
#include "game/front/skin_effects.h"

#include "engine/console.h"
#include "engine/gpu/context_objects.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <exception>
#include <numbers>
#include <set>

namespace vessarine {

namespace {

using model_map = std::map<std::string, std::shared_ptr<zorl::model_gltf>>;

model_map& cache()
{
    static model_map models;
    return models;
}

// Paths whose model could not be made: reported once, never read again.
std::set<std::string>& failed_paths()
{
    static std::set<std::string> paths;
    return paths;
}

// Looks in the cache first, then among the failed paths, and only then loads. Null means the load
// failed now or earlier, so callers must test the result.
std::shared_ptr<zorl::model_gltf> cached_model(const std::string& path)
{
    model_map& models = cache();
    if (const auto found = models.find(path); found != models.end())
        return found->second;
    if (failed_paths().count(path))
        return nullptr;
    try {
        // The constructor may throw, so it runs before the release is registered and before the
        // map is touched. A failed first load thus leaves the cache empty, and the next success
        // registers the release.
        auto made = std::make_shared<zorl::model_gltf>(path);
        // The models' GL objects go with the context, which ends with the run.
        if (models.empty())
            zorl::release_with_context([] { cache().clear(); });
        models.emplace(path, made);
        return made;
    } catch (const std::exception& error) {
        // The effect is then shown without its model; the owners' per-frame calls go on.
        failed_paths().insert(path);
        zorl::console_red({"vessarine-vevoze: a skin effect model cannot be loaded:", error.what()});
        return nullptr;
    }
}

// A joint scaled to zero on an axis has a zero-length column; dividing by it would give NaN
// positions. The zero axis is returned instead, and the offset along it vanishes.
glm::vec3 unit_or_zero(const glm::vec3& axis)
{
    const float length = glm::length(axis);
    return length > 0.0f ? axis / length : axis;
}

} // namespace

int skin_particle_style(const std::string& style)
{
    struct named {
        const char* name;
        int style;
    };
    static constexpr named styles[] = {{"cloud", 1}, {"spark", 2}, {"fall", 3},
                                       {"swirl", 4}, {"orbit", 7}, {"vortex", 8}};
    for (const named& entry : styles)
        if (style == entry.name)
            return entry.style;
    return 0;
}

skin_effects::skin_effects(std::shared_ptr<zorl::scene_3d> scene) : scene_(std::move(scene)) {}

skin_effects::~skin_effects()
{
    // Must come before the scene is let go: detach needs scene_ to remove what was added.
    clear();
    scene_.reset();
}

const std::map<std::string, std::shared_ptr<zorl::model_gltf>>& skin_effects::model_cache() { return cache(); }

void skin_effects::set(std::shared_ptr<zorl::gltf_instance_3d> model, const vessarine::skin* worn)
{
    // Both are compared by address, not by content.
    if (model == model_ && worn == skin_)
        return;
    // The old effects leave the scene before the new model and skin are stored. While disabled,
    // the new pair is only remembered, and set_enabled(true) builds it later.
    clear();
    model_ = std::move(model);
    skin_ = worn;
    if (model_ && skin_ && enabled_)
        build();
}

void skin_effects::set_enabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled_)
        detach();
    else if (model_ && skin_)
        build();
}

void skin_effects::clear()
{
    detach();
    model_.reset();
    skin_ = nullptr;
}

void skin_effects::detach()
{
    for (instance& placed : instances_) {
        if (scene_) {
            if (placed.emitter)
                scene_->remove_child(placed.emitter);
            if (placed.model)
                scene_->remove_child(placed.model);
            if (placed.light)
                scene_->remove_point_light(placed.light);
        }
    }
    instances_.clear();
}

void skin_effects::build()
{
    if (!scene_)
        return;
    for (const skin_effect& effect : skin_->effects) {
        const int joint = model_->find_joint(effect.bone);
        // A skeleton without the named bone drops the whole effect, its particles and light
        // included.
        if (joint < 0)
            continue;
        instance placed;
        placed.effect = &effect;
        placed.joint = joint;
        // The count test also protects the unsigned cast below, where a negative count would
        // become a huge one.
        if (!effect.style.empty() && effect.count > 0) {
            auto emitter = std::make_shared<zorl::particle_emitter>();
            emitter->set_style(skin_particle_style(effect.style));
            emitter->set_colours(effect.born, effect.dying);
            emitter->set_lifetime(effect.lifetime);
            emitter->set_speed(effect.speed);
            emitter->set_size(effect.size);
            emitter->set_radius(effect.radius);
            emitter->set_count(static_cast<std::uint64_t>(effect.count));
            emitter->set_intensity(effect.intensity);
            scene_->add_child(emitter);
            placed.emitter = std::move(emitter);
        }
        if (!effect.model_path.empty()) {
            if (const auto model = cached_model(effect.model_path)) {
                auto shown = model->make_instance();
                shown->set_scale(glm::vec3(effect.model_scale));
                if (effect.has_tint) {
                    // Drawn see-through in the transparent pass.
                    auto tint = std::make_shared<zorl::material>();
                    tint->set_ambient(effect.tint * 0.75f);
                    tint->set_diffuse(effect.tint);
                    tint->set_specular(glm::vec3(0.9f));
                    tint->set_shininess(48.0f);
                    tint->set_dissolve(0.78f);
                    tint->set_blend_mode(2);
                    shown->set_material(tint);
                }
                // Counts the effects placed so far, so that models don't move in step: the first
                // gets 0, the third 3.4. Effects skipped for a missing bone don't count.
                placed.phase = 1.7f * static_cast<float>(instances_.size());
                scene_->add_child(shown);
                placed.model = std::move(shown);
            }
        }
        if (effect.light_range > 0.0f) {
            auto light = std::make_shared<zorl::point_light>(effect.light_colour, effect.light_range);
            light->set_intensity(effect.light_intensity);
            scene_->add_point_light(light);
            placed.light = std::move(light);
        }
        instances_.push_back(std::move(placed));
    }
    // Puts the new effects on their joints at once, without moving the clock.
    update(0.0f);
}

void skin_effects::update(float dt)
{
    if (instances_.empty() || !model_)
        return;
    const std::shared_ptr<zorl::animator> animator = model_->animator();
    if (!animator)
        return;
    // Reached only with effects placed and an animator present, so the clock stands still while
    // effects are off.
    time_ += dt;
    const glm::mat4 world = model_->model_matrix();
    for (instance& placed : instances_) {
        const skin_effect& effect = *placed.effect;
        const glm::mat4 joint = world * animator->joint_matrix(placed.joint);
        // Unit axes strip the scale of model and joint, so the offset keeps its length and only
        // follows the joint's rotation.
        const glm::vec3 x = unit_or_zero(glm::vec3(joint[0]));
        const glm::vec3 y = unit_or_zero(glm::vec3(joint[1]));
        const glm::vec3 z = unit_or_zero(glm::vec3(joint[2]));
        const glm::vec3 point = glm::vec3(joint[3]) + x * effect.offset.x + y * effect.offset.y + z * effect.offset.z;
        if (placed.emitter) {
            placed.emitter->set_position(point);
            placed.emitter->set_model_matrix(glm::translate(glm::mat4(1.0f), point));
        }
        if (placed.model) {
            // The phase is in radians here; the turn below multiplies it by 57.3 to get degrees,
            // so 1.7 starts about 97 degrees ahead. The bob runs along the world's y, whatever the
            // joint's tilt.
            const double bob = std::sin(2.1 * time_ + placed.phase) * effect.model_bob;
            // The turn is wrapped in double, so that it keeps its precision however long the run.
            const double turn = std::fmod(double(effect.model_spin) * time_ + 57.3 * placed.phase, 360.0);
            placed.model->set_position(glm::vec3(point.x, point.y + static_cast<float>(bob), point.z));
            placed.model->set_rotation(glm::vec3(0.0f, static_cast<float>(turn), 0.0f));
        }
        if (placed.light) {
            float intensity = effect.light_intensity;
            // The period test also prevents a division by zero.
            if (effect.light_pulse > 0.0f && effect.light_period > 0.0f) {
                // The share of the period gone by, from 0 up to 1. With period 2 at time 5.5 it is
                // 0.75, the sine is -1, and a pulse of 0.3 leaves 0.7 of the intensity.
                const double cycle = std::fmod(time_, double(effect.light_period)) / effect.light_period;
                intensity *= static_cast<float>(1.0 + effect.light_pulse * std::sin(2.0 * std::numbers::pi * cycle));
            }
            placed.light->set_position(point);
            placed.light->set_intensity(intensity);
        }
    }
}

} // namespace vessarine
