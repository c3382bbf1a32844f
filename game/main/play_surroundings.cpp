// The world around the player each frame: monsters, the target and its ring, the
// world's events, ground aiming, effects, the cursor, outlines, the panels that need a
// townsperson in reach, chests, the honour and damage lines; then the looks: particles
// that follow their casters, status motes, stun auras, projectiles, the music and the
// fight sounds, the skin, the material by status, held weapons and the hit flashes.
#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/front/skin_catalogue.h"
#include "game/items/item_defs.h"
#include "game/items/traders.h"
#include "game/main/interface_focus.h"
#include "game/main/world_functions.h"
#include "game/ui/townsfolk_services.h"
#include "game/main/play_state.h"
#include "game/main/play_world.h"
#include "game/world/monster.h"
#include "game/world/nearest_townsfolk.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

constexpr float hover_pick_distance = 1000;
const glm::vec3 target_outline{1.0f, 0.85f, 0.45f};
const glm::vec3 hover_outline{1.0f, 1.0f, 1.0f};

// Compares by object identity through the locked weak pointer. An expired entry locks to null and
// so can't match, because update_outlines passes only objects it has just locked successfully.
bool outlined_now(const surroundings_values& around, const std::shared_ptr<zorl::render_object_3d>& object)
{
    for (const auto& weak : around.outlining) {
        if (weak.lock() == object)
            return true;
    }
    return false;
}

// False when there is nothing to outline.
bool outline(surroundings_values& around, const std::shared_ptr<zorl::render_object_3d>& object,
             const glm::vec3& colour, float width)
{
    // A null object is the ordinary case of no target, nobody hovered or a unit without a model.
    // The false result lets update_outlines fall through to the townsperson.
    if (!object)
        return false;
    object->set_outline(colour, width);
    // Remembered so that the next frame can take the outline off again. An object outlined without
    // being listed here would keep its outline.
    around.outlining.push_back(object);
    return true;
}

// Steps each monster once and takes the model of a gone one out of the world scene. The unit
// itself stays in the list until update_surroundings calls remove_gone, which has to come after
// this loop.
void move_monsters(play_state& state, float dt)
{
    const std::shared_ptr<unit> user = state.hero.user;
    // By index: a monster's step posts events but never changes the list.
    for (std::size_t i = 0; i < state.units.all().size(); ++i) {
        // The cast gives null for an empty entry as well as for a unit of another type, so one
        // test skips both.
        auto* m = dynamic_cast<monster*>(state.units.all()[i].get());
        if (!m)
            continue;
        m->advance(user, state.units, dt);
        if (m->is_gone() && m->instance() && state.world_scene)
            state.world_scene->remove_child(m->instance());
    }
}

void keep_target(play_state& state, float dt)
{
    player& user = *state.hero.user;
    const std::shared_ptr<unit> aimed = user.target();
    // A fallen monster is let go; a fallen player stays targeted.
    if (aimed && !aimed->is_alive() && !is_people(aimed->faction()))
        user.set_target(nullptr);
    if (!state.target)
        return;
    // Read again because the target may just have been cleared. A dead player can still be the
    // target at this point, and then only the ring is hidden while the targeting stays.
    const std::shared_ptr<unit> live = user.target();
    if (!live || !live->is_alive()) {
        state.target->hide();
        return;
    }
    // The ring lies on the terrain below the unit, not at the unit's own height, which is used
    // only when there is no terrain. Its size follows the unit: a radius of 0.5 gives a ring of
    // 0.6.
    glm::vec3 at = live->position();
    if (state.terrain)
        at.y = state.terrain->height_at(at.x, at.z);
    state.target->show(at, state.units.are_friends(user, *live), live->radius() * 1.2f, dt);
}

