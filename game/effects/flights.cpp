/*
 * Flies projectiles from a launch point to a target that may move. launch builds a flight's
 * meshes, emitters and light and adds them to the scene; update then steers it straight at the
 * latest target, and place puts its objects where it now is. A flight ends by arriving, which
 * queues its callback, or by growing too old, which does not. Meshes are shared through a cache by
 * spell id, and the lights of all flights count against one limit, so whatever ends a flight must
 * go through remove_objects.
 */
#include "game/effects/flights.h"

#include "engine/scene/light.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/flight_meshes.h"
#include "game/effects/spell_particles.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vessarine {

namespace {

// Arrives from anywhere within this many metres plus one step of its target.
constexpr float arrival_reach = 0.45f;

// One soft glow around the core, built from its halo factors and sent through the same path as the
// look's own layers.
flight_layer halo_layer(const flight_core& core)
{
    flight_layer halo;
    halo.style = 4;
    halo.born = core.glow_colour;
    halo.dying = 0.7f * core.glow_colour;
    halo.count = 6;
    // Sized by the larger of the width and 0.6 of the length. The common fire core (0.44 by 0.4)
    // gives 2.4 * 0.4 * 1.1 = 1.056; the ice shard (1.1 by 0.22) goes by its length, 1.8 * 0.66 *
    // 1.1 = 1.307.
    halo.size = core.halo_size * std::max(0.6f * core.length, core.width) * 1.1f;
    halo.speed = 0;
    halo.radius = 0.01f;
    halo.lifetime = 0.2f;
    halo.duration = 0.7f;
    halo.intensity = core.halo_intensity * 2.2f;
    return halo;
}

} // namespace

// A frame at p with +z along d, turned by the angle (radians) about d. d must have unit length, as
// it is used unscaled as the z column.
glm::mat4 flight_matrix(const glm::vec3& p, const glm::vec3& d, float angle)
{
    // Near the vertical the cross product with world up shrinks towards zero and could not be
    // normalized, so the x axis stands in.
    const glm::vec3 world_up = std::abs(d.y) < 0.95f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(world_up, d));
    const glm::vec3 up = glm::cross(d, side);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(side * c + up * s, 0.0f);
    m[1] = glm::vec4(up * c - side * s, 0.0f);
    m[2] = glm::vec4(d, 0.0f);
    m[3] = glm::vec4(p, 1.0f);
    return m;
}

// The scene is shared and kept alive from here; particles is a plain pointer that must outlive the
// flights or be null, in which case no puffs appear.
flights::flights(std::shared_ptr<zorl::scene_3d> scene, spell_particles* particles)
    : scene_(std::move(scene))
    , particles_(particles)
{
}

// The scene holds its own references, so flights still in the air must be taken out by hand. Their
// arrival callbacks do not run.
flights::~flights()
{
    for (flight& f : in_flight_)
        remove_objects(f);
}

// Returns the one shared buffer, which the next call overwrites, so a key must be used up before
// another is made.
const std::string& flights::mesh_key(const std::string& spell_id, const char* part)
{
    mesh_key_.assign(spell_id).append(part);
    return mesh_key_;
}

// The factory runs on the first request for a key and is ignored afterwards. A second look with
// the same spell id but other sizes or colours would therefore get the first look's mesh.
std::shared_ptr<zorl::mesh_3d> flights::cached_mesh(const std::string& key,
                                                    const std::function<std::shared_ptr<zorl::mesh_3d>()>& factory)
{
    auto found = mesh_cache_.find(key);
    if (found != mesh_cache_.end())
        return found->second;
    auto mesh = factory();
    mesh_cache_.emplace(key, mesh);
    return mesh;
}

