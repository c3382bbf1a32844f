/*
 * Each frame the client's player list is matched by id against the avatars kept here, and the
 * differences are turned into scene, unit list and animation changes. update drops leavers first,
 * then makes or remakes avatars, and passes each one to keep_in_step, which places it, re-dresses
 * it, picks its clip and settles whether it is hidden, in that order. Later steps lean on flags
 * set by earlier ones: entry.look_changed asks for a redress, and a redress sets refresh so that
 * animate starts a clip on the new body. An avatar's hidden flag must agree with its place in the
 * scene and the unit list, so these change together.
 */
#include "game/net/remote_players.h"

#include "engine/console.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/material.h"
#include "engine/scene/scene_3d.h"
#include "game/front/skin_catalogue.h"
#include "game/front/wardrobe.h"
#include "game/items/armour_look_tier.h"
#include "game/net/client.h"
#include "game/world/faction.h"
#include "game/world/player.h"
#include "game/world/world_units.h"

#include <utility>

namespace vessarine {

namespace {

// Avatars are drawn in the layer of characters.
constexpr int avatar_render_layer = 3;

// The values are places in status_looks, so each must stay below status_look_count.
enum class look_index : std::size_t { seen_hidden = 0, shadowform = 2, enrage = 3, bloodlust = 4 };

character_class_id class_of(const std::string& text)
{
    // The parse result is not looked at, so id starts as magician to have a defined value whatever
    // the text is.
    character_class_id id = character_class_id::magician;
    parse_character_class(text, id);
    return id;
}

// After make, the unit is where an avatar's side is read from; without a unit it counts as humans.
faction side_of(const std::shared_ptr<remote_avatar>& unit) { return unit ? unit->faction() : faction::humans; }

bag_slot worn(const std::string& id, std::uint8_t level) { return bag_slot{id, id.empty() ? 0 : 1, level, 0}; }

std::string identity_of(const net::player_entry& entry)
{
    // same_identity takes this text apart by position, so the two must change together.
    return entry.name + "/" + entry.class_name + "/" + entry.side;
}

// identity_of(entry) == identity, without building the text (every frame, every avatar).
bool same_identity(const std::string& identity, const net::player_entry& entry)
{
    const std::size_t n = entry.name.size(), c = entry.class_name.size(), s = entry.side.size();
    // Equal lengths keep the indexing below in range. "Ana", "magician" and "humans" need 3 + 8 +
    // 6 + 2 = 19 characters, with slashes at 3 and 12 and the side from 13.
    if (identity.size() != n + c + s + 2)
        return false;
    return identity.compare(0, n, entry.name) == 0 && identity[n] == '/' &&
        identity.compare(n + 1, c, entry.class_name) == 0 && identity[n + 1 + c] == '/' &&
        identity.compare(n + 2 + c, s, entry.side) == 0;
}

// The model must not be null; both callers test dressed.model first.
std::shared_ptr<zorl::gltf_instance_3d> new_instance(const character_model& model)
{
    auto made = model.model->make_gltf_instance();
    const float s = model.definition.scale;
    made->set_scale(glm::vec3(s, s, s));
    return made;
}

// Joining the scene gives a child the scene's layer, so the layer is set after it.
void add_to_scene(const std::shared_ptr<zorl::scene_3d>& scene, const std::shared_ptr<zorl::gltf_instance_3d>& body)
{
    if (scene)
        scene->add_child(body);
    body->set_render_layer(avatar_render_layer);
}

} // namespace

const std::string& mode_clip(const character_class& look, std::uint8_t mode)
{
    class_clip which = class_clip::idle;
    switch (mode) {
    case 1:
        which = class_clip::walk;
        break;
    case 2:
        which = class_clip::run;
        break;
    case 3:
        which = class_clip::hit;
        break;
    case 4:
        which = class_clip::death;
        break;
    case 5:
        which = class_clip::rest;
        break;
    default:
        break;
    }
    // A class without a clip for the mode falls back to idle, so the result is empty only when the
    // idle clip is empty too.
    const std::string& name = look.clip(which);
    return name.empty() ? look.clip(class_clip::idle) : name;
}

// Hit and death play once; looping them would make a body fall again and again.
bool mode_loops(std::uint8_t mode) { return mode != 3 && mode != 4; }

// ---- one avatar ------------------------------------------------------------------------

remote_players::avatar::avatar(const std::shared_ptr<zorl::scene_3d>& scene, const std::string& held_item_text)
    : weapon(scene, held_item_text)
    , offhand(scene, held_item_text)
    , skin_effects(scene)
{
}

remote_players::avatar::~avatar() = default;

bool remote_players::avatar::play_overlay_clip(float t)
{
    const auto animator = instance ? instance->animator() : nullptr;
    const auto skeleton = instance && instance->model() ? instance->model()->skeleton() : nullptr;
    if (!animator || !skeleton)
        return false;
    const int spine = spine_bone_index(*skeleton);
    if (spine < 0)
        return false;
    // The cast's own clip is tried first and the class's casting clip second. cast_on_upper_body
    // is set only after one of them plays, so a failure leaves the flag as it was.
    if (!animator->play_overlay(cast_clip, spine, false) &&
        !animator->play_overlay(look.clip(class_clip::casting), spine, false))
        return false;
    animator->set_overlay_speed(cast_speed);
    animator->set_overlay_time(t);
    cast_on_upper_body = true;
    return true;
}

// ---- the per-frame pass ----------------------------------------------------------------

remote_players::~remote_players() = default;

void remote_players::free_nodes()
{
    avatars.clear();
    failed_.clear();
}

std::optional<avatar_visuals> remote_players::visuals_of(std::uint32_t player_id) const
{
    const auto found = avatars.find(player_id);
    if (found == avatars.end())
        return std::nullopt;
    // The weapon pointer leads into the avatar and is good only until that avatar is removed or
    // remade. A redress swaps the instance, so a kept copy may be the old body.
    return avatar_visuals{found->second->instance, &found->second->weapon, found->second->hidden};
}

void remote_players::remove(std::map<std::uint32_t, std::unique_ptr<avatar>>::iterator at)
{
    // The body and the unit are taken out by hand before the erase, which destroys the avatar and
    // ends the iterator.
    avatar& a = *at->second;
    if (scene && a.instance)
        scene->remove_child(a.instance);
    if (a.unit && units)
        units->remove(a.unit);
    avatars.erase(at);
}

void remote_players::update(float dt)
{
    if (!client)
        return;
    std::vector<net::player_entry>& list = client->players();

    // Leavers first, so that an id that left and came back within one report is kept.
    for (auto it = avatars.begin(); it != avatars.end();) {
        bool listed = false;
        for (const net::player_entry& entry : list) {
            if (entry.id == it->first) {
                listed = true;
                break;
            }
        }
        if (listed) {
            ++it;
            continue;
        }
        // The next place is taken first because remove erases the entry that it points to.
        const auto next = std::next(it);
        remove(it);
        it = next;
        zorl::console_green({"vessarine-vevoze: somebody left"});
    }
    // Failures of players no longer listed are dropped, so an id that comes back later is tried
    // afresh.
    for (auto it = failed_.begin(); it != failed_.end();) {
        bool listed = false;
        for (const net::player_entry& entry : list)
            listed = listed || entry.id == it->first;
        it = listed ? std::next(it) : failed_.erase(it);
    }

    for (net::player_entry& entry : list) {
        auto found = avatars.find(entry.id);
        if (found != avatars.end() && !same_identity(found->second->identity, entry)) {
            // The player came back as another hero: made anew, without the "left" line.
            remove(found);
            // remove has erased the entry, so found must not be read again; end() sends the player
            // to make below.
            found = avatars.end();
        }
        // A new avatar goes through keep_in_step in the same frame, which gives it its position. A
        // null result leaves the player without an avatar for this frame.
        avatar* a = found != avatars.end() ? found->second.get() : make(entry, identity_of(entry));
        if (a)
            keep_in_step(*a, entry, dt);
    }
}

remote_players::avatar* remote_players::make(net::player_entry& entry, const std::string& identity)
{
    // Nothing is noted in failed_ here, so making is tried again each frame until a wardrobe is
    // set.
    if (!wardrobe)
        return nullptr;
    faction side = faction::humans;
    const bool known_side = parse_faction(entry.side, side);
    const character_class_id class_id = class_of(entry.class_name);
    const std::uint8_t tier = std::uint8_t(armour_look_tier(entry.armour));
    const std::string body = skin_catalogue::body_model(entry.skin, entry.class_name, faction_name(side));

    // A look that could not be dressed is tried again only once it has changed.
    const failed_look look_now{identity, tier, body};
    if (const auto failed = failed_.find(entry.id); failed != failed_.end() && failed->second == look_now)
        return nullptr;

    // An unknown side is only reported, and the avatar is still made. Standing after the
    // failed-look test, the message is not repeated each frame for a look that cannot be dressed.
    if (!known_side) {
        const std::string name = zorl::console_clean(entry.name);
        const std::string side_text = entry.side.empty() ? std::string("(nothing)") : zorl::console_clean(entry.side);
        zorl::console_red({"vessarine-vevoze:", name, "is on a side this build has never heard of:", side_text});
    }
    character_model dressed = wardrobe->dress(class_id, side, rarity(tier), body);
    if (!dressed.model) {
        failed_[entry.id] = look_now;
        return nullptr;
    }
    failed_.erase(entry.id);

    auto made = std::make_unique<avatar>(scene, held_item_text);
    made->instance = new_instance(dressed);
    made->identity = identity;
    character_class::assign(made->look, dressed.definition);
    made->armour_tier = tier;
    made->body_model = body;
    made->model = dressed;
    // Idle matches the starting shown_mode of 0. A player who arrives running has mode 2, which
    // differs from 0, so animate changes the clip in this same frame.
    if (const auto animator = made->instance->animator())
        animator->play(made->look.clip(class_clip::idle), true);
    // A new avatar starts in the scene and the unit list with hidden false; hide_and_look takes it
    // out of both this frame if it should not be seen.
    add_to_scene(scene, made->instance);

    // A maximum of 0 becomes 1 here, and keep_in_step leaves health alone until the list gives a
    // real maximum.
    made->unit =
        std::make_shared<remote_avatar>(entry.id, entry.name, side, entry.max_health > 0 ? entry.max_health : 1);
    if (units)
        units->add(made->unit);

    made->weapon.hang_on_rig(made->instance, made->model.weapon_rig);
    made->offhand.hang_on_rig(made->instance, made->model.offhand_rig);

    // The plain pointer is taken before the move empties made; the map's unique_ptr keeps the
    // avatar at the same address.
    avatar* out = made.get();
    avatars[entry.id] = std::move(made);
    // So that the held items are shown in this same frame.
    entry.look_changed = true;
    zorl::console_green({"vessarine-vevoze:", zorl::console_clean(entry.name), "(", zorl::console_clean(entry.side),
                         character_class_for(class_id).display_name, ") is here"});
    return out;
}

void remote_players::keep_in_step(avatar& a, net::player_entry& entry, float dt)
{
    const glm::vec3 shown(entry.shown_x, entry.shown_y, entry.shown_z);
    a.instance->set_position(shown);
    a.instance->set_rotation(glm::vec3(0.0f, entry.shown_facing, 0.0f));

    if (a.unit) {
        a.unit->set_position(shown);
        // The level is unsigned and the unit's is signed, so it is capped first: 3000000000
        // becomes 2147483647 instead of turning negative.
        a.unit->set_level(std::int32_t(entry.level > 0x7fffffffu ? 0x7fffffffu : entry.level));
        // A maximum of 0 skips the whole block, which also keeps the division below from dividing
        // by zero. The maximum is set before the health, and a dead unit is revived before
        // set_health gives it the exact figure.
        if (entry.max_health > 0) {
            a.unit->set_max_health(entry.max_health);
            if (!a.unit->is_alive() && entry.health > 0)
                a.unit->revive(entry.health / entry.max_health);
            a.unit->set_health(entry.health);
        }
    }

    // This runs before animate, so a body swapped here gets its clip in the same frame. The flag
    // is cleared even when dressing failed.
    if (entry.look_changed) {
        redress(a, entry);
        entry.look_changed = false;
    }

    animate(a, entry, dt);
    hide_and_look(a, entry);

    a.weapon.update(dt);
    a.offhand.update(dt);

    // Class and side are fixed for the avatar's life, so only the skin id can change it.
    if (!a.worn_skin_known || a.worn_skin_id != entry.skin) {
        a.worn_skin = skin_catalogue::find_for_side(entry.skin, entry.class_name, faction_name(side_of(a.unit)));
        a.worn_skin_id = entry.skin;
        a.worn_skin_known = true;
    }
    const skin* worn_skin = a.worn_skin;
    // The instance is handed over each frame, so the effects learn of a body that redress has just
    // replaced.
    a.skin_effects.set(a.instance, worn_skin);
    // The effects go off for a hidden player even when the local player can see through the
    // hiding.
    a.skin_effects.set_enabled(!(a.unit && a.unit->effects().is_hidden()) && !a.hidden);
    a.skin_effects.update(dt);

    if (worn_skin)
        apply_item_glow(*a.instance, entry.armour_level, entry.armour, worn_skin->sheen_amount,
                        worn_skin->sheen_colour);
    else
        apply_item_glow(*a.instance, entry.armour_level, entry.armour);

    const bool lights = worn_skin && worn_skin->weapon_light;
    a.weapon.set_effects_shown(lights);
    a.offhand.set_effects_shown(lights);
}

void remote_players::redress(avatar& a, net::player_entry& entry)
{
    const std::uint8_t tier = std::uint8_t(armour_look_tier(entry.armour));
    const std::string body = skin_catalogue::body_model(entry.skin, entry.class_name, faction_name(side_of(a.unit)));
    // A change of held item alone skips the dressing and only reaches the grips below.
    if ((tier != a.armour_tier || body != a.body_model) && wardrobe) {
        character_model dressed = wardrobe->dress(class_of(entry.class_name), side_of(a.unit), rarity(tier), body);
        if (dressed.model) {
            if (scene)
                scene->remove_child(a.instance);
            a.instance = new_instance(dressed);
            // The old body was placed earlier in this frame, but the new one has no place yet.
            a.instance->set_position(glm::vec3(entry.shown_x, entry.shown_y, entry.shown_z));
            a.instance->set_rotation(glm::vec3(0.0f, entry.shown_facing, 0.0f));
            // A hidden avatar's new body stays out of the scene; hide_and_look adds it when the
            // player shows again.
            if (!a.hidden)
                add_to_scene(scene, a.instance);
            else
                a.instance->set_render_layer(avatar_render_layer);
            a.weapon.hang_on_rig(a.instance, dressed.weapon_rig);
            a.offhand.hang_on_rig(a.instance, dressed.offhand_rig);
            character_class::assign(a.look, dressed.definition);
            a.armour_tier = tier;
            a.body_model = body;
            // The move comes after the rigs and the definition have been read from dressed.
            a.model = std::move(dressed);
            // The new body has its own animator with nothing playing, so a clip must be chosen
            // again. A running cast is dropped, since its pose was on the old body.
            a.refresh = true;
            a.cast_time_left = 0;
            a.cast_on_upper_body = false;
        }
        // Otherwise the old model stays, and the next look change tries again.
    }
    // The grip depends on the item held, so it is worked out anew even when the body stayed. The
    // first argument is 1 for the weapon and 2 for the offhand.
    a.weapon.hang_on_rig(a.instance, a.model.grip(1, entry.weapon));
    a.offhand.hang_on_rig(a.instance, a.model.grip(2, entry.offhand));
    // The hands of a hidden avatar stay empty; show_items runs when it reappears.
    if (!a.hidden)
        show_items(a, entry);
}

void remote_players::show_items(avatar& a, const net::player_entry& entry)
{
    a.weapon.show(worn(entry.weapon, entry.weapon_level));
    a.offhand.show(worn(entry.offhand, entry.offhand_level));
}

void remote_players::animate(avatar& a, const net::player_entry& entry, float dt)
{
    // A stun can begin or end without a change of movement mode, so a change in it asks for a new
    // clip through refresh.
    const bool stunned_now = a.unit && a.unit->effects().has(status_kind::stunned);
    if (stunned_now != a.stunned) {
        a.stunned = stunned_now;
        a.refresh = true;
    }

    const auto animator = a.instance->animator();
    const std::uint8_t m = entry.movement_mode;
    float& t = a.cast_time_left;

    // The mode is recorded and refresh cleared even without an animator, so the same choice is not
    // made again each frame. A stunned clip beats every mode but death (4), and if it is missing
    // or will not play the mode's clip is used.
    auto choose_clip = [&](std::uint8_t mode) {
        a.refresh = false;
        a.shown_mode = mode;
        if (!animator)
            return;
        animator->set_speed(1);
        const std::string& stunned_clip = a.look.clip(class_clip::stunned);
        if (a.stunned && mode != 4 && !stunned_clip.empty() && animator->play(stunned_clip, true))
            return;
        animator->play(mode_clip(a.look, mode), mode_loops(mode));
    };

    // by_mode compares the mode with the one shown, go_on keeps the clip unless refresh is set,
    // choose starts the mode's clip and done changes nothing.
    enum class next { by_mode, go_on, choose, done };
    next step = next::by_mode;
    if (t > 0) {
        t -= dt;
        bool decided = false;
        // This is a cast that may move to the upper body but has not, while the player walks or
        // runs.
        if (a.cast_may_move_up && !a.whole_body_cast && (m == 1 || m == 2) && !a.cast_on_upper_body) {
            if (m != a.shown_mode) {
                // Walking off in the middle of a cast: it goes on over the legs from the same moment.
                a.play_overlay_clip(animator ? animator->time() : 0.0f);
            } else {
                decided = true;
                if (t > 0)
                    step = next::go_on;
                else {
                    t = 0;
                    step = next::choose;
                }
            }
        }
        // A cast ends when its time runs out or the player dies. With 0.010 s left and a frame of
        // 0.016 s, t falls to -0.006 and is set to 0. An overlay is just stopped, as the legs
        // already have their own clip; a cast on the whole model needs the movement clip started
        // again.
        if (!decided) {
            if (t <= 0 || m == 4) {
                t = 0;
                if (a.cast_on_upper_body) {
                    a.cast_on_upper_body = false;
                    if (animator)
                        animator->stop_overlay();
                    step = next::by_mode;
                } else {
                    step = next::choose;
                }
            }
        }
    }
    if (step == next::by_mode) {
        // While a whole-body cast lasts, changes of mode are ignored except death; any other cast
        // lets them through.
        if (t <= 0 || !a.whole_body_cast) {
            step = m == a.shown_mode ? next::go_on : next::choose;
        } else if (m == 4 && (a.shown_mode != 4 || a.refresh)) {
            // Death ends even a cast that holds the whole body.
            step = next::choose;
        } else {
            step = next::done;
        }
    }
    if (step == next::go_on)
        step = a.refresh ? next::choose : next::done;
    if (step == next::choose)
        choose_clip(m);
}

bool remote_players::in_party(std::uint32_t id) const
{
    // update has returned already when client is null, so it is not tested here.
    for (const net::party_member& member : client->party()) {
        if (member.unit_id == id)
            return true;
    }
    return false;
}

void remote_players::hide_and_look(avatar& a, const net::player_entry& entry)
{
    bool hide = false;
    std::shared_ptr<zorl::material> look;
    if (a.unit) {
        const status_effects& effects = a.unit->effects();
        bool see_through = false;
        if (effects.is_hidden()) {
            // Party members are seen through their hiding, and so is anyone while the local player
            // has a seeing effect. With neither, or with no local player, the avatar is hidden.
            if (in_party(entry.id))
                see_through = true;
            else if (const player* user = local())
                see_through = user->effects().is_seeing();
            hide = !see_through;
        }
        const auto pick = [&](look_index which) { return status_looks[std::size_t(which)]; };
        if (see_through) {
            look = pick(look_index::seen_hidden);
        } else {
            bool shadowform = false;
            for (const status_effect& e : effects.list())
                shadowform = shadowform || e.id == "shadowform";
            if (shadowform) {
                look = pick(look_index::shadowform);
            } else {
                // Enrage wins over bloodlust in whatever order they are listed: the loop stops at
                // enrage but reads on after bloodlust. Shadowform beats both, and a hidden player
                // who is seen beats all three.
                for (const status_effect& e : effects.list()) {
                    if (e.id == "enrage") {
                        look = pick(look_index::enrage);
                        break;
                    }
                    if (e.id == "bloodlust")
                        look = pick(look_index::bloodlust);
                }
            }
        }
    }
    // Setting a material walks the instance's meshes; an unchanged look is left alone.
    if (a.instance->material() != look)
        a.instance->set_material(look);
    // The held items are separate models and need the look handed to them as well; an empty look
    // goes to them too.
    a.weapon.set_render_resource(look);
    a.offhand.set_render_resource(look);

    // Below here runs only when the state flips, so the scene and the unit list are not given the
    // same body or unit twice.
    if (hide == a.hidden)
        return;
    a.hidden = hide;
    if (!hide) {
        add_to_scene(scene, a.instance);
        show_items(a, entry);
        if (a.unit && units)
            units->add(a.unit);
        return;
    }
    if (scene)
        scene->remove_child(a.instance);
    // Taking the body out does not take out the held models, so the hands are emptied too;
    // show_items fills them again on return.
    a.weapon.show(bag_slot{});
    a.offhand.show(bag_slot{});
    if (a.unit) {
        // The local player must not keep a target that has left the unit list.
        if (player* user = local_player ? local_player->get() : nullptr; user && user->target() == a.unit)
            user->set_target(nullptr);
        if (units)
            units->remove(a.unit);
    }
}

} // namespace vessarine