// Settles the ground point for this frame, then shows or hides the marker of a pending ground
// spell. The point comes from the cursor's ray, and a recently used pad replaces it. During mouse
// look, or without a ray, the previous point and its validity stay as they were. This must run
// before choose_cursor, which reads ground_valid.
void aim_at_ground(play_state& state)
{
    surroundings_values& around = state.world.around;
    if (!state.world.movement.mouse_look && state.terrain) {
        if (const std::optional<zorl::ray> ray = ray_under_cursor(state))
            around.ground_valid = state.terrain->raycast(*ray, around.ground_point);
    }
    // A negative slot means that no ground spell waits for a point. The cursor's ground point has
    // been refreshed by then all the same, so it is current when a spell is chosen.
    const int slot = state.casting.pending_ground_slot;
    if (!state.aim)
        return;
    if (slot < 0) {
        state.aim->hide();
        return;
    }
    player& user = *state.hero.user;
    const spell* s = user.caster_const().slot(std::size_t(slot));
    bool pad_aimed = false;
    // Pad aiming prefers a living target's position. Without one it takes a point ahead of the
    // camera, at the spell's range but no more than 8: a range of 5 gives 5, a range of 30 gives
    // 8, and an empty slot also gives 8.
    if (state.pad.used_within(6.0f) && state.camera) {
        glm::vec3 aim;
        if (const auto live = user.target(); live && live->is_alive()) {
            aim = live->position();
        } else {
            const float d = s ? std::min(s->range, 8.0f) : 8.0f;
            const float yaw = glm::radians(state.camera->yaw());
            const glm::vec3 from = user.position();
            // Yaw 0 looks along negative z: sine 0 and cosine 1 leave x alone and take d from z.
            // At yaw 90 the point lies d towards negative x instead.
            aim = glm::vec3(from.x - d * std::sin(yaw), from.y, from.z - d * std::cos(yaw));
        }
        glm::vec3 hit = aim;
        // Drops the point onto the terrain with a ray from 80 above it, since the ground there may
        // be higher or lower than the player's feet. The raycast writes to hit by reference, so on
        // a miss hit is put back to the unprojected point.
        if (state.terrain) {
            zorl::ray down;
            down.origin = aim + glm::vec3(0.0f, 80.0f, 0.0f);
            down.direction = glm::vec3(0.0f, -1.0f, 0.0f);
            if (!state.terrain->raycast(down, hit))
                hit = aim;
        }
        around.ground_point = hit;
        around.ground_valid = true;
        pad_aimed = true;
    }
    if (!pad_aimed && !around.ground_valid) {
        state.aim->hide();
        return;
    }
    if (s) {
        // Range is measured on the horizontal plane only: an offset of (3, 10, 4) counts as 5,
        // whatever the climb. Beyond the range the marker is still drawn, with in_range false.
        const glm::vec3 d = around.ground_point - user.position();
        const bool in_range = std::sqrt(d.x * d.x + d.z * d.z) <= s->range;
        state.aim->show(around.ground_point, s->colour, in_range, s->radius);
    }
}

// Works out what lies under the cursor and picks the cursor's look from it. Both hover values are
// cleared first, so while the interface has the mouse nothing is hovered and the cursor is normal.
// update_outlines uses these values and must run afterwards.
void choose_cursor(play_state& state)
{
    surroundings_values& around = state.world.around;
    around.hovered.reset();
    around.hovered_townsperson = -1;
    int kind = int(cursor_kind::normal);
    if (!interface_takes_mouse(state)) {
        const player& user = *state.hero.user;
        const level& here = state.current_level;
        const std::optional<zorl::ray> ray = ray_under_cursor(state);
        if (ray) {
            // Pointer subtraction turns the picked entry into its index in the level's npcs, so
            // the third one gives 2; -1 stands for nobody. The index is good only for the current
            // level's list.
            if (const level::npc* serving = pick_service_npc(here, state.terrain.get(), *ray))
                around.hovered_townsperson = serving - here.npcs.data();
        }
        if (around.hovered_townsperson >= 0 || nearest_townsfolk_offering(&here, &user, "market") ||
            nearest_townsfolk_offering(&here, &user, "upgrade")) {
            kind = int(cursor_kind::question);
        } else {
            // Only here is a unit picked: over a townsperson, or beside a trader, the
            // question mark stands for the click and no unit is hovered.
            if (ray)
                around.hovered = state.units.pick(*ray, hover_pick_distance);
            if (!around.hovered) {
                // With no unit under the cursor, a pending ground spell shows the refusal only
                // while there is no valid ground point. The pad's point counts as valid here too.
                if (state.casting.pending_ground_slot >= 0 && !around.ground_valid)
                    kind = int(cursor_kind::cannot_use);
            } else if (around.hovered == state.hero.user) {
                kind = int(cursor_kind::normal);
            } else if (state.units.may_attack(user, *around.hovered)) {
                // Whether a unit can be attacked is left to may_attack. Every other unit except
                // the player's own gets the refusal cursor, friends included.
                kind = int(cursor_kind::attack);
            } else {
                kind = int(cursor_kind::cannot_use);
            }
        }
    }
    around.cursor = kind;
    if (state.cursor_set)
        state.cursor_set->use(kind);
}

