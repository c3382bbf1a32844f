/*
 * Creates short-lived scene objects, animates them and takes them out when their time is over. An
 * adder gets a hidden object from start_effect, fills in the record and passes it to add_effect,
 * which attaches the object and stores the record. From then on update drives it: the age gives a
 * time fraction, and the record's kind turns that into movement and opacity. Block, ring and spike
 * meshes are shared through caches by colour, while ground glows get a mesh of their own shaped to
 * the terrain. Effects and lights live in separate lists, and a key removes effects alone.
 */
#include "game/effects/effect_manager.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/effect_curves.h"
#include "game/effects/effect_materials.h"
#include "game/effects/effect_shading.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

// A time fraction from 0 to 1; a record without a lifetime counts as over.
float fraction(float age, float lifetime)
{
    // A lifetime of 0 makes this NaN at age 0 and infinite afterwards. The negated test catches
    // NaN as well as zero and negative results, so the answer is 0 before any ageing and 1 after
    // it.
    const float t = age / lifetime;
    if (!(t > 0.0f))
        return age > 0.0f ? 1.0f : 0.0f;
    return t > 1.0f ? 1.0f : t;
}

// Column 3 holds the position and is left out, so the object grows in place instead of moving away
// from the origin.
glm::mat4 scaled_axes(glm::mat4 m, float s)
{
    m[0] *= s;
    m[1] *= s;
    m[2] *= s;
    return m;
}

} // namespace

effect_manager::effect_manager(std::shared_ptr<zorl::scene_3d> scene) : scene_(std::move(scene)) {}

effect_manager::~effect_manager()
{
    if (!scene_)
        return;
    // The scene is shared and can outlive the manager, so objects and lights still running have to
    // be detached here or they would stay in it with nothing to end them.
    for (effect& e : effects)
        if (e.object)
            scene_->remove_child(e.object);
    for (effect_light& l : lights)
        if (l.light)
            scene_->remove_point_light(l.light);
}

// Affects ground effects made after this call; glows already laid keep the mesh they were built
// with.
void effect_manager::set_ground_height(ground_height height) { ground_height_ = std::move(height); }

float effect_manager::ground_height_at(float x, float z, float fallback) const
{
    return ground_height_ ? ground_height_(x, z) : fallback;
}

effect effect_manager::start_effect(const std::shared_ptr<zorl::mesh_3d>& mesh, const glm::vec3& point,
                                    std::shared_ptr<zorl::material> material)
{
    auto object = std::make_shared<zorl::mesh_instance_3d>(mesh);
    object->set_position(point);
    // The material must be made invisible before it is moved into the object, because the pointer
    // is empty after the move.
    material->set_dissolve(0.0f);
    object->set_material(std::move(material));
    effect record;
    record.object = std::move(object);
    return record;
}

void effect_manager::add_effect(effect record)
{
    // The object is attached before the record is moved into the list, since the move empties its
    // pointer. Without a scene the record is still stored and aged.
    if (record.object && scene_)
        scene_->add_child(record.object);
    effects.push_back(std::move(record));
}

void effect_manager::add_light(effect_light record)
{
    if (record.light && scene_)
        scene_->add_point_light(record.light);
    lights.push_back(std::move(record));
}

void effect_manager::add_ground_glow(const glm::vec3& point, const glm::vec3& colour, int profile, float radius,
                                     float lifetime, float strength)
{
    // Clamped first because both the mesh and the recorded size use it.
    radius = std::max(0.5f, radius);
    effect record =
        start_effect(make_ground_glow_mesh(point, colour, profile, ground_height_, radius), point, glow_material(0.0f));
    record.lifetime = std::max(0.05f, lifetime);
    record.size = radius;
    record.kind = profile == 2 ? effect_kind::widen : effect_kind::glow;
    record.strength = strength;
    add_effect(std::move(record));
}

void effect_manager::add_ground_flash(const glm::vec3& point, const glm::vec3& colour, float radius, float lifetime)
{
    add_ground_glow(point, colour, 2, radius, lifetime, 0.6f);
}

