/*
 * Decides what one press of a bar slot does, leaving at the first rule that settles it. A drink in
 * the slot comes before any spell there; then come the gear requirements, the wait for a ground
 * point and the checks on the current target. Only a press that passes them all reaches the
 * player's try_cast, whose own result is reported through the same refusal path.
 */
#include "game/world/bar_slot_use.h"

#include "game/items/item_defs.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/world_units.h"

namespace vessarine {

namespace {

bool is_drink(const std::string& item_id)
{
    const item_def* item = find_item_def(item_id);
    if (item == nullptr)
        return false;
    const item_drink& d = item->drink;
    // A status alone makes a drink only if it lasts: has_status with 0 seconds does not count.
    return d.health > 0 || d.mana > 0 || (d.has_status && d.seconds > 0);
}

bool is_attacking_spell(const spell& s)
{
    switch (s.effect) {
    case spell_effect::damage:
    case spell_effect::leap:
    case spell_effect::close:
    case spell_effect::drain:
    case spell_effect::exchange:
        return true;
    case spell_effect::status:
        return is_harmful(s.status);
    default:
        return false;
    }
}

} // namespace

void use_bar_slot(const bar_slot_context& context, std::size_t n)
{
    // An item that is not a drink falls through to the spell in the same slot. A drink ends the
    // press even when no drink function is set.
    if (context.bar_items != nullptr && n < context.bar_items->size() && !(*context.bar_items)[n].empty() &&
        is_drink((*context.bar_items)[n])) {
        if (context.drink)
            context.drink((*context.bar_items)[n]);
        return;
    }
    if (context.user == nullptr)
        return;
    player& user = *context.user;
    const spell* s = user.caster_const().slot(n);
    if (s == nullptr)
        return;

    const auto log = [&](const std::string& line) {
        if (context.log)
            context.log(line);
    };
    const auto refuse = [&](cast_result result) {
        if (context.log_refusal)
            context.log_refusal(n, result);
    };

    if (s->needs_arrow && (!context.count_in_bag || context.count_in_bag("arrow") < 1)) {
        log("no arrows left");
        return;
    }
    if (s->two_blades && !(context.dual_wields && context.dual_wields())) {
        log("that needs a dagger in each hand");
        return;
    }
    if (!s->weapon.empty() && !(context.wields_kind && context.wields_kind(s->weapon))) {
        log("that needs a " + s->weapon + " in hand");
        return;
    }
    // With a range of 1 or less there is no point to choose, so the spell goes on to be cast at
    // the user's own position.
    if (s->targeting == spell_targeting::ground_area && s->range > 1) {
        if (context.pending_ground_slot != nullptr)
            *context.pending_ground_slot = static_cast<int>(n);
        return;
    }
    const auto target = user.target();
    // These checks need a target to judge; with none selected, the press goes straight to
    // try_cast.
    if (s->targeting == spell_targeting::single_target && target && context.units != nullptr) {
        if (s->effect == spell_effect::revive && !context.units->are_friends(user, *target)) {
            refuse(cast_result::wrong_target);
            return;
        }
        if (is_attacking_spell(*s) && !context.units->may_attack(user, *target)) {
            refuse(cast_result::wrong_target);
            return;
        }
        if (s->effect == spell_effect::fetch) {
            // The party rule applies to remote avatars only; other units pass.
            if (const auto avatar = as_remote_avatar(target);
                avatar && !(context.in_party && context.in_party(avatar->player_id()))) {
                log("only a party member can be brought to you");
                refuse(cast_result::wrong_target);
                return;
            }
        }
    }
    // The logger gets whatever try_cast returns, cast_result::started included.
    refuse(user.try_cast(n, user.position()));
}

} // namespace vessarine