// Outlines this frame's target and hovered object, then clears the outlines that were on last
// frame and are no longer wanted. outlined holds last frame's objects and outlining collects this
// frame's. Both hold weak pointers, so neither keeps a removed model alive.
void update_outlines(play_state& state)
{
    surroundings_values& around = state.world.around;
    const player* user = state.hero.user.get();
    around.outlining.clear();
    // The target goes first so that hovering wins: when both are the same unit, the second call
    // replaces the gold 0.0035 outline with the white 0.006 one. The object is then listed twice,
    // which does no harm to the lookup.
    outline(around, model_of_unit(user->target(), user, state.others), target_outline, 0.0035f);
    const bool unit_hovered = outline(around, model_of_unit(around.hovered, user, state.others), hover_outline, 0.006f);
    if (!unit_hovered && !interface_takes_mouse(state) && around.hovered_townsperson >= 0 && state.level_view)
        outline(around, state.level_view->npc_render_object(std::size_t(around.hovered_townsperson)), hover_outline,
                0.006f);
    // Only objects missing from the new list are set to width 0. Clearing them all would also
    // strip the outlines set just above.
    for (const auto& weak : around.outlined) {
        const auto object = weak.lock();
        if (object && !outlined_now(around, object))
            object->set_outline(hover_outline, 0.0f);
    }
    // After the swap this frame's list becomes the one to compare with next time. The old entries
    // left in outlining are cleared at the start of the next call.
    around.outlined.swap(around.outlining);
}

// The altar, a trader's counter and the marketplace stay open only while a townsperson
// offering their service is within reach.
void close_panels_out_of_reach(play_state& state)
{
    const level* here = &state.current_level;
    const unit* user = state.hero.user.get();
    state.bag_window.allow_combining(false);
    interface_records& panels = state.interface;
    if (panels.altar.is_open() && !nearest_townsfolk_offering(here, user, "upgrade"))
        panels.altar.close();
    // trader_served gives null when the counter serves nobody, and then there is nothing to close.
    // The service looked for is the trader's own id, so standing near a different trader does not
    // keep this counter open.
    if (const trader* serving = panels.counter.trader_served();
        serving && !nearest_townsfolk_offering(here, user, serving->id))
        panels.counter.close();
    if (state.marketplace.is_open() && !nearest_townsfolk_offering(here, user, "market"))
        state.marketplace.set_open(false);
}

