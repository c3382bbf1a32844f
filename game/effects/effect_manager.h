// vessarine::effect_manager: every short-lived effect object the fight lays into the
// 3D scene (glows, flashes and discs on the ground, casting circles, ice blocks,
// shock rings, crystals and thorns, beams, swing arcs, ground cracks) and the short
// flash lights of beams. Each frame update plays every effect's animation (one of
// the nine effect_kind fades, growths and turns) and takes it out of the scene when
// its time is over. It draws nothing itself: its effects are mesh instances in the
// scene, shown with the effect meshes and materials.
//
// Play makes one on the game scene at start-up, points its ground height at the
// terrain, and calls update once a frame. Main thread only (it builds GL meshes);
// no lock. Callers keep no handle to an effect: the only early end is remove(key).
//
// Later effects may append records of their own with add_effect and add_light; a
// record whose object has no material of its own is moved and scaled but its
// opacity is left alone.
#pragma once

#include "game/effects/effect_kind.h"
#include "game/effects/effect_meshes.h"
#include "game/effects/skill_meshes.h"
#include "game/effects/visual_random.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zorl {
class material;
class mesh_3d;
class point_light;
class render_object_3d;
class scene_3d;
} // namespace zorl

namespace vessarine {

struct beam_look;
struct swing_look;

// One effect of the manager. An adder starts from these values and overwrites what it sets.
struct effect {
    std::shared_ptr<zorl::render_object_3d> object; // the drawable in the scene
    float age = 0.0f;                               // seconds since it started, its delay not counted
    float lifetime = 0.5f;                          // seconds; it ends when its age reaches it
    float size = 1.0f;                              // grow: the scale at the end; other kinds: kept for reference
    effect_kind kind = effect_kind::widen;
    float strength = 0.3f;     // the opacity at the top of the envelope
    float delay = 0.0f;        // seconds left before it starts: invisible and not ageing
    bool double_blink = false; // curve: which flash curve
    int key = 0;               // owner key (a unit's id), 0 for none
    // sweep and grow: the effect's axes (columns 0..2) and position (column 3).
    glm::mat4 base_matrix{1.0f};
    float spin = 0.0f;        // sweep: the whole turn over the lifetime, radians
    float start_scale = 0.0f; // grow: the scale at the start
};

// A flash light of the manager, put into the scene's point lights at intensity 0.
struct effect_light {
    std::shared_ptr<zorl::point_light> light;
    float peak_intensity = 0.0f;
    float age = 0.0f;      // seconds
    float lifetime = 0.0f; // seconds
    float delay = 0.0f;    // seconds left before it starts
    bool double_blink = false;
};

class effect_manager {
public:
    // Empty lists and caches, no ground height.
    explicit effect_manager(std::shared_ptr<zorl::scene_3d> scene);
    // Takes its remaining effects and lights out of the scene.
    ~effect_manager();
    effect_manager(const effect_manager&) = delete;
    effect_manager& operator=(const effect_manager&) = delete;

    // Takes the callable over; an empty one lays ground effects flat on their point.
    void set_ground_height(ground_height height);
    // The ground's height at a world point: the callback's answer, or fallback without one.
    float ground_height_at(float x, float z, float fallback) const;
    const ground_height& ground() const { return ground_height_; }
    const std::shared_ptr<zorl::scene_3d>& scene() const { return scene_; }

