// The combat rules of the world list: one blow (strike), a monster's guarded blow
// (attack), and a finished cast resolved on this client (apply_spell).
#include "engine/scene/object_3d.h"
#include "game/world/combat_roll.h"
#include "game/world/ground_distance.h"
#include "game/world/spell.h"
#include "game/world/spell_target.h"
#include "game/world/stats.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

// A heal goes straight to the target, while damage passes a fixed chain: encasement, evasion, the
// two factors, armour, absorption, then the unfaltering limit. The order matters, since
// armour_reduce sees the scaled amount and absorb only what armour let through. A blow of 100 with
// a damage factor of 1.5 and a taken factor of 0.8 enters armour_reduce as 120.
float world_units::strike(unit& target, unit& source, const std::string& name, bool heal, float amount)
{
    // Read before the blow, so that "died" is posted only when this strike ended the life and not
    // again for a target already dead.
    const bool was_alive = target.is_alive();
    float done;
    if (heal) {
        done = target.heal(amount);
    } else {
        status_effects& target_effects = target.effects();
        // Encasement works both ways: an encased source deals no damage either, which includes the
        // ticks of effects it left on others.
        if (target_effects.is_encased() || source.effects().is_encased())
            return 0;
        const float evasion = target_effects.evasion();
        // Without evasion no roll is drawn. With evasion 0.25 a roll of 0.1 dodges, while a roll
        // of exactly 0.25 lets the blow land.
        if (evasion > 0 && evasion > combat_roll())
            return 0;
        amount *= source.effects().damage_factor();
        amount *= target_effects.taken_factor().first;
        amount = armour_reduce(amount, target.defence());
        amount = target_effects.absorb(amount);
        // Leaves at least 1 health: at 40 health a blow of 55 becomes 39. At 1 health or less the
        // amount becomes 0 and the blow ends below without an event.
        if (target_effects.is_unfaltering())
            amount = std::min(amount, std::max(target.health() - 1, 0.0f));
        if (amount <= 0)
            return 0;
        done = target.take_damage(amount);
    }
    if (done <= 0)
        return 0;
    if (events_) {
        world_event event;
        event.kind = heal ? world_event_kind::healed : world_event_kind::damaged;
        event.source = source.id();
        event.subject = target.id();
        event.spell = name;
        event.amount = done;
        event.position = target.position();
        events_->post(event);
        // The queue stores a copy, so the same event is altered and posted again. "died" therefore
        // follows its "damaged" with the same source, subject, spell and position.
        if (was_alive && !target.is_alive()) {
            event.kind = world_event_kind::died;
            event.amount = 0;
            events_->post(event);
        }
    }
    return done;
}

// Mind the argument order: the attacker comes first here, but strike takes the target first.
float world_units::attack(unit& attacker, unit& target, const std::string& name, float amount)
{
    if (!attacker.is_alive() || !target.is_alive() || !may_attack(attacker, target))
        return 0;
    return strike(target, attacker, name, false, amount);
}

// The single flag matters only to dispels. Casts at one unit pass true and the ground area walk
// passes false; self-targeted casts skip this check.
bool world_units::passes_relation(const spell& cast, const unit& caster, const unit& member, bool single) const
{
    switch (cast.effect) {
    case spell_effect::healing:
    case spell_effect::fetch:
    case spell_effect::revive:
        return are_friends(caster, member);
    case spell_effect::status:
        return is_harmful(cast.status) ? may_attack(caster, member) : are_friends(caster, member);
    case spell_effect::dispel:
        // Over an area a dispel only cleanses friends; aimed at one unit it also strips a foe.
        return are_friends(caster, member) || (single && may_attack(caster, member));
    default:
        return may_attack(caster, member);
    }
}