// Logs changes of honour as they appear, and the damage sums at most once a second.
void log_honour_and_damage(play_state& state, float dt)
{
    surroundings_values& around = state.world.around;
    // Capped before the cast, because an unsigned total above INT64_MAX would turn negative and be
    // mistaken for the unset mark below.
    const std::int64_t honour = std::int64_t(std::min<std::uint64_t>(state.client.honour(), INT64_MAX));
    // A negative last_honour means there is nothing to compare with, so the next reading is stored
    // without a line. After that, 120 to 150 logs "+30 honour" and 150 to 140 logs "-10 honour",
    // the minus sign coming from the number itself.
    if (honour != around.last_honour && around.last_honour >= 0) {
        const std::int64_t change = honour - around.last_honour;
        if (change > 0)
            state.log_window.add("+" + std::to_string(change) + " honour", log_gain);
        else
            state.log_window.add(std::to_string(change) + " honour", log_loss);
    }
    around.last_honour = honour;

    around.damage_clock -= dt;
    if (around.damage_clock > 0)
        return;
    // Restarts at a full second without carrying over the overshoot, so the lines come slightly
    // more than a second apart.
    around.damage_clock = 1.0f;
    server_sync& sums = state.world.server;
    // The cast cuts off any fraction, and a sum below 1 gets no line.
    if (sums.damage_dealt >= 1)
        state.log_window.add("dealt " + std::to_string(std::int64_t(sums.damage_dealt)), log_neutral);
    if (sums.damage_taken >= 1)
        state.log_window.add("took " + std::to_string(std::int64_t(sums.damage_taken)), log_loss);
    // Both sums are zeroed even when no line was written, so each line covers only its own
    // interval and small remainders are not carried on.
    sums.damage_dealt = 0;
    sums.damage_taken = 0;
}

// ---- the looks ----------------------------------------------------------------------

void follow_casters(play_state& state)
{
    // Gives the particles each caster's body and hand position under the same keys that
    // sync_stun_auras uses: player_key for the player, the avatar's id for others. It comes before
    // that function in update_looks because the particles are stepped there and should start from
    // this frame's positions.
    if (!state.particles)
        return;
    const std::shared_ptr<player>& user = state.hero.user;
    state.particles->follow(player_key(state), user->position(), cast_point(state, user));
    for (const auto& [id, a] : state.others.avatars) {
        if (!a->instance)
            continue;
        // An avatar can have a model but no unit yet; its model's position then stands in for the
        // hand.
        const glm::vec3 hand = a->unit ? cast_point(state, a->unit) : a->instance->position();
        state.particles->follow(int(id), a->instance->position(), hand);
    }
}

// The ward and guarded motes of the player and of every avatar with a unit; the motes
// of units that are neither go.
void show_status_visuals(play_state& state, float dt)
{
    if (!state.world_scene)
        return;
    const auto own = std::uint32_t(player_key(state));
    update_status_visuals(state.status_looks, state.world_scene, own, *state.hero.user, dt);
    for (const auto& [id, a] : state.others.avatars) {
        if (a->unit)
            update_status_visuals(state.status_looks, state.world_scene, id, *a->unit, dt);
    }
    // The player's own key is tested separately because only the others are looked up among the
    // avatars. Without that test the player's motes could be destroyed and made again every frame.
    std::erase_if(state.status_looks,
                  [&](const auto& entry) { return entry.first != own && !state.others.avatars.contains(entry.first); });
}

void sync_stun_auras(play_state& state, float dt)
{
    // The map of heads is built afresh each frame, so a unit whose stun has ended is simply absent
    // from it. An aura sits at the unit's height above its position: at y 2 with a height of 1.8
    // it is at 3.8.
    if (state.particles) {
        std::map<int, glm::vec3> heads;
        const player& user = *state.hero.user;
        if (user.effects().has(status_kind::stunned))
            heads[player_key(state)] = user.position() + glm::vec3(0.0f, user.height(), 0.0f);
        for (const auto& [id, a] : state.others.avatars) {
            if (a->unit && a->unit->effects().has(status_kind::stunned))
                heads[int(id)] = a->unit->position() + glm::vec3(0.0f, a->unit->height(), 0.0f);
        }
        state.particles->sync_auras(heads);
        state.particles->update(dt);
    }
    // Stands outside the particle test, so projectiles keep moving when there are no particles.
    if (state.projectiles)
        state.projectiles->update(dt);
}

