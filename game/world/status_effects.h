// The blessings and curses a unit carries: one status_effects list per unit, the
// questions the combat and movement rules ask of it, the once-a-second reports of
// renewal and affliction, and the element statuses (burning, frostbite, shock) that
// hits of fire, frost and lightning leave behind. Main thread only.
#pragma once

#include "game/world/status_kind.h"

#include <string>
#include <utility>
#include <vector>

namespace vessarine {

struct status_effect {
    status_kind kind = status_kind::ward;
    // What it means depends on the kind: damage a ward can still soak, might added to
    // the damage factor, health or damage per second for renewal and affliction, ...
    float power = 0;
    float seconds_left = 0; // removed at the first tick that finds it at 0 or less
    float pending = 0;      // periodic amount gathered and not yet reported
    std::string id;         // the effect's own id: the spell id, or a drink's item id
    std::string label;      // the name shown to people
    std::string cause;      // the spell id; "freeze" or "spark" for element statuses; empty for drinks
    // On an effect being added: match an existing effect by id only, never by label.
    bool by_id_only = false;
    int source = 0; // unit id of the one who put it on
};

// One periodic report: the health that renewal gives or affliction takes.
struct status_tick {
    status_kind kind = status_kind::ward;
    float amount = 0;
    std::string effect_id;
    int source = 0;
};

class status_effects {
public:
    // Appends the effect, or refreshes the matching one of the same kind: a harmful
    // match takes the stronger power, the longer time and the newcomer's source, label
    // and cause; a beneficial match is left as it is (blessings never stack). True only
    // when something was appended.
    bool add(const status_effect& effect);

    // Advances every effect by dt seconds. Periodic effects gather their amount and
    // report it in `out` (emptied first) together about once a second of frame time,
    // and once more as they run out. Spent effects and spent wards are then removed.
    void tick(std::vector<status_tick>& out, float dt);

    void clear();
    const std::vector<status_effect>& list() const { return effects_; }
    bool empty() const { return effects_.empty(); }
    // Seconds of frame time gathered towards the next periodic report.
    float running_total() const { return running_total_; }

    bool has(status_kind kind) const;
    float sum(status_kind kind) const; // of the powers, 0 when none
    bool cannot_act() const;           // stunned or encased
    bool is_hidden() const;
    bool is_seeing() const;
    bool is_encased() const;
    bool is_unfaltering() const;

    float damage_factor() const; // 1 + might
    float evasion() const;       // 0..0.75
    // (factor, guarded share): the share is guarded clamped to 0..0.75; the factor
    // (1 + frailty) x (1 - share).
    std::pair<float, float> taken_factor() const;
    float speed_factor() const; // 1 - hobbled + hastened, never below 0.35
    // Source of the taunt with the most seconds left (the first of equals); 0 when none.
    int taunter() const;

    // Wards soak the damage in order; returns what none of them soaked. A spent ward
    // stays until the next tick.
    float absorb(float amount);
    // Removes up to count effects of the harmful (or beneficial) class, strongest
    // first, the earliest among equals; returns how many went.
    int dispel(bool harmful, int count);

    // A beneficial effect whose label or id equals the text.
    bool has_blessing(const std::string& text) const;
    // Removes the first such effect; false when there is none.
    bool take_off(const std::string& text);
    void remove_kind(status_kind kind);
    // Affliction effects whose id begins with "burning_".
    int burning_count() const;

private:
    std::vector<status_effect> effects_; // in the order they were added
    float running_total_ = 0;
};

// An affliction of damage x 0.01 per second for 10 seconds, in up to three stacks
// ("burning_0" to "burning_2"); with all three on, the one with the fewest seconds
// left is refreshed. Nothing for damage of 0 or less.
void apply_burning(status_effects& effects, int source, const std::string& source_name, float damage);

// Hobbled by 0.35 for 8 seconds, "Frostbite"; a second one refreshes the first.
void apply_frostbite(status_effects& effects, int source);

// Stunned for 1 second, "Shocked", unless the unit is stunned already.
void apply_shock(status_effects& effects, int source);

} // namespace vessarine