void flights::launch(const glm::vec3& from, flight_target target_getter, const flight_look& look, float speed,
                     float time_limit, flight_arrival on_arrival)
{
    flight f;
    // Starting the target at the launch point means a flight whose getter is null or has no answer
    // yet has distance 0, and arrives on the first update unless the getter then gives a point.
    f.position = from;
    f.target = from;
    f.look = look;
    // Speeds below 1 m/s are raised to 1, and a time limit of 0 or less becomes 4 seconds.
    f.speed = std::max(speed, 1.0f);
    f.max_age = time_limit > 0 ? time_limit : 4.0f;
    f.target_getter = std::move(target_getter);
    f.on_arrival = std::move(on_arrival);
    if (f.target_getter) {
        if (const std::optional<glm::vec3> point = f.target_getter())
            f.target = *point;
    }
    const glm::vec3 towards = f.target - from;
    const float distance = glm::length(towards);
    // A target at the launch point has no direction to normalize, so the flight keeps its default
    // one.
    if (distance > 0.001f)
        f.direction = towards / distance;

    // Meshes, shared through the cache by spell id; each flight has its own instances.
    // Each list is made once at its largest: three meshes, an emitter a layer and the halo.
    f.meshes.reserve(3);
    f.emitters.reserve(look.layers.size() + 1);
    f.oriented_flags.reserve(look.layers.size() + 1);
    if (look.arrow_colour) {
        const glm::vec3 colour = *look.arrow_colour;
        const float length = look.arrow_length;
        auto mesh = cached_mesh(mesh_key(look.spell_id, "#arrow"), [&] { return make_arrow_mesh(colour, length); });
        f.meshes.push_back(std::make_shared<zorl::mesh_instance_3d>(mesh));
    }
    if (look.core) {
        const flight_core& core = *look.core;
        auto mesh = cached_mesh(mesh_key(look.spell_id, "#core"), [&] { return make_core_mesh(core); });
        auto instance = std::make_shared<zorl::mesh_instance_3d>(mesh);
        // The material goes on the instance, not on the shared mesh; an opaque core simply keeps
        // the mesh's own.
        if (core.opacity < 1.0f)
            instance->set_material(flight_material(false, core.opacity));
        f.meshes.push_back(std::move(instance));
    }
    if (look.streak_colour != glm::vec3(0.0f)) {
        auto mesh = cached_mesh(mesh_key(look.spell_id, "#streak"), [&] {
            return make_streak_mesh(look.streak_colour, look.streak_length, look.streak_width);
        });
        auto instance = std::make_shared<zorl::mesh_instance_3d>(mesh);
        instance->set_material(flight_material(true, look.streak_opacity));
        // Taken before the push, so it is the streak's own index. That index depends on the look:
        // 1 after an arrow or a core, 0 when the streak stands alone.
        f.streak_index = static_cast<std::int32_t>(f.meshes.size());
        f.meshes.push_back(std::move(instance));
    }
    for (const auto& mesh : f.meshes)
        scene_->add_child(mesh);

    // Emitters and oriented flags are pushed in pairs, because place reads both lists with the
    // same index.
    auto add_emitter = [&](const flight_layer& layer) {
        auto emitter = std::make_shared<zorl::particle_emitter>();
        emitter->set_style(layer.style);
        emitter->set_colours(layer.born, layer.dying);
        emitter->set_count(layer.count);
        emitter->set_size(layer.size);
        emitter->set_speed(layer.speed);
        emitter->set_radius(layer.radius);
        emitter->set_lifetime(layer.lifetime);
        emitter->set_intensity(layer.intensity);
        emitter->set_dark(layer.dark);
        scene_->add_child(emitter);
        f.emitters.push_back(std::move(emitter));
        f.oriented_flags.push_back(layer.oriented);
    };
    for (const flight_layer& layer : look.layers)
        add_emitter(layer);
    if (look.core && look.core->halo_intensity > 0 && look.core->halo_size > 0)
        add_emitter(halo_layer(*look.core));

    // A flight launched while the limit is reached stays dark for its whole life, even if lights
    // become free later.
    if (look.light_colour != glm::vec3(0.0f) && light_count_ < light_limit) {
        f.light = std::make_shared<zorl::point_light>(look.light_colour, look.light_range);
        f.light->set_intensity(look.light_intensity);
        f.light->set_position(from);
        scene_->add_point_light(f.light);
        ++light_count_;
    }

    // Placed before the move into the list, which empties f, so the objects stand at the launch
    // point without waiting for an update.
    place(f);
    in_flight_.push_back(std::move(f));
}

