// The world-event handler: what the player sees and hears of what happens in the
// world. A finished cast plays its release and land sounds, lays ground effects,
// launches projectiles, strikes with beams and shows the skill's visual; heavy blows
// flash the model that takes them (vessarine::hit_flashes) and kick the camera when
// the player deals them; hits on the player, deaths and loot write console lines;
// dropped loot becomes a chest and loot the player takes goes into the bag.
//
// play builds one handler over objects it owns for the whole run and registers it
// with the world's event queue; the queue calls it once per event, in order. Each
// frame play runs the hit flashes' update and plays the camera kick the handler asks
// for. Main thread only.
#pragma once

#include "game/effects/particle_look.h"
#include "game/effects/visual_random.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorl {
class render_object_3d;
}

namespace vessarine {

class area_strikes;
class bag;
class chest_field;
class effect_manager;
class fight_sounds;
class flights;
class player;
class spell_particles;
class unit;
class world_units;
struct world_event;

// How hard a blow lands, 0.1 .. 1: the named heavy blows, or 0.1 for any other
// physical single-target melee damage (range 6 m or less); none for the rest.
std::optional<float> hit_strength_of(const std::string& spell_id);

// The short warm flashes of the models of units hit hard: the model's sheen is saved,
// warmed, and set back after 0.22 s.
class hit_flashes {
public:
    // From a unit to its 3D model (a monster's or the player's); empty for the others.
    using model_function = std::function<std::shared_ptr<zorl::render_object_3d>(const std::shared_ptr<unit>&)>;

    struct entry {
        std::weak_ptr<zorl::render_object_3d> model;
        float age = 0;      // seconds since the flash (re)started
        float strength = 0; // 0.1 .. 1
        float saved_strength = 0;
        glm::vec3 saved_colour{0.0f};
        float saved_tint = 0;
    };

    static constexpr float seconds = 0.22f;

    // An empty function takes a monster's instance or the player's.
    explicit hit_flashes(model_function model_of = {});

    // Starts (or restarts, at the stronger strength) the unit's model flash; nothing
    // for an empty unit or one without a model.
    void flash(const std::shared_ptr<unit>& target, float strength);
    // Warms the flashing models and puts the saved sheen back on those that are done.
    void update(float dt);

    const std::vector<entry>& flashing() const { return entries; }

private:
    model_function model_of;
    std::vector<entry> entries;
};

// The shake the handler asks the camera for when the player lands a heavy blow.
struct camera_kick {
    glm::vec3 direction{0.0f}; // horizontal unit vector from the player towards the target
    float seconds = 0;
    float strength = 0;
};

// What the handler works on; play owns every part for the whole run.
struct world_event_parts {
    const world_units& units;
    fight_sounds& sounds;
    const std::shared_ptr<player>& user;        // play's player slot; may be empty
    std::function<std::uint32_t()> own_unit_id; // the server's id of the player; may be empty
    spell_particles& particles;
    // A world point set onto the terrain; empty leaves points as they are.
    std::function<glm::vec3(const glm::vec3&)> on_ground;
    area_strikes& strikes;
    effect_manager& effects;
    hit_flashes& flashes;
    flights& flying;
    chest_field* chests = nullptr; // may be null: dropped loot is then not shown
    bag* pack = nullptr;           // may be null: taken loot then only sets the flag
};

class world_event_handler {
public:
    explicit world_event_handler(world_event_parts parts);

    void operator()(const world_event& event);

    // The kick asked for since play last took it (play resets it).
    std::optional<camera_kick> kick;
    // Set when the player takes any loot; play clears it once it has acted on it.
    bool loot_taken = false;

    // The handler's process-wide random states, never reseeded.
    static inline visual_random strike_offsets{4242};
    static inline visual_random entangle_random{4711};
    static inline visual_random eruption_random{31337};

private:
    struct cast_context;

    void cast_finished(const world_event& event);
    bool area_steps(cast_context& cast);
    void targeted_visual(cast_context& cast, const std::shared_ptr<unit>& target, bool with_from, bool self);
    void fallback(cast_context& cast, bool self);
    void pickup(const world_event& event);
    glm::vec3 ground(const glm::vec3& point) const;
    std::uint32_t player_key() const;

    world_event_parts parts_;
    std::vector<particle_look> impacts_; // a cast's impact looks, kept for their storage
};

} // namespace vessarine
