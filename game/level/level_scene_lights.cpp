// The level scene's lights and flames, their switch and strength, and the per-frame
// animation: flickering lights and turning portal rings.
#include "game/level/level_scene.h"

#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/level/flame.h"

#include <cmath>

namespace vessarine {

namespace {

constexpr float phase_step = 1.7f;      // flicker phase added for each light of the level
constexpr double ring_turns = 0.6;      // portal ring turns a second
constexpr float weak_light = 0.01f;     // at or below this strength a light is off
constexpr float flame_strength = 0.35f; // at or below this strength its flame is hidden

} // namespace

void level_scene::build_lights(const std::vector<struct level::light>& level_lights)
{
    lights.reserve(lights.size() + level_lights.size());
    for (std::size_t i = 0; i < level_lights.size(); ++i) {
        const struct level::light& from = level_lights[i];
        auto point = std::make_shared<zorl::point_light>(from.color, from.range);
        point->set_position(from.position);
        point->set_specular(glm::vec3(0.35f));
        point->set_intensity(from.intensity);
        point->set_enabled(lights_on);
        if (scene)
            scene->add_child(point);

        std::shared_ptr<zorl::particle_emitter> flame;
        if (from.flame > 0.0f) {
            flame = make_flame(from.flame);
            flame->set_position(from.position);
            if (scene)
                scene->add_child(flame);
        }

        scene_light record;
        record.id = from.id;
        record.light = point;
        record.position = from.position;
        record.range = from.range;
        record.intensity = from.intensity;
        // Every light counts towards the phase, flickering or not.
        record.phase = phase_step * static_cast<float>(i);
        record.flicker = from.flicker;
        record.night_only = from.night_only;
        record.strength = 1.0f;
        record.flame = flame;
        lights.push_back(std::move(record));
    }
}

void level_scene::set_lights_on(bool on)
{
    lights_on = on;
    for (const scene_light& record : lights)
        if (record.light)
            record.light->set_enabled(on && record.strength > weak_light);
}

void level_scene::apply_light_strength(scene_light& record, float strength)
{
    record.strength = strength;
    if (record.light) {
        record.light->set_intensity(strength * record.intensity);
        record.light->set_enabled(strength > weak_light && lights_on);
    }
    if (record.flame)
        record.flame->set_visible(strength > flame_strength);
}

void level_scene::update_light(const struct level::light& light)
{
    for (scene_light& record : lights) {
        if (record.id != light.id)
            continue;
        record.position = light.position;
        record.range = light.range;
        record.intensity = light.intensity;
        record.flicker = light.flicker;
        record.night_only = light.night_only;
        if (record.light) {
            record.light->set_position(light.position);
            record.light->set_colour(light.color);
            record.light->set_range(light.range);
        }
        apply_light_strength(record, record.night_only ? record.strength : 1.0f);
        if (record.flame)
            record.flame->set_position(light.position);
        return;
    }
}

void level_scene::animate(float dt)
{
    // The clock is a double: a float that grows by a frame's time stops moving after
    // a few days of play (its step outgrows the frame), and flicker and rings freeze.
    elapsed += static_cast<double>(dt);
    const double t = elapsed;

    // The ring's angle is wrapped to one turn before it becomes a float, so that it
    // keeps its precision however long the level runs.
    const double turn = std::fmod(ring_turns * t, 1.0);
    const float angle = static_cast<float>(turn * 360.0);
    for (const auto& ring : portal_rings)
        if (ring)
            ring->set_rotation(glm::vec3(0.0f, angle, 0.0f));

    for (const scene_light& record : lights) {
        if (!record.flicker || !record.light)
            continue;
        const double p = record.phase;
        const double wave = 0.85 + 0.1 * std::sin(11.0 * t + p) + 0.05 * std::sin(23.0 * t + 2.0 * p);
        record.light->set_range(record.range * static_cast<float>(wave));
        const float bob = static_cast<float>(0.05 * std::sin(7.0 * t + p));
        record.light->set_position(glm::vec3(record.position.x, record.position.y + bob, record.position.z));
    }
}

void level_scene::keep_horizon_wall(const struct level::horizon_wall& settings) { horizon_wall = settings; }

} // namespace vessarine
