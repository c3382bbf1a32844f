// vessarine::flights: every projectile of the fight (bolts, arrows, meteors). A flight
// starts at a point and flies straight at constant speed towards a target point that
// it asks for again every frame, so that it follows a moving target; it carries the
// meshes, emitters and light of its flight_look, drops trail puffs, and when it comes
// within 0.45 m plus one step of its target it calls its launcher back with the
// target point and the direction it came from. A flight that outlives its time limit
// goes with a last puff and no callback.
//
// One instance, owned by play for the whole run over the game scene and the spell
// particles; update once a frame. Main thread only (it builds GL meshes). Target
// getters are called during the walk over the flights and must not launch or remove
// flights; arrival callbacks run after the walk, in list order, and may launch.
#pragma once

#include "game/effects/flight_look.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorl {
class mesh_3d;
class object_3d;
class point_light;
class scene_3d;
} // namespace zorl

namespace vessarine {

class spell_particles;

// Asked for the target point every frame; nothing means the target is gone for good.
using flight_target = std::function<std::optional<glm::vec3>()>;
// Called once on arrival with the target point and the unit direction of flight.
using flight_arrival = std::function<void(const glm::vec3& point, const glm::vec3& direction)>;

struct flight {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit; (0, 0, 1) until a distinct target is known
    glm::vec3 target{0.0f};                // the last target point known
    flight_target target_getter;           // may be empty
    flight_arrival on_arrival;             // may be empty
    flight_look look;
    float speed = 1;                                      // metres per second, at least 1
    float age = 0;                                        // seconds since launch
    float max_age = 4;                                    // seconds; dropped without arriving once age exceeds it
    float puff_timer = 0;                                 // seconds since the last trail puff
    float spin_angle = 0;                                 // radians about the direction of flight
    float travelled = 0;                                  // metres flown since launch
    std::int32_t streak_index = -1;                       // index of the streak in meshes, -1 for none
    std::vector<std::shared_ptr<zorl::object_3d>> meshes; // arrow, core, streak, each when the look has it
    std::vector<std::shared_ptr<zorl::object_3d>> emitters;
    std::vector<bool> oriented_flags;         // one per emitter
    std::shared_ptr<zorl::point_light> light; // may be empty
};

// The frame of a projectile at p flying along the unit d, spun by angle radians:
// columns side, up, d and (p, 1), so that local +z points along the flight.
glm::mat4 flight_matrix(const glm::vec3& p, const glm::vec3& d, float angle);

class flights {
public:
    // At most this many flight lights are in the scene at once; later flights fly unlit.
    static constexpr std::uint64_t light_limit = 6;

    flights(std::shared_ptr<zorl::scene_3d> scene, spell_particles* particles);
    // Takes every flight's objects out of the scene; calls no callback.
    ~flights();
    flights(const flights&) = delete;
    flights& operator=(const flights&) = delete;

    // Starts one flight from `from`. A speed below 1 flies at 1; a time limit of 0 or
    // less means 4 seconds. The getter is asked once now.
    void launch(const glm::vec3& from, flight_target target_getter, const flight_look& look, float speed,
                float time_limit, flight_arrival on_arrival);
    // Advances every flight by elapsed seconds, then runs this update's arrival callbacks.
    void update(float elapsed);
    std::size_t count() const { return in_flight_.size(); }

    const std::vector<flight>& in_flight() const { return in_flight_; }
    const std::map<std::string, std::shared_ptr<zorl::mesh_3d>>& mesh_cache() const { return mesh_cache_; }
    std::uint64_t light_count() const { return light_count_; }

private:
    struct arrival {
        flight_arrival callback;
        glm::vec3 point;
        glm::vec3 direction;
    };

    void place(flight& f);
    void remove_objects(flight& f);
    // spell_id + part in kept storage, valid until the next call.
    const std::string& mesh_key(const std::string& spell_id, const char* part);
    std::shared_ptr<zorl::mesh_3d> cached_mesh(const std::string& key,
                                               const std::function<std::shared_ptr<zorl::mesh_3d>()>& factory);

    std::shared_ptr<zorl::scene_3d> scene_;
    spell_particles* particles_;                                       // not owned
    std::vector<flight> in_flight_;                                    // in launch order
    std::map<std::string, std::shared_ptr<zorl::mesh_3d>> mesh_cache_; // only grows
    std::uint64_t light_count_ = 0;
    std::vector<arrival> arrivals_; // this update's arrivals, kept for their capacity
    std::string mesh_key_;          // mesh_key's storage
};

} // namespace vessarine
