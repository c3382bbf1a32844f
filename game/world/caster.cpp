/*
 * Runs one cast at a time from a row of spell slots and keeps their cooldowns. try_cast checks the
 * request, fixes the aim and starts; update then follows the target and counts time until finish,
 * or cancels when the cast can no longer go on, and an instant spell finishes inside try_cast
 * itself. Callbacks may call back in and change slots, so spells are copied before each one, and
 * finish and cancel clear the cast state first. Cooldowns are kept per slot and also by spell id,
 * so moving a spell to another slot does not refresh it.
 */
#include "game/world/caster.h"

#include "game/world/ground_distance.h"
#include "game/world/unit.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

const char* cast_result_text(cast_result result)
{
    switch (result) {
    case cast_result::started:
        return "started";
    case cast_result::empty_slot:
        return "nothing in that slot";
    case cast_result::cooling_down:
        return "still on cooldown";
    case cast_result::already_casting:
        return "already casting";
    case cast_result::needs_target:
        return "needs a target";
    case cast_result::target_dead:
        return "target is dead";
    case cast_result::out_of_range:
        return "out of range";
    case cast_result::caster_dead:
        return "caster is dead";
    case cast_result::wrong_target:
        return "that is not what they are for";
    case cast_result::no_mana:
        return "not enough mana";
    case cast_result::cannot_act:
        return "you cannot move";
    case cast_result::players_only:
        return "only against another player";
    case cast_result::already_have:
        return "already have that -- take it off first";
    }
    return "unknown";
}

// Tells try_cast which single-target spells may go without a target. Revive is not among them and
// is let through there by its own test.
bool is_friendly_spell(const spell& s)
{
    switch (s.effect) {
    case spell_effect::healing:
    case spell_effect::fetch:
    case spell_effect::dispel:
        return true;
    case spell_effect::status:
        return !is_harmful(s.status);
    default:
        return false;
    }
}

void caster::set_callbacks(finished_callback finished, spell_callback started, spell_callback cancelled)
{
    on_finished_ = std::move(finished);
    on_started_ = std::move(started);
    on_cancelled_ = std::move(cancelled);
}

const spell* caster::slot(std::size_t n) const
{
    if (n >= slot_count || !slots_[n].spell)
        return nullptr;
    return &*slots_[n].spell;
}

// Looks at the slot's own cooldown only; try_cast can still answer cooling_down because of the
// global one.
bool caster::slot_ready(std::size_t n) const { return slot(n) != nullptr && slots_[n].cooldown_left <= 0; }

float caster::cooldown_left(std::size_t n) const { return n < slot_count ? slots_[n].cooldown_left : 0.0f; }

// Runs from 1 right after a cast down to 0: 2 s left of an 8 s cooldown gives 0.25.
float caster::cooldown_fraction(std::size_t n) const
{
    const spell* s = slot(n);
    if (s == nullptr || s->cooldown <= 0)
        return 0;
    return std::clamp(slots_[n].cooldown_left / s->cooldown, 0.0f, 1.0f);
}

float caster::cast_progress() const
{
    const spell* s = casting_spell();
    // No cast and an instant spell both read as complete, which also avoids dividing by zero.
    if (s == nullptr || s->cast_time <= 0)
        return 1;
    return std::clamp(elapsed_ / s->cast_time, 0.0f, 1.0f);
}

void caster::set_slot(std::size_t n, const spell& s)
{
    if (n >= slot_count)
        return;
    slots_[n].spell = s;
    // Picks up what is left of this spell's cooldown from an earlier slot.
    const auto remembered = remembered_.find(s.id);
    slots_[n].cooldown_left = remembered != remembered_.end() ? remembered->second : 0.0f;
}

void caster::clear_slot(std::size_t n)
{
    if (n >= slot_count)
        return;
    // Cancelled while the spell is still in the slot, since cancel reads it from there for the
    // callback. The remembered cooldown is kept.
    if (casting_ && casting_slot_ == n)
        cancel();
    slots_[n].spell.reset();
    slots_[n].cooldown_left = 0;
}

// Leaves casting_slot_ as it is: cancel and finish still read it after this call.
void caster::clear_cast_state()
{
    casting_ = false;
    elapsed_ = 0;
    target_ = spell_target{};
}

void caster::cancel()
{
    if (!casting_)
        return;
    clear_cast_state();
    // The callback may change the slots; it gets its own copy of the spell.
    if (const spell* s = slot(casting_slot_); s != nullptr && on_cancelled_) {
        const spell cancelled = *s;
        on_cancelled_(cancelled);
    }
}

