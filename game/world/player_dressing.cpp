/*
 * Builds the local player's body from its gear, skin and side, and swaps it when a new look is
 * due. Both paths read the worn armour's look tier and the skin's body path, pass them to the
 * dress callback and end by hanging what the two hands hold. The tier and path kept in the state
 * are what the next re-dress compares against. Re-dressing needs a player, so load_player has to
 * succeed first.
 */
#include "game/world/player_dressing.h"

#include "engine/console.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/object_3d.h"
#include "game/items/armour_look_tier.h"
#include "game/items/item_defs.h"
#include "game/world/player.h"
#include "game/world/stats.h"
#include "game/world/world_units.h"

namespace vessarine {

namespace {

std::string worn_kind(const bag& gear, worn_slot slot)
{
    const item_def* item = find_item_def(gear.worn(slot).id);
    return item ? item_kind_name(item->kind) : std::string();
}

std::string skin_body_for(const player_dressing& state, faction side)
{
    if (!state.skin_body)
        return {};
    return state.skin_body(state.skin_id, character_class_name(state.class_id), faction_name(side));
}

rarity worn_armour_tier(const player_dressing& state)
{
    return state.gear ? armour_look_tier(state.gear->worn(worn_slot::armor).id) : rarity::common;
}

} // namespace

bool load_player(player_dressing& state, faction side)
{
    state.armour_tier = worn_armour_tier(state);
    state.body_path = skin_body_for(state, side);
    character_model dressed =
        state.dress ? state.dress(state.class_id, side, state.armour_tier, state.body_path) : character_model{};
    if (!dressed.model) {
        // The path follows the comma directly.
        zorl::console_red({"vessarine-vevoze: could not load the player model", dressed.definition.model_path});
        return false;
    }
    state.body = dressed.model;
    auto made = std::make_shared<player>(state.class_id, dressed.model, side, &dressed.definition);
    // The old instance leaves the scene before user is overwritten, because user is the handle
    // used here to find it.
    if (state.user && state.user->instance() && state.scene)
        state.scene->remove_child(state.user->instance());
    state.user = made;
    if (state.scene && made->instance())
        state.scene->add_child(made->instance());
    if (state.units) {
        // The test captures two raw pointers. A shared pointer to the player stored inside the
        // player would keep it alive forever. The unit list has to outlive every call of the test.
        world_units* units = state.units;
        player* self = made.get();
        made->set_friend_test([units, self](const unit& other) { return units->are_friends(*self, other); });
    }
    if (state.gear) {
        const std::string class_name = character_class_name(state.class_id);
        state.gear->set_wearer(class_name, base_attributes(class_name, 1));
    }
    // This comes before the weapon refresh, which takes each hand's grip from state.dressed.
    state.dressed.assign(dressed);
    refresh_player_weapon(state);
    return true;
}

void redress_player(player_dressing& state)
{
    if (!state.user)
        return;
    const faction side = state.user->faction();
    const rarity tier = worn_armour_tier(state);
    const std::string path = skin_body_for(state, side);
    if (tier == state.armour_tier && path == state.body_path)
        return;
    state.armour_tier = tier;
    state.body_path = path;
    if (!state.dress)
        return;
    character_model dressed = state.dress(state.class_id, side, tier, path);
    if (!dressed.model)
        return;
    state.body = dressed.model;
    // After this call instance() is already the new body, so the returned pointer is what lets the
    // old one be taken out of the scene.
    const auto previous = state.user->change_body(dressed.model, dressed.definition);
    if (state.scene) {
        if (previous)
            state.scene->remove_child(previous);
        if (state.user->instance())
            state.scene->add_child(state.user->instance());
    }
    state.dressed.assign(dressed);
    refresh_player_weapon(state);
}

void refresh_player_weapon(player_dressing& state)
{
    if (!state.user)
        return;
    // Stands in when there is no bag, so that the kinds and both hang calls still go through the
    // same path. It is static because gear only refers to it.
    static const bag empty_gear;
    const bag& gear = state.gear ? *state.gear : empty_gear;
    state.weapon_kind = worn_kind(gear, worn_slot::weapon);
    state.offhand_kind = worn_kind(gear, worn_slot::offhand);
    if (!state.hang)
        return;
    const bag_slot& weapon = gear.worn(worn_slot::weapon);
    const bag_slot& offhand = gear.worn(worn_slot::offhand);
    state.hang(1, state.user->instance(), state.dressed.grip(1, weapon.id), weapon);
    state.hang(2, state.user->instance(), state.dressed.grip(2, offhand.id), offhand);
}

} // namespace vessarine