// Straight-line metres to the nearest living unit that is neither the player nor a
// friend of the player's (monsters and players of the other side alike); 1e9 for none.
float nearest_enemy_distance(const world_units& units, const player& user)
{
    float nearest = 1e9f;
    for (const std::shared_ptr<unit>& other : units.all()) {
        if (!other || other.get() == &user || !other->is_alive() || units.are_friends(user, *other))
            continue;
        nearest = std::min(nearest, glm::distance(user.position(), other->position()));
    }
    return nearest;
}

// The music of the region the player stands in, calmer near an enemy; the fight
// sounds heard from the player at the effects volume. While the front screen shows,
// its own phase plays the title music and runs the player's fades.
void play_music_and_sounds(play_state& state, float dt)
{
    const player& user = *state.hero.user;
    const bool in_world = !state.shared.front_phase_ran;
    if (in_world && state.sound && state.music)
        state.music->update(*state.sound, user.position(), nearest_enemy_distance(state.units, user),
                            state.record.music_volume, dt);
    if (state.fight_sound) {
        if (state.camera) {
            // The cross product of forward and up gives the listener's right-hand side: looking
            // along (0, 0, -1) yields (1, 0, 0).
            const glm::vec3 forward = -state.camera->back_direction();
            state.fight_sound->set_listener(user.position(), glm::cross(forward, glm::vec3(0.0f, 1.0f, 0.0f)));
        }
        // Passed on every frame, so a changed volume setting takes hold without a restart, and
        // before the fight sounds are updated.
        if (state.sound)
            state.sound->set_sound_volume(state.record.sound_volume);
        state.fight_sound->update(dt);
    }
    if (in_world && state.sound)
        state.sound->update(dt);
}

bool has_status(const status_effects& effects, const char* id)
{
    for (const status_effect& e : effects.list()) {
        if (e.id == id)
            return true;
    }
    return false;
}

// An empty slot, or an id without a definition, gives an empty string. Taking a weapon off
// therefore shows up as a change of kind in dress_player too.
std::string worn_kind(const bag& gear, worn_slot slot)
{
    const item_def* item = find_item_def(gear.worn(slot).id);
    return item ? item_kind_name(item->kind) : std::string();
}

// Brings the player's looks in line with the skin, the statuses and the worn items, every frame.
// The body comes first, since the later steps ask for user.instance() again and so work on
// whatever body redress_player has left.
void dress_player(play_state& state, float dt)
{
    player& user = *state.hero.user;
    surroundings_values& around = state.world.around;
    around.wanted_skin = state.client.skin_worn();
    // Must be set before redress_player, which is handed only the hero record and can learn of the
    // wanted skin from nowhere else here.
    state.hero.skin_id = around.wanted_skin;
    redress_player(state.hero);

    // Null when no status has a look of its own. The null is passed on as well, so that the
    // material of an ended status does not stay on the body or the held items.
    const std::shared_ptr<zorl::material> look = status_material(state, user.effects());
    if (const auto body = user.instance(); body && body->material() != look)
        body->set_material(look);
    if (state.main_hand)
        state.main_hand->set_render_resource(look);
    if (state.off_hand)
        state.off_hand->set_render_resource(look);

    // Only a change of kind calls for the refresh. Swapping one weapon for another of the same
    // kind leaves it out, and the show calls below still receive the newly worn slot.
    if (worn_kind(state.player_bag, worn_slot::weapon) != state.hero.weapon_kind ||
        worn_kind(state.player_bag, worn_slot::offhand) != state.hero.offhand_kind)
        refresh_player_weapon(state.hero);
    if (state.main_hand) {
        state.main_hand->show(state.player_bag.worn(worn_slot::weapon));
        state.main_hand->update(dt);
    }
    if (state.off_hand) {
        state.off_hand->show(state.player_bag.worn(worn_slot::offhand));
        state.off_hand->update(dt);
    }

    // Null when the catalogue has no such skin for this class and side. The code below then uses
    // the plain item glow and switches the weapon lights off.
    const skin* worn = skin_catalogue::find_for_side(around.wanted_skin, character_class_name(state.hero.class_id),
                                                     faction_name(user.faction()));
    if (state.player_skin_effects) {
        state.player_skin_effects->set(user.instance(), worn);
        state.player_skin_effects->set_enabled(!user.effects().is_hidden());
        state.player_skin_effects->update(dt);
    }
    if (const auto body = user.instance()) {
        const bag_slot& armour = state.player_bag.worn(worn_slot::armor);
        // An empty armour slot counts as glow 0. The call is still made, so the glow of armour
        // that was taken off gets overwritten.
        const std::uint8_t glow = armour.filled() ? armour.level : 0;
        if (worn)
            apply_item_glow(*body, glow, armour.id, worn->sheen_amount, worn->sheen_colour);
        else
            apply_item_glow(*body, glow, armour.id);
    }
    const bool lights = worn && worn->weapon_light;
    if (state.main_hand)
        state.main_hand->set_effects_shown(lights);
    if (state.off_hand)
        state.off_hand->set_effects_shown(lights);
}

} // namespace

