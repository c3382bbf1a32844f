// vessarine::caster: the player's eight action slots, their cooldowns and the one cast
// that may be under way, with the thirteen results a cast request can end in. The
// player (player.h) chooses the target and runs its own checks first; the caster
// checks the slot, cooldowns, target and range, times the cast and tells its three
// callbacks when a cast starts, completes or is cancelled.
//
// Cooldowns follow the spell id, not the slot: a spell in two slots cools down in
// both, and one taken off the bar keeps counting down in the remembered cooldowns.
// Main thread only.
#pragma once

#include "game/world/spell.h"
#include "game/world/spell_target.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vessarine {

enum class cast_result : std::int32_t {
    started = 0,
    empty_slot = 1,
    cooling_down = 2,
    already_casting = 3,
    needs_target = 4,
    target_dead = 5,
    out_of_range = 6,
    caster_dead = 7,
    wrong_target = 8,
    no_mana = 9,
    cannot_act = 10,
    players_only = 11,
    already_have = 12,
};

// "started", "nothing in that slot", ...; "unknown" for any other value.
const char* cast_result_text(cast_result result);

// Healing, fetch, dispel and a status that is not harmful go to a friend or, failing
// one, to oneself.
bool is_friendly_spell(const spell& s);

class caster {
public:
    static constexpr std::size_t slot_count = 8;

    using finished_callback = std::function<void(const spell&, const spell_target&)>;
    using spell_callback = std::function<void(const spell&)>;

    // Empty callbacks are not called.
    void set_callbacks(finished_callback finished, spell_callback started, spell_callback cancelled);

    // Null when n > 7 or the slot is empty.
    const spell* slot(std::size_t n) const;
    bool slot_ready(std::size_t n) const;
    float cooldown_left(std::size_t n) const; // seconds; 0 for n > 7
    // cooldown left / the spell's cooldown in 0..1; 0 for an empty slot or no cooldown.
    float cooldown_fraction(std::size_t n) const;
    bool is_casting() const { return casting_; }
    std::size_t casting_slot() const { return casting_slot_; }
    const spell* casting_spell() const { return casting_ ? slot(casting_slot_) : nullptr; }
    // elapsed / cast time in 0..1; 1 when idle or for an instant spell.
    float cast_progress() const;
    // What the cast under way aims at (its point follows the target while it runs).
    const spell_target& target() const { return target_; }

    // Ignored for n > 7. The slot's cooldown resumes from the spell's remembered one.
    // A cast under way from slot n goes on (and completes with the new spell).
    void set_slot(std::size_t n, const spell& s);
    // Ignored for n > 7; cancels a cast from slot n first.
    void clear_slot(std::size_t n);

    // Ends the cast under way without cooldown; the cancelled callback hears it.
    void cancel();
    cast_result try_cast(std::size_t n, const spell_target& aim, const glm::vec3& caster_position, bool caster_alive);
    // Once a frame: cooldowns count down, and the cast under way is watched (rooted
    // moves, the target's death, the range) and completed when its time is up.
    void update(const glm::vec3& caster_position, bool moved, float dt);
    // Completes the cast under way: cooldowns, then the finished callback.
    void finish();

    // Seconds left by spell id, also for spells that are off the bar.
    std::map<std::string, float>& remembered_cooldowns() { return remembered_; }
    const std::map<std::string, float>& remembered_cooldowns() const { return remembered_; }
    float global_cooldown() const { return global_cooldown_; } // seconds

private:
    struct action_slot {
        std::optional<vessarine::spell> spell;
        float cooldown_left = 0; // seconds
    };

    void clear_cast_state();

    finished_callback on_finished_;
    spell_callback on_started_;
    spell_callback on_cancelled_;
    std::array<action_slot, slot_count> slots_;
    std::map<std::string, float> remembered_;
    float global_cooldown_ = 0;
    bool casting_ = false;
    std::size_t casting_slot_ = 0;
    float elapsed_ = 0; // seconds since the cast started
    spell_target target_;
};

} // namespace vessarine