void effect_manager::add_ground_disc(const glm::vec3& point, const glm::vec3& colour, float radius, float lifetime,
                                     float intensity)
{
    // Strength reaches its cap at intensity 0.625; an intensity of 0.5 gives 0.8.
    add_ground_glow(point, colour, 0, radius, std::max(0.1f, lifetime), std::min(1.0f, 1.6f * intensity));
}

void effect_manager::show_cast_circle(int key, const glm::vec3& point, const glm::vec3& colour, float size,
                                      float duration)
{
    // Runs before the duration check, so a call with duration 0 serves to end a circle. It takes
    // out every effect with this key, not just an earlier circle.
    remove(key);
    if (key == 0 || !(duration > 0.0f))
        return;
    size = std::max(0.5f, size);
    effect record =
        start_effect(make_ground_glow_mesh(point, colour, 0, ground_height_, size), point, glow_material(0.0f));
    record.lifetime = duration;
    record.size = size;
    record.kind = effect_kind::charge;
    record.strength = 0.55f;
    record.key = key;
    add_effect(std::move(record));
}

void effect_manager::add_ice_block(const glm::vec3& point, const glm::vec3& colour, float size, float lifetime)
{
    effect record = start_effect(block_mesh(colour), point, effect_material(0.0f));
    // The mesh is shared by blocks of the same colour key, so the size goes on the object and not
    // into the mesh.
    record.object->set_scale(glm::vec3(size));
    record.lifetime = std::max(0.1f, lifetime);
    record.size = size;
    record.kind = effect_kind::hold;
    record.strength = 0.45f;
    add_effect(std::move(record));
}

void effect_manager::add_shock_ring(const glm::vec3& point, const glm::vec3& direction, const glm::vec3& colour,
                                    float start, float end, float lifetime, float delay)
{
    const float length = glm::length(direction);
    const glm::vec3 d = length > 0.0001f ? direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
    // The helper must not be nearly parallel to d, or the cross product would shrink towards zero
    // and could not be normalised. For d straight up the x axis is used, giving u (0, 0, 1) and w
    // (1, 0, 0).
    const glm::vec3 helper = std::abs(d.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 u = glm::normalize(glm::cross(helper, d));
    const glm::vec3 w = glm::cross(d, u);
    start = std::max(0.05f, start);
    // Compared with the start already clamped, so a start and end of 0 both become 0.05 and the
    // ring never shrinks.
    end = std::max(start, end);

    effect record = start_effect(shock_ring_mesh(colour), point, glow_material(0.0f));
    // The base matrix stays unscaled: update derives each frame's matrix from it, so scales do not
    // build up from frame to frame.
    record.base_matrix[0] = glm::vec4(u, 0.0f);
    record.base_matrix[1] = glm::vec4(d, 0.0f);
    record.base_matrix[2] = glm::vec4(w, 0.0f);
    record.base_matrix[3] = glm::vec4(point, 1.0f);
    record.kind = effect_kind::grow;
    record.strength = 0.9f;
    record.lifetime = std::max(0.05f, lifetime);
    record.delay = delay;
    record.start_scale = start;
    record.size = end;
    record.object->set_model_matrix(scaled_axes(record.base_matrix, start));
    add_effect(std::move(record));
}

void effect_manager::add_spikes(const glm::vec3& point, const glm::vec3& colour, int variant,
                                std::optional<float> heading, float size, float lifetime, float delay)
{
    // One draw supplies size, heading and tilt from different parts of the number. It is taken
    // even when a heading is given, so the sequence advances by one per call either way. The size
    // factor runs from 0.75 to just under 1.3; a remainder of 50 gives 1.025.
    const std::uint32_t drawn = spike_random.next();
    const float cluster = (static_cast<float>(drawn % 100) / 100.0f * 0.55f + 0.75f) * size;
    float yaw = 0.0f, tilt = 0.0f;
    if (heading) {
        yaw = *heading;
    } else {
        yaw = static_cast<float>((drawn >> 7) % 360);
        // The remainder becomes signed before 12 is subtracted, as an unsigned result would wrap
        // below zero. The tilt is a whole number of degrees from -12 to 11.
        tilt = static_cast<float>(static_cast<int>((drawn >> 16) % 24) - 12);
    }

    struct piece {
        float scale, heading, tilt, distance; // factor, degrees, degrees, share of size
    };
    static const piece crystals[3] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.62f, 110.0f, 24.0f, 0.12f}, {0.48f, 235.0f, 30.0f, 0.12f}};
    static const piece thorn[1] = {{1.0f, 0.0f, 0.0f, 0.0f}};
    const bool is_crystal = variant == 0;
    const piece* pieces = is_crystal ? crystals : thorn;
    const int count = is_crystal ? 3 : 1;
    const float strength = is_crystal ? 0.55f : 0.8f;
    lifetime = std::max(0.1f, lifetime);

    const std::shared_ptr<zorl::mesh_3d> mesh = spike_mesh(colour, variant);
    for (int i = 0; i < count; ++i) {
        const piece& p = pieces[i];
        const float h = yaw + p.heading;
        const float h_radians = glm::radians(h);
        // Heading 0 points along +z and 90 along +x. The offset uses the plain size, not the
        // randomised cluster size: at size 2 a side crystal stands 0.24 from the point.
        const glm::vec3 at(point.x + std::sin(h_radians) * size * p.distance, point.y,
                           point.z + std::cos(h_radians) * size * p.distance);
        // The mesh is shared between the pieces but the material is not, because update writes
        // each record's opacity into its own material.
        auto material = effect_material(0.0f);
        material->set_ambient(colour);
        material->set_diffuse(colour);
        effect record = start_effect(mesh, at, std::move(material));
        record.object->set_rotation({p.tilt + tilt, h, 0.5f * tilt});
        record.object->set_scale(glm::vec3(cluster * p.scale));
        record.lifetime = lifetime;
        record.size = size;
        record.kind = effect_kind::linger;
        record.strength = strength;
        record.delay = delay;
        add_effect(std::move(record));
    }
}

