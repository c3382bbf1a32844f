/*
 * Carries out a completed cast on a private copy of the spell, whose power is first multiplied by
 * the gear bonus if the spell is a hit. From there the effect and the online flag pick the path:
 * resolve applies the spell to the local units, send_strikes hands requests to the sender, and
 * resolve_offline plays out strikes and blows locally. The finished event is posted last on all of
 * these paths, after any local effects have been applied.
 */
#include "game/world/cast_release.h"

#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/skills.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace vessarine {

namespace {

// Empty until the first draw or seed_cast_rolls, whichever comes first. Seeding again replaces the
// generator and restarts its sequence.
std::optional<std::mt19937>& roll_generator()
{
    static std::optional<std::mt19937> generator;
    return generator;
}

// Uniform in [0, 1) from one 32-bit output.
float draw()
{
    auto& generator = roll_generator();
    if (!generator) {
        std::random_device device("default");
        generator.emplace(device());
    }
    const float value = static_cast<float>(static_cast<double>((*generator)()) * 0x1p-32);
    // The largest 32-bit outputs round up to 1.0 as a float; they are pulled back just below it so
    // that a status_chance of 1 always succeeds.
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

bool is_hit(spell_effect effect)
{
    return effect == spell_effect::damage || effect == spell_effect::close || effect == spell_effect::drain;
}

std::string school_text(const spell& s)
{
    // The school in the skill record wins over the spell's own field. Without a record only fire
    // and frost have a text, and other schools give the empty one.
    if (const skill* known = find_skill(s.id))
        return known->spell.school;
    if (s.school == spell_school::fire)
        return "fire";
    if (s.school == spell_school::frost)
        return "frost";
    return {};
}

void resolve(const cast_release_context& context, const spell& s, const spell_target& target)
{
    if (context.units != nullptr && context.caster != nullptr)
        context.units->apply_spell(s, target, *context.caster);
}

cast_roll roll_for(const spell& s)
{
    cast_roll roll;
    switch (s.effect) {
    case spell_effect::healing:
        roll.kind = 1;
        break;
    case spell_effect::status:
        roll.kind = 2;
        roll.status = static_cast<std::uint8_t>(s.status);
        roll.status_seconds = s.status_seconds;
        break;
    case spell_effect::dispel:
        roll.kind = 3;
        break;
    case spell_effect::revive:
        roll.kind = 5;
        break;
    default:
        roll.kind = 0;
        break;
    }
    // One draw for the whole release: every strike carries the same roll. A hit carries
    // only a harmful status: the built-in spells keep the record's might on their hits,
    // which would otherwise strengthen whoever they strike.
    if (roll.kind == 0 && s.status_seconds > 0 && is_harmful(s.status) && s.status_chance > draw()) {
        roll.status = static_cast<std::uint8_t>(s.status);
        roll.status_seconds = s.status_seconds;
    }
    return roll;
}

std::uint32_t server_monster_id(const cast_release_context& context, const std::shared_ptr<unit>& target)
{
    if (!target || context.monsters_by_server_id == nullptr)
        return 0;
    // Compares addresses across the whole map, so the cost grows with the number of monsters. Id 0
    // is passed over because 0 is the answer for "not a server monster".
    for (const auto& [id, member] : *context.monsters_by_server_id) {
        if (id != 0 && member.get() == target.get())
            return id;
    }
    return 0;
}

void send_strikes(const cast_release_context& context, const spell& s, const spell_target& target)
{
    if (s.effect == spell_effect::close)
        resolve(context, s, target); // the move; the server deals the blow
    const int count = std::max(1, s.strikes);
    // The power is shared out: 30 over 3 strikes sends 10 each. For a scaling spell the power is a
    // factor on the caster's attack, so attack 20 with power 1.5 over 3 strikes also sends 10
    // each.
    float amount = s.power / static_cast<float>(count);
    if (s.scales && context.caster != nullptr)
        amount = context.caster->attack() * s.power / static_cast<float>(count);
    // Rolled before the sender is tested, so a release without a sender still advances the
    // generator.
    const cast_roll roll = roll_for(s);
    if (context.sender == nullptr)
        return;

    const std::uint32_t monster_id = server_monster_id(context, target.unit);
    const auto avatar = as_remote_avatar(target.unit);
    for (int i = 0; i < count; ++i) {
        // The spell's targeting is tested before the target unit: a ground spell goes to its point
        // even when a unit is set. A unit that is neither a server monster nor a remote avatar
        // ends up as an untargeted request.
        if (s.targeting == spell_targeting::ground_area) {
            context.sender->send_cast_at_point(s, target, roll, s.radius, amount);
        } else if (monster_id != 0) {
            context.sender->send_cast_at_monster(s, monster_id, roll, amount);
        } else if (avatar) {
            context.sender->send_cast_at_player(s, avatar->player_id(), roll, amount);
        } else {
            context.sender->send_cast_untargeted(s, roll, amount);
        }
    }
}

void resolve_offline(const cast_release_context& context, const spell& s, const spell_target& target)
{
    // Only hits are split into strikes; another effect is resolved once at full power, whatever
    // its strike count.
    if (s.strikes >= 2 && is_hit(s.effect)) {
        spell share = s;
        share.power = s.power / static_cast<float>(s.strikes);
        for (int i = 0; i < s.strikes; ++i)
            resolve(context, share, target);
    } else {
        resolve(context, s, target);
    }
    // The blow that the server deals online is dealt here by a copy turned into plain damage,
    // after the move so that it lands from the new place.
    if (s.effect == spell_effect::close) {
        spell blow = s;
        blow.effect = spell_effect::damage;
        resolve(context, blow, target);
    }
}

} // namespace

void seed_cast_rolls(std::uint32_t seed) { roll_generator().emplace(seed); }

void release_cast(const cast_release_context& context, const spell& cast, const spell_target& target)
{
    spell s = cast;
    // Applied before the paths part, so that sent and locally resolved hits carry the same bonus.
    if (is_hit(s.effect) && context.element_bonus)
        s.power *= context.element_bonus(school_text(s));

    // Bringing another player is left to the server, with roll kind 4. A fetch of any other unit
    // is resolved here even while online.
    if (context.online && s.effect == spell_effect::fetch) {
        if (const auto avatar = as_remote_avatar(target.unit)) {
            if (context.sender != nullptr)
                context.sender->send_cast_at_player(s, avatar->player_id(), cast_roll{4, 0, 0}, s.power);
        } else {
            resolve(context, s, target);
        }
    } else if (s.effect == spell_effect::leap || s.effect == spell_effect::exchange ||
               s.effect == spell_effect::fetch) {
        resolve(context, s, target);
    } else if (context.online) {
        send_strikes(context, s, target);
    } else {
        resolve_offline(context, s, target);
    }

    if (context.events != nullptr) {
        world_event finished;
        finished.kind = world_event_kind::cast_finished;
        // An id of 0 stands for no caster, and likewise for no target unit in the subject.
        finished.source = context.caster != nullptr ? context.caster->id() : 0;
        finished.subject = target.unit ? target.unit->id() : 0;
        finished.spell = s.id;
        finished.position = target.point;
        finished.radius = s.radius;
        context.events->post(finished);
    }
}

} // namespace vessarine