    // A glow on the ground at point, shaped to the terrain under it (a new mesh each
    // time): profile 0 a soft disc, 1 a ring, 2 a spot that also widens (kind widen;
    // the others kind glow). Radius at least 0.5, lifetime at least 0.05 seconds; additive.
    void add_ground_glow(const glm::vec3& point, const glm::vec3& colour, int profile, float radius, float lifetime,
                         float strength);
    // add_ground_glow with profile 2 and strength 0.6.
    void add_ground_flash(const glm::vec3& point, const glm::vec3& colour, float radius, float lifetime);
    // add_ground_glow with profile 0, lifetime at least 0.1, strength min(1, 1.6 intensity).
    void add_ground_disc(const glm::vec3& point, const glm::vec3& colour, float radius, float lifetime,
                         float intensity);
    // Replaces the key's effects by a casting circle (profile 0, radius at least 0.5)
    // that brightens over duration seconds; with key 0 or a duration of 0 or less only
    // the key's effects go.
    void show_cast_circle(int key, const glm::vec3& point, const glm::vec3& colour, float size, float duration);
    // A translucent block centred on point, scaled by size; lifetime at least 0.1.
    void add_ice_block(const glm::vec3& point, const glm::vec3& colour, float size, float lifetime);
    // A ring at point across direction (flat for a direction shorter than 0.0001) that
    // grows from start to end size (start at least 0.05, end at least start) while it
    // fades, after delay seconds; lifetime at least 0.05. Additive.
    void add_shock_ring(const glm::vec3& point, const glm::vec3& direction, const glm::vec3& colour, float start,
                        float end, float lifetime, float delay);
    // Crystals (variant 0: one at point and two smaller leaning out beside it) or a
    // thorn (any other variant), turned to heading (degrees) when given, else to a
    // random heading and tilt; the cluster's size varies by draw. Lifetime at least 0.1.
    void add_spikes(const glm::vec3& point, const glm::vec3& colour, int variant, std::optional<float> heading,
                    float size, float lifetime, float delay);
    // A beam from `from` to `to` after delay seconds: a glow layer (unless its width or
    // strength is 0 or less) and a core layer, and a flash light above `to` when the
    // look has a light. Nothing, and no draw, for points closer than 0.05.
    void add_beam(const glm::vec3& from, const glm::vec3& to, const beam_look& look, float delay);
    // A crescent in front of origin facing the horizontal part of facing, turning
    // through the look's sweep over its life.
    void add_swing_arc(const glm::vec3& origin, const glm::vec3& facing, swing_look look, float delay);
    // count glowing cracks radiating from centre over the ground, flashing once.
    void add_ground_cracks(const glm::vec3& centre, int count, const glm::vec3& glow, const glm::vec3& seam,
                           float length, float lifetime);

    // Adds the record's object (when it has one) to the scene and appends the record.
    void add_effect(effect record);
    // Adds the record's light to the scene's point lights and appends the record.
    void add_light(effect_light record);

    // Takes every effect of the key out, keeping the others' order; key 0 does
    // nothing. Lights are not touched.
    void remove(int key);
    // Plays every effect and light by dt seconds and removes the finished ones in the
    // same update. A delayed record only counts its delay down (the rest of that
    // frame is not carried over). Allocates nothing.
    void update(float dt);

    // The shared meshes, built once per colour key and kept for the manager's life;
    // the first colour to use a key decides the mesh for every colour with that key.
    std::shared_ptr<zorl::mesh_3d> block_mesh(const glm::vec3& colour);
    std::shared_ptr<zorl::mesh_3d> shock_ring_mesh(const glm::vec3& colour);
    // Crystal for variant 0 (and any but 1), thorn for variant 1 (bit 31 of its key).
    std::shared_ptr<zorl::mesh_3d> spike_mesh(const glm::vec3& colour, int variant);

    // Process-wide visual randomness, one state for each user, never reseeded.
    static inline visual_random spike_random{24680}; // add_spikes
    static inline visual_random beam_random{97531};  // add_beam
    static inline visual_random crack_random{90210}; // add_ground_cracks

    // Read by tests and by later effects; change them only through the operations above.
    std::map<std::uint32_t, std::shared_ptr<zorl::mesh_3d>> spike_meshes;
    std::map<std::uint32_t, std::shared_ptr<zorl::mesh_3d>> block_meshes;
    std::map<std::uint32_t, std::shared_ptr<zorl::mesh_3d>> shock_ring_meshes;
    std::vector<effect_light> lights; // in insertion order
    std::vector<effect> effects;      // in insertion order

private:
    ground_height ground_height_;
    std::shared_ptr<zorl::scene_3d> scene_;
    beam_lines beam_lines_; // add_beam's polylines, kept for their storage

    // Puts a new mesh instance on mesh at point with its own material at opacity 0
    // (nothing shows before the first update), for an adder to finish and add.
    effect start_effect(const std::shared_ptr<zorl::mesh_3d>& mesh, const glm::vec3& point,
                        std::shared_ptr<zorl::material> material);
    // One colour layer of a beam over all its polylines.
    void add_beam_layer(std::span<const polyline> lines, const glm::vec3& colour, float width, float strength,
                        float lifetime, bool flicker, float delay);
};

} // namespace vessarine