std::shared_ptr<zorl::mesh_3d> effect_manager::block_mesh(const glm::vec3& colour)
{
    // The lookup inserts an empty pointer for a new key, and the reference lets the line below
    // fill that same entry.
    std::shared_ptr<zorl::mesh_3d>& cached = block_meshes[colour_key(colour)];
    if (!cached)
        cached = make_block_mesh(colour);
    return cached;
}

std::shared_ptr<zorl::mesh_3d> effect_manager::shock_ring_mesh(const glm::vec3& colour)
{
    std::shared_ptr<zorl::mesh_3d>& cached = shock_ring_meshes[colour_key(colour)];
    if (!cached)
        cached = make_shock_ring_mesh(colour);
    return cached;
}

std::shared_ptr<zorl::mesh_3d> effect_manager::spike_mesh(const glm::vec3& colour, int variant)
{
    // Bit 31 keeps the thorn and the crystal of one colour apart in the shared cache, which relies
    // on colour_key leaving that bit clear.
    const std::uint32_t key = colour_key(colour) | (variant == 1 ? 1u << 31 : 0u);
    std::shared_ptr<zorl::mesh_3d>& cached = spike_meshes[key];
    if (!cached)
        cached = variant == 1 ? make_thorn_mesh(colour) : make_crystal_mesh(colour);
    return cached;
}

void effect_manager::remove(int key)
{
    // Key 0 marks effects without an owner; without this check they would all be removed together.
    if (key == 0)
        return;
    // Kept records slide down over removed ones in a single pass. Removing key 5 from keys 5, 0,
    // 5, 3 leaves 0, 3 in that order. The index test avoids moving a record onto itself.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effects[i].key == key) {
            if (effects[i].object && scene_)
                scene_->remove_child(effects[i].object);
            continue;
        }
        if (kept != i)
            effects[kept] = std::move(effects[i]);
        ++kept;
    }
    effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(kept), effects.end());
}

