// vessarine::spell_particles: every particle emitter that spells put into the world
// scene, except those carried by projectiles. It makes each emitter from a
// vessarine::particle_look, adds it to the scene, moves and fades it each frame and
// takes it out when its time is up. Kinds: cast glows on casting units, spawned
// emitters (now or after a delay), a pool of short bursts (trail puffs), emitters that
// travel between two points and burst where they arrive, lasting looks placed on a
// unit, the level-up glow with its light, and the stun orbits over stunned heads.
//
// One instance, owned by play for the whole run. Each frame the game calls follow for
// the player and every other player's avatar, then sync_auras with the stunned heads,
// then update. Unit keys are the callers' 32-bit unit ids; 0 means no unit and makes
// every keyed call do nothing. Points are world positions; looks are copied.
//
// Limits: spawn and send keep entries at 28 and burst keeps the pool at 48 by dropping
// the oldest entry of any kind, one at a time; start_cast, place and level_up add
// without a limit. Main thread only; not copyable.
#pragma once

#include "game/effects/cast_glow.h"
#include "game/effects/particle_look.h"
#include "game/effects/visual_random.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class particle_emitter;
class point_light;
class scene_3d;
} // namespace zorl

namespace vessarine {

class spell_particles {
public:
    // One live emitter.
    struct entry {
        std::shared_ptr<zorl::particle_emitter> emitter;
        particle_look look;    // as made from: for fading, trail puffs and the arrival burst
        float age = 0;         // seconds since it started
        float duration = 0;    // seconds after which it ends
        int cast_key = 0;      // unit of a cast glow
        int follow_key = 0;    // unit a level-up glow follows
        int place_key = 0;     // unit of a placed lasting look
        std::string name;      // spell id of a placed lasting look
        bool at_hand = false;  // a cast glow emitter at the casting hand
        bool travels = false;  // moves from `from` to `to` over its duration
        bool trail = false;    // a travelling emitter that drops puffs
        float trail_clock = 0; // seconds since the last puff
        glm::vec3 from{0.0f};  // anchor: where it was placed, or where its travel starts
        glm::vec3 to{0.0f};    // end of the travel; equal to from for the other kinds
    };

    struct pending_burst {
        glm::vec3 point{0.0f};
        particle_look look;
        float delay = 0; // seconds left
    };

    struct level_light {
        std::shared_ptr<zorl::point_light> light;
        int key = 0;
        glm::vec3 point{0.0f}; // the unit's feet; the light stands 1.6 above
        float age = 0;         // seconds
    };

    // A queued lightning bolt: where it lands and when it strikes, in seconds from now.
    struct bolt_strike {
        glm::vec3 point{0.0f};
        float strikes_at = 0;
    };

    // Entries kept when spawning or sending, and bursts kept in the pool.
    static constexpr std::size_t entry_limit = 28;
    static constexpr std::size_t burst_limit = 48;

    explicit spell_particles(std::shared_ptr<zorl::scene_3d> scene);
    // Takes every emitter and level light it still has out of the scene.
    ~spell_particles();
    spell_particles(const spell_particles&) = delete;
    spell_particles& operator=(const spell_particles&) = delete;

    // An emitter at point + (0, height, 0) that climbs by the look's rise and fades.
    void spawn(const glm::vec3& point, const particle_look& look);
    // spawn after delay seconds; a delay of 0 or less spawns now.
    void spawn_later(const glm::vec3& point, const particle_look& look, float delay);
    // An emitter in the burst pool, at the point itself.
    void burst(const glm::vec3& point, const particle_look& look);
    // An emitter that travels from one point to the other over duration seconds (0 or
    // less: 0.22), dropping puffs every 0.03 s with the trail flag, and spawns its look
    // where it arrives.
    void send(const glm::vec3& from, const glm::vec3& to, const particle_look& look, bool trail, float duration);
    // A lasting look on a unit for duration seconds, fading in and out; replaces the
    // unit's earlier look of the same spell id.
    void place(int unit_key, const std::string& spell_id, const glm::vec3& point, const particle_look& look,
               float duration);
    // A cast glow for cast_time seconds, brightening as the cast completes; replaces
    // the unit's earlier glow. Callers pass the unit's aim point as the hand point.
    void start_cast(int unit_key, const glm::vec3& unit_point, const glm::vec3& hand_point,
                    const cast_particles_look& look, float cast_time);
    // Ends the unit's cast glow.
    void stop(int unit_key);
    // Moves the unit's cast glow, placed looks, level-up glow and level light.
    void follow(int unit_key, const glm::vec3& unit_point, const glm::vec3& hand_point);
    // Three emitters and a light around the unit for 2.8 seconds.
    void level_up(int unit_key, const glm::vec3& unit_point);
    // One stun orbit per entry (unit key to the point above its head), in key order;
    // orbits of keys no longer listed go.
    void sync_auras(const std::map<int, glm::vec3>& heads);
    // Queues lightning bolts over a disc of that radius (metres), their delays spread
    // over spread seconds; the bolts take once, births and dark from the look. Returns
    // each bolt's point and when it strikes, in queueing order.
    std::vector<bolt_strike> scatter_bolts(const glm::vec3& centre, const particle_look& look, float radius,
                                           float spread);
    // Advances everything by elapsed seconds: pending bursts, entries (arrivals spawn
    // at the end and first age next frame), the burst pool (a trail puff dropped this
    // frame ages this frame), then the level lights.
    void update(float elapsed);

    const std::vector<pending_burst>& pending() const { return pending_; }
    const std::vector<entry>& bursts() const { return bursts_; }
    const std::vector<entry>& entries() const { return entries_; }
    const std::vector<level_light>& lights() const { return lights_; }
    const std::map<int, std::shared_ptr<zorl::particle_emitter>>& stun_orbits() const { return stun_orbits_; }

    // The process-wide state behind scatter_bolts, which starts at 987654321.
    static visual_random& bolt_random();

private:
    std::shared_ptr<zorl::particle_emitter> make_emitter(const particle_look& look, const glm::vec3& at);
    void detach(entry& e);
    void add_burst(const glm::vec3& point, const particle_look& look, float duration);
    // Detaches and removes every entry that matches, keeping the order of the rest.
    template <class Pred>
    void remove_where(std::vector<entry>& list, Pred matches);
    void drop_oldest(std::vector<entry>& list, std::size_t limit);

    std::vector<pending_burst> pending_;
    std::vector<entry> bursts_;
    std::shared_ptr<zorl::scene_3d> scene_;
    std::vector<entry> entries_;
    std::vector<level_light> lights_;
    std::map<int, std::shared_ptr<zorl::particle_emitter>> stun_orbits_;

    // Arrivals noted during an update, spawned after the entries are walked; kept to
    // reuse their capacity.
    std::vector<std::pair<glm::vec3, particle_look>> arrivals_;
};

} // namespace vessarine
