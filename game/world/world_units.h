// vessarine::world_units: every unit in the current world (the player, monsters,
// townsfolk, other players' avatars) and the rules of who may help and who may hurt
// whom. Finding a unit by id, picking under the pointer, the target ahead, the
// per-frame tick of status effects and the combat rules of a blow (strike, attack,
// apply_spell, in world_combat.cpp) all go through it; arrivals, departures and blows
// are posted to the event queue when one is set.
//
// One instance lives for the whole run of play. Main thread only.
#pragma once

#include "engine/scene/camera.h"
#include "game/world/status_effects.h"
#include "game/world/unit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vessarine {

class world_event_queue;
struct spell;
struct spell_target;

// What a locally resolved spell did.
struct spell_outcome {
    std::int32_t hits = 0; // units affected
    float total = 0;       // health taken or given, and effects removed by a dispel
    bool killed = false;   // a unit the spell struck is dead afterwards
};

class world_units {
public:
    void set_events(world_event_queue* queue) { events_ = queue; }
    world_event_queue* events() const { return events_; }
    void set_pvp(bool on) { pvp_ = on; }
    bool pvp() const { return pvp_; }
    void set_parties_across_sides(bool on) { parties_across_sides_ = on; }
    bool parties_across_sides() const { return parties_across_sides_; }
    // Server player ids of the local player's party members.
    void set_party(const std::vector<std::uint32_t>& player_ids) { party_ = player_ids; }
    const std::vector<std::uint32_t>& party() const { return party_; }
    // In the order they were added.
    std::vector<std::shared_ptr<unit>>& all() { return units_; }
    const std::vector<std::shared_ptr<unit>>& all() const { return units_; }

    // Appends the unit and posts "spawned"; a null pointer or one already in the list
    // (by pointer) changes nothing.
    void add(const std::shared_ptr<unit>& member);
    // Removes every entry holding the pointer and posts "despawned" once when any went.
    // A null pointer drops the null entries and posts nothing.
    void remove(const std::shared_ptr<unit>& member);
    // Posts "despawned" for every gone unit in list order, then drops them and any
    // null entries.
    void remove_gone();

    // The first unit in list order with the id; empty when none.
    std::shared_ptr<unit> find(std::uint32_t id) const;
    // A remote avatar whose player id is in the party.
    bool is_party_member(const unit& member) const;
    bool are_friends(const unit& a, const unit& b) const;
    bool may_attack(const unit& a, const unit& b) const;
    // The unit whose body sphere the ray enters first within max_distance metres. A ray
    // starting inside a sphere does not pick that unit; of equal distances the earlier
    // unit stays. Dead monsters are never picked; fallen people are.
    std::shared_ptr<unit> pick(const zorl::ray& ray, float max_distance) const;
    // The nearest foe of the caster within 60 degrees of the facing (or nearer than
    // 0.5 m) within range metres on the ground, else the nearest foe at all; of equal
    // distances the later unit wins.
    std::shared_ptr<unit> target_ahead(const unit& caster, float facing_degrees, float range) const;
    // The nearest living unit of the side within max_distance (3D); a later unit at an
    // equal distance replaces an earlier one.
    std::shared_ptr<unit> nearest_of_faction(vessarine::faction side, const glm::vec3& point, float max_distance) const;

    // Ticks every living unit's status effects by dt seconds and strikes the ticks that
    // fell due; clears the effects of dead units. Units added or removed meanwhile
    // neither disturb the walk nor get destroyed during it.
    void update(float dt);

    // One blow (or heal) of amount from source at target, through encasement, dodging,
    // might, frailty and guard, defence, wards and unfaltering. Returns the health
    // actually taken or healed and posts "damaged"/"healed" (then "died" when it
    // killed); nothing is posted for a blow that did nothing.
    float strike(unit& target, unit& source, const std::string& name, bool heal, float amount);
    // A strike, only when both are alive and the attacker may attack the target.
    float attack(unit& attacker, unit& target, const std::string& name, float amount);
    // Resolves a finished cast on this client: finds the units the spell touches and
    // applies its effect to each.
    spell_outcome apply_spell(const spell& cast, const spell_target& target, unit& caster);
    // The step of apply_spell for one unit; adds to the outcome.
    void affect_target(const spell& cast, unit& caster, unit& member, spell_outcome& outcome);

private:
    // find, trying the entry at hint first (the ticks of one frame mostly share their
    // sources); hint is moved to where the unit was found.
    std::shared_ptr<unit> find_near(std::uint32_t id, std::size_t& hint) const;
    bool passes_relation(const spell& cast, const unit& caster, const unit& member, bool single) const;

    std::vector<std::shared_ptr<unit>> units_;
    world_event_queue* events_ = nullptr; // nothing is posted while null
    bool pvp_ = false;
    bool parties_across_sides_ = false;
    std::vector<std::uint32_t> party_;
    // Reused each frame by update, so that a steady frame allocates nothing.
    std::vector<std::shared_ptr<unit>> walk_;
    std::vector<status_tick> ticks_;
};

// Nearest first by the 3D distance from the reference unit; equal distances end in
// any order. Null entries go last.
void sort_units_by_distance(std::vector<std::shared_ptr<unit>>& units, const unit& reference);

} // namespace vessarine