void effect_manager::update(float dt)
{
    // 1. Effects: delays count down, the rest age and animate.
    for (effect& e : effects) {
        zorl::render_object_3d* object = e.object.get();
        zorl::material* material = object ? object->material().get() : nullptr;
        // Ageing starts in the update after the one that uses up the delay: with a delay of 0.1
        // and steps of 0.06, two updates count down and the third is the first to age. Opacity is
        // held at 0 until then.
        if (e.delay > 0.0f) {
            e.delay -= dt;
            if (material)
                material->set_dissolve(0.0f);
            continue;
        }
        e.age += dt;
        const float t = fraction(e.age, e.lifetime);
        if (object) {
            switch (e.kind) {
            case effect_kind::glow:
            case effect_kind::linger:
            case effect_kind::hold:
            case effect_kind::curve:
            case effect_kind::charge:
            case effect_kind::flash:
                break;
            case effect_kind::sweep: {
                // Eases out, turning from minus half the spin to plus half. At t 0.5 the eased
                // value is 0.75, so the angle is already a quarter of the spin past the middle.
                const float eased = 1.0f - (1.0f - t) * (1.0f - t);
                const float phi = (eased - 0.5f) * e.spin;
                const float c = std::cos(phi), s = std::sin(phi);
                // Starts from the stored axes each time, so rounding does not pile up. Columns 1
                // and 3 stay as they are, which keeps the turn about the local y axis and the
                // position fixed.
                glm::mat4 m = e.base_matrix;
                m[0] = e.base_matrix[0] * c - e.base_matrix[2] * s;
                m[2] = e.base_matrix[0] * s + e.base_matrix[2] * c;
                object->set_model_matrix(m);
                break;
            }
            case effect_kind::grow: {
                const float rest = 1.0f - t;
                // Cubic ease-out: halfway through, 0.875 of the growth is done, so a ring from 1
                // to 5 is already at 4.5.
                const float s = e.start_scale + (e.size - e.start_scale) * (1.0f - rest * rest * rest);
                object->set_model_matrix(scaled_axes(e.base_matrix, s));
                break;
            }
            case effect_kind::widen:
            default: {
                // The fraction is already clamped to 0..1, so the root is defined and the width
                // ends at 1; at t 0.25 it is 0.85. Height stays at 1 to keep the relief of a
                // terrain-shaped mesh.
                const float w = 0.7f + 0.3f * std::sqrt(t);
                object->set_scale({w, 1.0f, w});
                break;
            }
            }
        }
        // Runs after the movement for every kind, so strength acts as a factor on the envelope: a
        // charge circle with strength 0.55 starts near 0.14 and ends at 0.55.
        if (material)
            set_effect_opacity(*material, effect_envelope(e.kind, t, e.double_blink) * e.strength);
    }

    // 2. Lights: erased in place as they end, the others keep their order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        effect_light& l = lights[i];
        if (l.delay > 0.0f) {
            l.delay -= dt;
        } else {
            l.age += dt;
            const float t = l.age / l.lifetime;
            // Written as a negated test so that the NaN of a zero lifetime at age 0 also ends the
            // light. It has to leave the scene here, because its record is dropped by the
            // compaction.
            if (!(t < 1.0f)) {
                if (l.light && scene_)
                    scene_->remove_point_light(l.light);
                continue;
            }
            if (l.light)
                l.light->set_intensity(flash_curve(l.double_blink, t) * l.peak_intensity);
        }
        if (kept != i)
            lights[kept] = std::move(l);
        ++kept;
    }
    lights.erase(lights.begin() + static_cast<std::ptrdiff_t>(kept), lights.end());

    // 3. Effects that reached their lifetime go in this same update.
    kept = 0;
    // A separate pass after the animation, so the loop above never runs over a list that is
    // changing. An effect with lifetime 0.5 at age 0.45 is animated by a step of 0.06 and then
    // removed here.
    for (std::size_t i = 0; i < effects.size(); ++i) {
        effect& e = effects[i];
        if (e.age >= e.lifetime) {
            if (e.object && scene_)
                scene_->remove_child(e.object);
            continue;
        }
        if (kept != i)
            effects[kept] = std::move(e);
        ++kept;
    }
    // Erasing the tail keeps the vector's capacity, so later effects can reuse the storage.
    effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(kept), effects.end());
}

} // namespace vessarine