// Picks one material when several statuses hold at once, by the order of the tests: hidden,
// shadowform, enrage, bloodlust. A unit with both enrage and bloodlust shows enrage. Null means
// that no status look applies.
std::shared_ptr<zorl::material> status_material(const play_state& state, const status_effects& effects)
{
    if (effects.is_hidden())
        return state.looks.hidden;
    if (has_status(effects, "shadowform"))
        return state.looks.shadow_form;
    if (has_status(effects, "enrage"))
        return state.looks.enrage;
    if (has_status(effects, "bloodlust"))
        return state.looks.bloodlust;
    return nullptr;
}

// The living monsters within 26 metres of the player, nearest first: once a frame,
// in place.
void sort_nearby_monsters(play_state& state)
{
    std::vector<std::shared_ptr<unit>>& nearby = state.casting.nearby_monsters;
    nearby.clear();
    const player& user = *state.hero.user;
    const glm::vec3 at = user.position();
    for (const auto& member : state.units.all()) {
        if (!member || !member->is_alive() || dynamic_cast<const monster*>(member.get()) == nullptr)
            continue;
        const glm::vec3 d = member->position() - at;
        // Compares squares to spare the root, with height included and the limit itself inside: an
        // offset of (10, 0, 24) gives 676, exactly 26 squared, and is kept.
        if (d.x * d.x + d.y * d.y + d.z * d.z <= 26.0f * 26.0f)
            nearby.push_back(member);
    }
    sort_units_by_distance(nearby, user);
}

// The order matters. Monsters move before the events are dispatched, so what they post is handled
// in the same frame. Gone units leave the list before the nearby monsters are gathered. The ground
// point is settled before the cursor is chosen, and the cursor's hover values before the outlines.
void update_surroundings(play_state& state, float dt)
{
    if (!state.hero.user)
        return;
    // The units' statuses count down (and their ticks strike) once the server's
    // state of this frame is in, before the monsters take their step.
    state.units.update(dt);
    move_monsters(state, dt);
    keep_target(state, dt);
    state.units.remove_gone();
    sort_nearby_monsters(state);
    state.events.dispatch();
    aim_at_ground(state);
    if (state.effects)
        state.effects->update(dt);
    choose_cursor(state);
    update_outlines(state);
    close_panels_out_of_reach(state);
    if (state.chests)
        state.chests->update(dt);
    log_honour_and_damage(state, dt);
}

// Does nothing until the server has put a hero into the world; the helpers rely on that. The hit
// flashes come last, after dress_player has settled the body and its material.
void update_looks(play_state& state, float dt)
{
    if (!state.hero.user)
        return;
    follow_casters(state);
    show_status_visuals(state, dt);
    sync_stun_auras(state, dt);
    play_music_and_sounds(state, dt);
    dress_player(state, dt);
    if (state.flashes)
        state.flashes->update(dt);
}

} // namespace vessarine