// The checks run from the cheapest to the aim, and nothing is changed until all have passed, so a
// refused cast leaves the caster as it was.
cast_result caster::try_cast(std::size_t n, const spell_target& aim, const glm::vec3& caster_position,
                             bool caster_alive)
{
    if (!caster_alive)
        return cast_result::caster_dead;
    const spell* s = slot(n);
    if (s == nullptr)
        return cast_result::empty_slot;
    if (casting_)
        return cast_result::already_casting;
    if (slots_[n].cooldown_left > 0 || global_cooldown_ > 0)
        return cast_result::cooling_down;
    // Catches a spell whose slot shows no cooldown although its id still has one. An entry can
    // hold 0 until the next update removes it, hence the test on the value.
    if (const auto remembered = remembered_.find(s->id); remembered != remembered_.end() && remembered->second > 0) {
        return cast_result::cooling_down;
    }

    spell_target aimed = aim;
    switch (s->targeting) {
    case spell_targeting::single_target:
        if (!aimed.unit) {
            if (!is_friendly_spell(*s) && s->effect != spell_effect::revive)
                return cast_result::needs_target;
            // A friendly spell or a revive without a unit is aimed at the caster's own position,
            // which puts it at distance 0 for the range check.
            aimed.point = caster_position;
            aimed.aimed = true;
        } else {
            const bool reviving = s->effect == spell_effect::revive;
            if (!aimed.unit->is_alive() && !reviving)
                return cast_result::target_dead;
            if (aimed.unit->is_alive() && reviving)
                return cast_result::wrong_target;
            if (s->players_only && !is_people(aimed.unit->faction()))
                return cast_result::players_only;
            aimed.point = aimed.unit->position();
            aimed.aimed = true;
        }
        break;
    case spell_targeting::ground_area:
        if (!aimed.aimed)
            return cast_result::needs_target;
        break;
    case spell_targeting::self:
        aimed.point = caster_position;
        break;
    }
    if (s->targeting != spell_targeting::self && ground_distance(caster_position, aimed.point) > s->range) {
        return cast_result::out_of_range;
    }

    casting_ = true;
    casting_slot_ = n;
    elapsed_ = 0;
    target_ = std::move(aimed);
    // The started callback may replace or clear the slot that s points into, so only this copy is
    // used after it.
    const spell started = *s;
    if (on_started_)
        on_started_(started);
    // The callback may have cancelled the cast or begun another; finishing is right only if this
    // slot is still casting.
    if (started.cast_time <= 0 && casting_ && casting_slot_ == n)
        finish();
    return cast_result::started;
}

void caster::update(const glm::vec3& caster_position, bool moved, float dt)
{
    // Cooldowns run down whether or not a cast is going on, and before it advances, so one set by
    // finish below loses nothing in the same update.
    for (auto it = remembered_.begin(); it != remembered_.end();) {
        it->second -= dt;
        it = it->second <= 0 ? remembered_.erase(it) : std::next(it);
    }
    global_cooldown_ = std::max(0.0f, global_cooldown_ - dt);
    for (action_slot& entry : slots_) {
        if (entry.cooldown_left > 0)
            entry.cooldown_left = std::max(0.0f, entry.cooldown_left - dt);
    }

    if (!casting_)
        return;
    const spell* s = slot(casting_slot_);
    if (s == nullptr) {
        clear_cast_state();
        return;
    }
    if (moved && s->roots) {
        cancel();
        return;
    }
    if (s->targeting == spell_targeting::single_target) {
        if (target_.unit) {
            if (!target_.unit->is_alive()) {
                cancel();
                return;
            }
            target_.point = target_.unit->position();
        } else if (!target_.aimed) {
            cancel();
            return;
        } else {
            // Without a unit the aim moves along with the caster, so walking cannot bring it out
            // of range.
            target_.point = caster_position;
        }
    }
    // Checked again on each update, so a target that moves beyond the range breaks the cast.
    if (s->targeting != spell_targeting::self && ground_distance(caster_position, target_.point) > s->range) {
        cancel();
        return;
    }
    elapsed_ += dt;
    if (elapsed_ >= s->cast_time)
        finish();
}

void caster::finish()
{
    if (!casting_)
        return;
    const spell* in_slot = slot(casting_slot_);
    if (in_slot == nullptr) {
        clear_cast_state();
        return;
    }
    const spell s = *in_slot;
    // The target is taken out before the state is cleared, which would otherwise wipe it.
    spell_target aimed = std::move(target_);
    clear_cast_state();

    const float cd = s.cooldown;
    // The same spell can sit in several slots, and all of them go on cooldown together.
    for (action_slot& entry : slots_) {
        if (entry.spell && entry.spell->id == s.id)
            entry.cooldown_left = cd;
    }
    slots_[casting_slot_].cooldown_left = cd;
    // Blocks every slot for a tenth of a second, even after a spell with no cooldown of its own.
    global_cooldown_ = 0.1f;
    remembered_[s.id] = cd;
    // Comes last, so a listener sees the new cooldowns and no cast in progress.
    if (on_finished_)
        on_finished_(s, aimed);
}

} // namespace vessarine