// Leap, close and exchange act on the caster and return early, whatever the spell's targeting
// says. The other effects pick their units by targeting and hand each to affect_target, which adds
// to one shared outcome. Zero hits means that nothing was affected.
spell_outcome world_units::apply_spell(const spell& cast, const spell_target& target, unit& caster)
{
    spell_outcome outcome;
    switch (cast.effect) {
    case spell_effect::leap: {
        // Facing 0 points along +z and 90 along +x, and the power is the distance in metres: power
        // 6 at facing 90 walks 6 m along +x.
        const float f = caster.facing() * zorl::radians_per_degree;
        caster.walk_to(caster.position() + glm::vec3(std::sin(f) * cast.power, 0, std::cos(f) * cast.power));
        outcome.hits = 1;
        return outcome;
    }
    case spell_effect::close: {
        const auto& other = target.unit;
        if (!other || !other->is_alive() || !passes_relation(cast, caster, *other, true))
            return outcome;
        const glm::vec3 from = caster.position();
        const glm::vec3 to = other->position();
        const float d = ground_distance(from, to);
        if (d > cast.range)
            return outcome;
        const float dx = to.x - from.x;
        const float dz = to.z - from.z;
        // Ends 1.6 m short of the target, on the ground line toward it.
        if (d > 1.6f)
            caster.walk_to(from + glm::vec3(dx / d, 0, dz / d) * (d - 1.6f));
        caster.turn_to(std::atan2(dx, dz) * zorl::degrees_per_radian);
        outcome.hits = 1;
        return outcome;
    }
    case spell_effect::exchange: {
        // The power is a share of maximum mana: 0.3 with a maximum of 200 costs 60. If the mana
        // cannot be spent, no healing is tried. The heal bypasses strike, so no "healed" event is
        // posted here.
        if (caster.spend_mana(cast.power * caster.max_mana())) {
            const float healed = caster.heal(caster.max_health());
            if (healed > 0) {
                outcome.hits = 1;
                outcome.total = healed;
            }
        }
        return outcome;
    }
    default:
        break;
    }

    switch (cast.targeting) {
    case spell_targeting::self:
        affect_target(cast, caster, caster, outcome);
        break;
    case spell_targeting::single_target: {
        // A copy: the strike may end the last other reference to the target.
        const std::shared_ptr<unit> other = target.unit;
        if (!other || !other->is_alive() || !passes_relation(cast, caster, *other, true))
            break;
        // A limit of 0.2 spares a target at 35% health and still affects one at exactly 20%. A
        // limit of 0 or less means no limit.
        if (cast.only_below > 0 && other->health_fraction() > cast.only_below)
            break;
        affect_target(cast, caster, *other, outcome);
        break;
    }
    case spell_targeting::ground_area: {
        // By index: a hook that changes the list during the walk cannot invalidate it.
        for (std::size_t i = 0; i < units_.size(); ++i) {
            unit* member = units_[i].get();
            // The distance first: it is the cheaper test and rules out most units.
            if (!member || !member->is_alive())
                continue;
            // Adding the unit's own radius lets the area reach its edge: an area of 5 m touches a
            // unit of radius 0.5 m standing up to 5.5 m away.
            if (ground_distance(member->position(), target.point) > member->radius() + cast.radius)
                continue;
            if (!passes_relation(cast, caster, *member, false))
                continue;
            // Holds the unit through the effect, since a hook may drop its list entry and the raw
            // pointer above owns nothing.
            const std::shared_ptr<unit> keep = units_[i];
            affect_target(cast, caster, *keep, outcome);
        }
        break;
    }
    }
    return outcome;
}

// Fetch, status, dispel and revive finish inside the switch; every other effect becomes an amount
// for strike. Living state and relation are not tested here, so callers must do that first.
void world_units::affect_target(const spell& cast, unit& caster, unit& member, spell_outcome& outcome)
{
    switch (cast.effect) {
    case spell_effect::fetch: {
        const glm::vec3 from = caster.position();
        const glm::vec3 at = member.position();
        const float d = ground_distance(from, at);
        // Within 1 cm there is no usable direction to divide out, so the unit lands on the
        // caster's own position.
        if (d <= 0.01f) {
            member.place(from);
        } else {
            // Puts the unit 1.5 m from the caster on its own side, at the caster's height. With
            // the caster at x = 0, a friend at x = 10 ends at x = 1.5, and one nearer than 1.5 m
            // is moved outward.
            member.place(glm::vec3(from.x + (at.x - from.x) / d * 1.5f, from.y, from.z + (at.z - from.z) / d * 1.5f));
        }
        outcome.hits += 1;
        return;
    }
    case spell_effect::status: {
        status_effect effect;
        effect.kind = cast.status;
        // Scaled by the caster's attack at this moment: power 0.5 with attack 40 is stored as 20.
        effect.power = cast.scales ? cast.power * caster.attack() : cast.power;
        effect.seconds_left = cast.status_seconds;
        effect.id = cast.id;
        effect.label = cast.name;
        effect.cause = cast.id;
        // world_units::update looks this id up to decide who strikes when the effect ticks.
        effect.source = static_cast<int>(caster.id());
        member.effects().add(effect);
        outcome.hits += 1;
        return;
    }
    case spell_effect::dispel: {
        // The power comes from the skills data: held to the int range before truncating.
        const float power = std::clamp(cast.power, 0.0f, 1.0e9f);
        // A power that is not a number passes through clamp and fails the self-comparison, giving
        // 1. Otherwise 2.9 removes up to 2 effects, and 0.4 is raised to 1.
        const int count = std::max(1, power == power ? static_cast<int>(power) : 1);
        const int removed = member.effects().dispel(are_friends(caster, member), count);
        if (removed > 0) {
            outcome.hits += 1;
            outcome.total += static_cast<float>(removed);
        }
        return;
    }
    case spell_effect::revive:
        // The walks above reach only living friends, and striking them with a revive's
        // power would hurt them: on this client a revive changes nothing (the server
        // resolves revives while playing online).
        return;
    default:
        break;
    }

    float amount;
    // A share of the target's maximum health ignores the scales flag: 0.1 of 5000 is 500, whatever
    // the caster's attack.
    if (cast.share_of_their_health) {
        amount = cast.power * member.max_health();
    } else {
        amount = cast.scales ? cast.power * caster.attack() : cast.power;
    }
    const bool healing = cast.effect == spell_effect::healing;
    const float done = strike(member, caster, cast.id, healing, amount);
    if (done > 0) {
        outcome.hits += 1;
        outcome.total += done;
        // The share is taken from what strike reports, not from the amount asked for: 80 taken
        // with keeps at 0.5 heals 40. This heal also posts no event here.
        if (cast.effect == spell_effect::drain && cast.keeps > 0)
            caster.heal(done * cast.keeps);
    }
    // Set but never reset, so one death in an area marks the whole outcome.
    if (!healing && !member.is_alive())
        outcome.killed = true;
}

} // namespace vessarine