// Survivors are moved down over ended flights in the same pass, which keeps their order, and the
// leftover tail is erased at the end. Callbacks run after that, when the list is whole again.
void flights::update(float elapsed)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < in_flight_.size(); ++i) {
        flight& f = in_flight_[i];
        f.age += elapsed;
        f.spin_angle += f.look.spin * (glm::pi<float>() / 180.0f) * elapsed;
        // The getter runs while f refers into the list, so it must not launch a flight itself.
        if (f.target_getter) {
            if (const std::optional<glm::vec3> point = f.target_getter())
                f.target = *point;
            else
                f.target_getter = nullptr; // gone for good: fly on to the last point known
        }
        const glm::vec3 d = f.target - f.position;
        const float distance = glm::length(d);
        const float step = elapsed * f.speed;

        bool ends = false;
        // Adding this update's step stops a fast flight from jumping past its target: at 20 m/s
        // and 0.05 s the step is 1 m, so it arrives from 1.45 m. The test comes before the age
        // test, so a flight in reach on its last update still arrives.
        if (distance <= arrival_reach + step) {
            if (distance > 0.001f)
                f.direction = d / distance;
            // Queued, not called, since a callback that launches would grow the list being walked.
            // The point reported is the target, not the flight's own position.
            arrivals_.push_back({std::move(f.on_arrival), f.target, f.direction});
            ends = true;
        } else if (f.age > f.max_age) {
            // Too old: it ends in one last puff where it is, and its callback is dropped.
            if (f.look.puff && particles_)
                particles_->burst(f.position, *f.look.puff);
            ends = true;
        } else {
            // Here the distance is above the arrival reach, so the division needs no guard.
            f.direction = d / distance;
            f.position += f.direction * step;
            f.travelled += step;
            place(f);
            f.puff_timer += elapsed;
            if (f.look.puff && f.puff_timer >= f.look.puff_interval) {
                // Reset to zero instead of reduced by the interval, so one long update gives a
                // single puff and not a burst of late ones.
                f.puff_timer = 0;
                if (particles_)
                    particles_->burst(f.position, *f.look.puff);
            }
        }

        if (ends) {
            remove_objects(f);
            continue;
        }
        // Skips moving a flight onto itself while nothing before it has ended.
        if (kept != i)
            in_flight_[kept] = std::move(f);
        ++kept;
    }
    in_flight_.erase(in_flight_.begin() + static_cast<std::ptrdiff_t>(kept), in_flight_.end());

    // Callbacks may launch flights; those first move in the next update. Walked by
    // index, as a callback's launch never touches this queue.
    for (std::size_t i = 0; i < arrivals_.size(); ++i) {
        arrival& a = arrivals_[i];
        if (a.callback)
            a.callback(a.point, a.direction);
    }
    arrivals_.clear();
}

void flights::place(flight& f)
{
    const glm::mat4 m = flight_matrix(f.position, f.direction, f.spin_angle);
    for (const auto& mesh : f.meshes) {
        mesh->set_position(f.position);
        mesh->set_model_matrix(m);
    }
    if (f.streak_index >= 0 && f.look.streak_length > 0) {
        // Scales the streak by the distance flown, so it does not reach back behind the launch
        // point: 3.5 m into a 7 m streak gives 0.5. The floor of 0.05 keeps a short stub at the
        // start.
        const float grown = std::clamp(f.travelled / f.look.streak_length, 0.05f, 1.0f);
        glm::mat4 streak = m;
        streak[2] *= grown;
        f.meshes[static_cast<std::size_t>(f.streak_index)]->set_model_matrix(streak);
    }
    // Turns an emitter's local +y along the flight: columns N1, N3, -N2, N4.
    const glm::mat4 n = flight_matrix(f.position, f.direction, 0.0f);
    // Built with angle 0, so emitters do not spin with the meshes. The minus sign keeps the frame
    // right-handed, as side cross direction is minus up.
    const glm::mat4 e(n[0], n[2], -n[1], n[3]);
    for (std::size_t i = 0; i < f.emitters.size(); ++i) {
        f.emitters[i]->set_position(f.position);
        if (f.oriented_flags[i])
            f.emitters[i]->set_model_matrix(e);
    }
    if (f.light)
        f.light->set_position(f.position);
}

// Gives back the light's place in the limit, for lit flights alone, and empties the lists, so a
// repeated call does nothing. The streak index stays set, so a flight must not be placed again
// after this.
void flights::remove_objects(flight& f)
{
    for (const auto& mesh : f.meshes)
        scene_->remove_child(mesh);
    for (const auto& emitter : f.emitters)
        scene_->remove_child(emitter);
    if (f.light) {
        scene_->remove_point_light(f.light);
        if (light_count_ > 0)
            --light_count_;
    }
    f.meshes.clear();
    f.emitters.clear();
    f.light.reset();
}

} // namespace vessarine
