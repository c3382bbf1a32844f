// vessarine::unit: the base of every creature that stands in the world (the local
// player, monsters and townsfolk, other players' avatars). It holds what they share:
// a process-wide id, name, side, health and mana, attack and defence, the alive flag
// and the status effects. Where a unit stands, how big it is and how it answers being
// hurt are virtual and belong to each kind.
//
// Units are built on the main thread and always held through std::shared_ptr (the
// world's unit list, play's player pointer, the avatar maps). Main thread only.
#pragma once

#include "game/world/faction.h"
#include "game/world/status_effects.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine {

// The process-wide unit id counter: returns 1, 2, 3, ... (0 never names a unit).
// Main thread only; not synchronised.
std::uint32_t next_unit_id();

class unit {
public:
    // max_health below 1 is stored as 1; health starts full, mana at 100 of 100.
    unit(const std::string& name, vessarine::faction side, float max_health);
    virtual ~unit();

    unit(const unit&) = delete;
    unit& operator=(const unit&) = delete;

    // Alive again with cleared effects and fraction x max health, at least 1.
    virtual void revive(float fraction);
    // Where the unit stands, in world metres.
    virtual glm::vec3 position() const = 0;
    // Degrees: 0 faces +z, 90 faces +x.
    virtual float facing() const { return 0; }
    virtual void place(const glm::vec3& point) {}
    // The base calls place; only the player's version gives the float a meaning.
    virtual float walk_to(const glm::vec3& point);
    virtual void turn_to(float degrees) {}
    // Where name plates and floating texts go: height() above position().
    virtual glm::vec3 overhead_point() const;
    virtual float radius() const { return 0.6f; } // metres
    virtual float height() const { return 2.0f; } // metres
    // What projectiles and beams aim at: 0.6 m above position().
    virtual glm::vec3 aim_point() const;
    // True lets the world list drop the unit.
    virtual bool is_gone() const { return false; }
    virtual void on_damaged(float amount) {}
    virtual void on_healed(float amount) {}
    // Called once when the unit dies, after its effects were cleared.
    virtual void on_death() {}

    std::uint32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    vessarine::faction faction() const { return faction_; }
    float health() const { return health_; }
    float max_health() const { return max_health_; }
    // health / max_health, not clamped.
    float health_fraction() const { return health_ / max_health_; }
    bool is_alive() const { return alive_; }
    float attack() const { return attack_; }
    float defence() const { return defence_; }
    float mana() const { return mana_; }
    float max_mana() const { return max_mana_; }
    // 0..1; 0 when max_mana is 0 or less.
    float mana_fraction() const;
    status_effects& effects() { return effects_; }
    const status_effects& effects() const { return effects_; }

    bool same_side(const unit& other) const { return faction_ == other.faction_; }
    bool other_side(const unit& other) const { return faction_ != other.faction_; }

    // The health actually taken; 0 (and no hook) for a dead unit or an amount <= 0.
    // Calls on_damaged with what was taken, then kills the unit when its health is 0.
    float take_damage(float amount);
    // The health actually healed; 0 for a dead unit or an amount <= 0. on_healed is
    // called even when the unit was already full (with 0).
    float heal(float amount);
    // A negative value or 0 kills a living unit; a dead unit only stores the value.
    void set_health(float value);
    void set_max_health(float value); // at least 1; health follows down, never kills
    void set_attack(float value);     // at least 1
    void set_defence(float value);    // at least 0
    void set_mana(float value);       // 0 .. max_mana
    void set_max_mana(float value);   // at least 1; mana follows down
    bool has_mana(float cost) const;  // cost <= 0 or cost <= mana
    // A cost <= 0 spends nothing and succeeds; a cost above mana spends nothing and fails.
    bool spend_mana(float cost);
    // What was added, at most up to max_mana; works on dead units too.
    float restore_mana(float amount);

private:
    void die();

    std::uint32_t id_;
    std::string name_;
    vessarine::faction faction_;
    float max_health_;
    float health_;
    float max_mana_ = 100;
    float mana_ = 100;
    float attack_ = 1;  // multiplier on the power of spells that scale; never below 1
    float defence_ = 0; // reduces incoming damage; never below 0
    bool alive_ = true;
    status_effects effects_;
};

} // namespace vessarine
