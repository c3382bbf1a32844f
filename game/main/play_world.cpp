// Applying the server's state, once a frame after the client's frames were decoded.
#include "game/main/play_world.h"

#include "engine/console.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/data/monster_clips.h"
#include "game/effects/cast_glow.h"
#include "game/items/drinks.h"
#include "game/items/item_defs.h"
#include "game/level/enter_level.h"
#include "game/main/play_state.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/world_functions.h"
#include "game/ui/chat_links.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/skills.h"
#include "game/world/spell.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

constexpr int monster_layer = 2;

std::string count_text(std::int64_t n) { return std::to_string(n); }

// Returns a reference, either into the item definition or to the id passed in when there is no
// definition or its name is empty. The id must therefore outlive the result; here each call uses
// it within the same expression.
const std::string& item_name(const std::string& id)
{
    const item_def* item = find_item_def(id);
    return item && !item->name.empty() ? item->name : id;
}

double window_seconds(const play_state& state) { return state.window ? state.window->time() : 0.0; }

// Looks up another player's avatar by server id. The pointer is borrowed from the avatars map,
// which owns the avatar, so use it at once and don't keep it between frames.
remote_players::avatar* avatar_of(play_state& state, std::uint32_t id)
{
    const auto found = state.others.avatars.find(id);
    return found == state.others.avatars.end() ? nullptr : found->second.get();
}

// Server ids share one number space: 0 is nobody, ids from first_monster_id up are monsters, and
// the client's own id is the hero. What remains is another player, who may still have no avatar,
// so callers check avatar_of as well.
bool is_other_player_id(const play_state& state, std::uint32_t id)
{
    return id != 0 && id < net::first_monster_id && id != state.client.own_unit_id();
}

// Gathers what enter_level needs as plain pointers into play's state; parts that are not set up
// become null. The record owns none of them, so it is built fresh for one call and must not
// outlive the state.
level_entry entry_of(play_state& state)
{
    level_entry game;
    game.levels_folder = state.levels_folder;
    game.asset_folder = state.assets_folder;
    game.loading = state.loading ? &*state.loading : nullptr;
    game.user = &state.hero.user;
    game.world_scene = state.world_scene;
    game.chests = state.chests ? &*state.chests : nullptr;
    game.id_table = &state.ids;
    game.current = &state.current_level;
    game.units = &state.units;
    game.music = state.music ? &*state.music : nullptr;
    game.scene = state.level_view ? &*state.level_view : nullptr;
    game.terrain = &state.terrain;
    game.place_warchief_statues = state.place_warchief_statues;
    game.camera = state.camera;
    game.mini_map = &state.interface.map;
    game.world_map = &state.world_map;
    game.vevoze = true;
    game.client = &state.client;
    game.renderer = state.renderer;
    game.grass = state.grass_field ? &*state.grass_field : nullptr;
    return game;
}

// Takes a monster out of the scene, the unit list and the id map. The map entry goes last because
// found->second is still read by the steps before it. An unknown id does nothing.
void forget_monster(play_state& state, std::uint32_t id)
{
    auto& monsters = state.casting.monsters_by_server_id;
    const auto found = monsters.find(id);
    if (found == monsters.end())
        return;
    if (state.world_scene && found->second->instance())
        state.world_scene->remove_child(found->second->instance());
    state.units.remove(found->second);
    monsters.erase(found);
}

// ---- 2. entering the world ----------------------------------------------------------

void drop_player(play_state& state)
{
    // The copy keeps the old player alive until everything holding on to it has let go, even after
    // hero.user is reset below. It is used without a null check, so call this only while there is
    // a player, as enter_world does.
    const std::shared_ptr<player> old = state.hero.user;
    if (state.world_scene && old->instance())
        state.world_scene->remove_child(old->instance());
    state.units.remove(old);
    // The hand items and skin effects belong to play's state and outlive the player, so they are
    // released before the player is.
    if (state.main_hand)
        state.main_hand->detach();
    if (state.off_hand)
        state.off_hand->detach();
    if (state.player_skin_effects)
        state.player_skin_effects->clear();
    state.hero.user.reset();
    state.world.server.level_name.clear();
    // What the old hero heard, met and took on is not the new one's.
    state.interface.chat.log.clear();
    state.log_window.clear();
    state.interface.quests.clear();
    state.world.server.speech_bubbles.clear();
    state.world.server.announcement.clear();
    // Nor is a letter half written or an item laid on the altar from the old bag.
    state.interface.windows.letters.clear();
    state.interface.altar.clear_item();
}

void make_player(play_state& state, const net::character_entry& hero, faction side)
{
    // load_player works from state.hero, so the class must be stored there before the call.
    state.hero.class_id = state.world.server.class_id;
    if (!load_player(state.hero, side))
        return;
    const std::shared_ptr<player>& made = state.hero.user;
    // The name is recorded only once the player has loaded. enter_world compares it with the name
    // the server sends to decide whether the present player can stay.
    state.world.server.hero_name = hero.name;
    made->set_max_climb_slope(state.record.max_climb_slope);
    if (state.level_view)
        give_blocker_query(*made, *state.level_view);
    if (state.hook_player_casting)
        state.hook_player_casting();
    state.units.add(made);
    zorl::console_green({"vessarine-vevoze: playing", zorl::console_clean(hero.name), "the",
                         character_class_name(state.world.server.class_id), "in",
                         zorl::console_clean(state.client.level_name())});
}

// Runs once for each entry the client reports, since taking the flag uses it up. The class is
// settled first, then the player is dropped or made, and the level is entered last because
// entry_of hands the player on to enter_level.
void enter_world(play_state& state)
{
    if (!state.client.take_entered_world())
        return;
    const net::character_entry& hero = state.client.own_character();
    // The result of parse_faction is not checked, so humans is the side used if it leaves the
    // variable untouched.
    faction side = faction::humans;
    parse_faction(hero.side, side);
    character_class_id class_id = character_class_id::magician;
    // An unknown class name is reported and the previously held class id stays; entering the world
    // goes on with it.
    if (parse_character_class(hero.class_name, class_id))
        state.world.server.class_id = class_id;
    else
        zorl::console_red({"vessarine-vevoze: the server says", zorl::console_clean(hero.name), "is a",
                           zorl::console_clean(hero.class_name), "and this build has never heard of one"});

    // The same hero coming back keeps its player, chat and quests. Only a different name drops
    // them, and the empty user then makes the next step build a new player.
    if (state.hero.user && hero.name != state.world.server.hero_name)
        drop_player(state);
    if (!state.hero.user)
        make_player(state, hero, side);

    const std::string level_name = state.client.level_name();
    state.world.server.level_name = level_name;
    // Without a level there is nowhere to play, so a failed entry also makes the client leave the
    // world.
    if (!enter_play_level(state, level_name, "")) {
        zorl::console_red({"vessarine-vevoze: the server put us in", zorl::console_clean(level_name),
                           "and there is no such level in", state.levels_folder});
        state.client.leave_world();
    }
}

// ---- 3 to 8. bag, loot, experience, level change, placements ------------------------

void take_bag(play_state& state)
{
    // The server's bag replaces the local one whole and wins over a rearrangement made since the
    // last frame: the flag is cleared first, so the check below does not send the server its own
    // bag back.
    if (state.client.take_inventory_received()) {
        state.player_bag = state.client.inventory();
        state.world.server.bag_changed = false;
        zorl::console_green({"carrying", count_text(state.player_bag.used_slots()), "things and",
                             count_text(state.player_bag.coins()), "coins"});
    }
    if (state.world.server.bag_changed) {
        state.client.send_report_inventory(state.player_bag);
        state.world.server.bag_changed = false;
    }
}

// Each event is either a drop, which puts a chest in the world, or an opening of one. Openings by
// strangers still open the chest here, but only the player's and party members' gains reach the
// log.
void take_loot(play_state& state)
{
    const std::uint32_t own = state.client.own_unit_id();
    for (const net::loot_event& e : state.client.take_loot_events()) {
        const bool by_player = own != 0 && e.unit_id == own;
        if (e.event == net::loot_event_kind::dropped) {
            loot contents;
            if (!e.item.empty() && e.count > 0)
                contents.items.push_back(
                    bag_slot{e.item, std::int32_t(std::min<std::uint32_t>(e.count, 0x7fffffff)), e.item_level, 0});
            // The server's unsigned amounts are capped before the signed cast, as the item count
            // is above. A count of 3,000,000,000 becomes 2,147,483,647 instead of turning
            // negative.
            contents.coins = std::int64_t(std::min<std::uint64_t>(e.coins, 0x7fffffffffffffffull));
            if (state.chests)
                state.chests->spawn_with_id(e.loot_id, glm::vec3(e.x, e.y, e.z), std::move(contents), by_player);
            continue;
        }
        if (state.chests)
            state.chests->open_by_id(e.loot_id);
        if (by_player) {
            // take_bag has already handled earlier changes this frame, so only a flag raised since
            // then can be set here. Clearing it keeps that change from being reported next frame.
            state.world.server.bag_changed = false;
            if (!e.item.empty() && e.count > 0)
                state.log_window.add("+" + count_text(e.count) + " " + item_name(e.item), log_gain);
            if (e.coins > 0)
                state.log_window.add("+" + std::to_string(e.coins) + " coins", log_gain);
            continue;
        }
        if (e.item.empty() || e.count == 0)
            continue;
        // A gain by someone else is logged under the party member's name. If the unit id matches
        // no member, nothing is written, and coins are never mentioned for others.
        for (const net::party_member& member : state.client.party()) {
            if (member.unit_id == e.unit_id) {
                state.log_window.add(member.name + ": " + count_text(e.count) + " " + item_name(e.item), log_neutral);
                break;
            }
        }
    }
}

void take_experience(play_state& state)
{
    std::uint64_t second = 0;
    if (const std::uint64_t gained = state.client.take_experience_gained(second); gained > 0)
        state.log_window.add("+" + std::to_string(gained) + " experience", log_gain);
}

void follow_level_change(play_state& state)
{
    const std::string name = state.client.take_moved_to_level();
    // enter_world stores the level name earlier in the frame, so a move message naming the level
    // just entered does not load it twice. The name is also kept when entry fails, so a repeated
    // message for that level is ignored.
    if (name.empty() || name == state.world.server.level_name)
        return;
    state.world.server.level_name = name;
    if (!enter_play_level(state, name, ""))
        zorl::console_red(
            {"vessarine-vevoze: the server moved us to", zorl::console_clean(name), "and there is no such level"});
}

void take_placements(play_state& state)
{
    // The spots are taken before the player is checked, so placements that arrive while there is
    // no player are dropped and do not move a later one.
    const std::vector<net::placement> spots = state.client.take_placements();
    const std::shared_ptr<player>& user = state.hero.user;
    if (!user)
        return;
    for (const net::placement& spot : spots) {
        user->place(glm::vec3(spot.x, spot.y, spot.z));
        user->turn_to(spot.facing);
        // The camera is given the new position and then snapped to it. Without the snap it would
        // still have the way from the old spot to cover.
        if (state.camera) {
            state.camera->set_target(user->position());
            state.camera->snap();
        }
    }
}

// ---- 9. world events ----------------------------------------------------------------

void add_damage(play_state& state, const std::shared_ptr<unit>& source, const std::shared_ptr<unit>& subject,
                float amount)
{
    const std::shared_ptr<player>& user = state.hero.user;
    // Being the subject is tested first, so damage the player does to itself counts as taken only:
    // 50 adds 50 to damage_taken and nothing to damage_dealt. The test for a user matters because
    // an unknown unit and a missing player are both null and would compare equal.
    if (user && subject == user)
        state.world.server.damage_taken += amount;
    else if (user && source == user)
        state.world.server.damage_dealt += amount;
}

// An amount of zero or less ends the cast, a positive one begins it. Sound, particles and effects
// are all keyed by the caster's server id, which is how the end finds what the beginning started.
void cast_begins_or_ends(play_state& state, const net::world_event_message& m, const std::shared_ptr<unit>& source)
{
    const int key = int(m.source_id);
    if (m.amount <= 0) {
        if (state.fight_sound)
            state.fight_sound->stop_cast_loop(m.source_id);
        if (state.particles)
            state.particles->stop(key);
        if (state.effects)
            state.effects->remove(key);
        if (remote_players::avatar* a =
                is_other_player_id(state, m.source_id) ? avatar_of(state, m.source_id) : nullptr)
            a->end_cast_motion();
        return;
    }
    // Only another player's avatar with a body gets a cast shown; a monster's id gives null here
    // and the beginning is skipped.
    remote_players::avatar* a = is_other_player_id(state, m.source_id) ? avatar_of(state, m.source_id) : nullptr;
    if (!a || !a->instance)
        return;
    const glm::vec3 at = a->instance->position();
    if (state.fight_sound)
        state.fight_sound->start_cast(m.source_id, m.text, at, m.amount);
    // Kept for its emitters' storage (main thread).
    static cast_particles_look kept_look;
    // A spell without a particle look still has its sound and its motion; only the particles and
    // the ground circle are left out.
    if (cast_particles_look_into(m.text, kept_look)) {
        const cast_particles_look* look = &kept_look;
        if (state.particles) {
            const glm::vec3 hand = source ? cast_point(state, source) : at;
            state.particles->start_cast(key, at, hand, *look, m.amount);
        }
        // A circle colour of exactly black stands for no circle.
        if (state.effects && look->circle_colour != glm::vec3(0.0f))
            state.effects->show_cast_circle(key, at, look->circle_colour, 1.6f, m.amount);
    }
    a->start_cast_motion(m.text);
}

// Turns one server message into local effects or a posted event. The server ids are first resolved
// to units here, because listeners get the units' own ids, with 0 for one that is not known. The
// kind then decides whether the message is posted, only shown or only counted.
void apply_world_event(play_state& state, const net::world_event_message& m)
{
    const std::shared_ptr<unit> source = unit_of_server_id(state, m.source_id);
    const std::shared_ptr<unit> subject = unit_of_server_id(state, m.subject_id);
    const std::shared_ptr<player>& user = state.hero.user;

    world_event e;
    e.source = source ? source->id() : 0;
    e.subject = subject ? subject->id() : 0;
    e.spell = m.text;
    e.amount = m.amount;
    e.radius = m.second_amount;
    // An event with an area keeps its point; any other happens where its units stand,
    // and one whose units are all unknown here is nobody's business.
    if (m.second_amount > 0)
        e.position = glm::vec3(m.x, m.y, m.z);
    else if (subject)
        e.position = subject->position();
    else if (source)
        e.position = source->position();
    else
        return;

    const bool from_player = user && source == user;
    switch (m.kind) {
    case 0: {
        if (from_player)
            return;
        if (remote_players::avatar* a =
                is_other_player_id(state, m.source_id) ? avatar_of(state, m.source_id) : nullptr) {
            const skill* known = find_skill(m.text);
            // Only a skill with no cast time starts its motion here. One with a cast time already
            // began it through the cast-begins message, and starting it again at the finish would
            // replay it.
            const std::optional<spell> s = known ? spell_of_skill(*known) : std::nullopt;
            if (s && s->cast_time <= 0)
                a->start_cast_motion(m.text);
        }
        e.kind = world_event_kind::cast_finished;
        state.events.post(e);
        return;
    }
    case 1:
        if (user && subject == user) {
            // The hit is taken locally at once, but take_own_health runs right after the world
            // events and sets the server's figure, so this subtraction is not the lasting value.
            user->take_damage(m.amount);
            e.subject = user->id();
        }
        add_damage(state, source, subject, m.amount);
        // The cast gives null both for an unknown attacker and for one that is not a monster, so
        // neither needs a check of its own.
        if (auto* attacker = dynamic_cast<monster*>(source.get()))
            attacker->fit_attack_clip();
        e.kind = world_event_kind::damaged;
        state.events.post(e);
        return;
    case 2:
        e.kind = world_event_kind::died;
        state.events.post(e);
        return;
    case 3:
        if (!from_player)
            cast_begins_or_ends(state, m, source);
        return;
    case 4:
        if (state.particles)
            state.particles->level_up(int(m.source_id), e.position);
        if (state.effects)
            state.effects->add_ground_flash(e.position, glm::vec3(1.0f, 0.82f, 0.3f), 5.0f, 1.4f);
        // The amount carries the level reached, so 12.0 is logged as 12. Only other players are
        // announced here; the flash and particles appear for whoever levelled.
        if (is_other_player_id(state, m.source_id) && source)
            state.log_window.add(source->name() + " reached level " + std::to_string(std::int64_t(m.amount)),
                                 log_neutral);
        return;
    // Counts towards the damage totals without posting an event, so listeners hear nothing of it.
    case 5:
        add_damage(state, source, subject, m.amount);
        return;
    default:
        return;
    }
}

void take_world_events(play_state& state)
{
    std::vector<net::world_event_message>& messages = state.world.server.world_messages;
    state.client.take_world_events(messages);
    for (const net::world_event_message& m : messages)
        apply_world_event(state, m);
    messages.clear();
}

// ---- 10 to 13. health and statuses, warchiefs, chat ------------------------------------

void take_own_health(play_state& state)
{
    const std::shared_ptr<player>& user = state.hero.user;
    if (!user)
        return;
    user->effects() = state.client.own_statuses();
    const float health = state.client.health();
    const float most = state.client.max_health();
    // A maximum of zero gives no usable reading. Leaving here keeps the player's present health
    // and avoids dividing by zero in the revive below.
    if (most <= 0)
        return;
    // revive takes a share, not points: 50 of 200 brings the player back at 0.25. It comes before
    // set_health because a dead player has to be alive again first.
    if (!user->is_alive() && health > 0)
        user->revive(health / most);
    user->set_max_health(most);
    // Losing health makes a resting player get up. The comparison must come before set_health
    // overwrites the old figure, and the 0.01 margin keeps rounding from counting as a loss: 80 to
    // 75 stands up, 80 to 79.995 does not.
    if (user->health() > health + 0.01f)
        user->stand_up();
    user->set_health(health);
}

void take_other_statuses(play_state& state)
{
    for (const net::player_entry& entry : state.client.players()) {
        if (remote_players::avatar* a = avatar_of(state, entry.id); a && a->unit)
            a->unit->effects() = entry.statuses;
    }
}

void take_warchiefs(play_state& state)
{
    // The statues are rebuilt only when the count of warchief messages differs from the one last
    // built for, so the usual frame costs one comparison.
    const std::uint32_t counter = state.client.warchiefs().message_count;
    if (state.world.server.warchiefs_built == counter)
        return;
    state.world.server.warchiefs_built = counter;
    if (state.place_warchief_statues)
        state.place_warchief_statues();
}

void take_chat(play_state& state)
{
    server_sync& sync = state.world.server;
    for (const chat_line& line : state.client.take_chat_lines()) {
        state.interface.chat.log.add(line);
        if (line.channel == 3 && line.sender.empty()) {
            // An announcement with an item link stays in the chat: the banner shows plain text.
            if (std::string plain = chat::plain_text(line.text); plain == line.text) {
                sync.announcement = ui::outside_line(plain);
                sync.announcement_until = window_seconds(state) + 9.0;
            }
        } else if (line.channel == 1 && !line.sender.empty()) {
            std::string plain = ui::outside_line(chat::plain_text(line.text));
            // The duration is worked out in its own statement because the text is moved into the
            // bubble on the next line. A new line from the same speaker replaces the old bubble,
            // as bubbles are keyed by name.
            const double seconds = speech_seconds(plain);
            sync.speech_bubbles[line.sender] = {std::move(plain), window_seconds(state) + seconds};
        }
    }
}

// ---- 14. monsters ---------------------------------------------------------------------

const level::monster_slot* slot_for(const level& current, const net::monster_event& e)
{
    // A slot matching both kind and name wins at once; otherwise the first slot of the kind is
    // used, and null means the level has none. The pointer looks into the level's own list, so it
    // is good only while that level stays.
    const level::monster_slot* same_kind = nullptr;
    for (const level::monster_slot& slot : current.monster_slots) {
        if (slot.kind != e.kind_name)
            continue;
        if (!e.name.empty() && slot.name == e.name)
            return &slot;
        if (!same_kind)
            same_kind = &slot;
    }
    return same_kind;
}

// The event's y is a height above the terrain, not a world height. With ground at 12, a y of 3
// gives 15 and a y of -1 gives 12. Without terrain the ground counts as 0.
glm::vec3 on_ground(const play_state& state, const net::monster_event& e)
{
    const float ground = state.terrain ? state.terrain->height_at(e.x, e.z) : 0.0f;
    return glm::vec3(e.x, ground + std::max(0.0f, e.y), e.z);
}

void spawn_monster(play_state& state, const net::monster_event& e)
{
    // A second spawn for a known id replaces the first; otherwise the old body would stay in the
    // scene with nothing pointing to it. This happens even if the new kind then turns out to be
    // unknown.
    forget_monster(state, e.monster_id);
    const catalogue_entry* kind = find_in_catalogue(e.kind_name);
    if (!kind || !state.level_view)
        return;
    const level::monster_slot* slot = slot_for(state.current_level, e);
    const std::shared_ptr<zorl::model_gltf> model = state.level_view->load_rigged_model(kind->model_path);

    monster_clips clips = model ? pick_monster_clips(model->clip_names()) : monster_clips{};
    // Values are layered: the catalogue gives the base, the level's slot overrides it, and the
    // event overrides both. Zero or empty means not given, so a catalogue health of 100, a slot's
    // 250 and an event's 0 end at 250.
    float scale = kind->scale;
    std::string name = kind->display_name;
    float most = kind->max_health;
    bool hovering = kind->flying;
    if (slot) {
        const auto over = [](std::string& clip, const std::string& own) {
            if (!own.empty())
                clip = own;
        };
        over(clips.idle, slot->idle_clip);
        over(clips.walk, slot->walk_clip);
        over(clips.attack, slot->attack_clip);
        over(clips.hit, slot->hit_clip);
        over(clips.death, slot->death_clip);
        if (slot->scale > 0)
            scale = slot->scale;
        if (!slot->name.empty())
            name = slot->name;
        if (slot->max_health > 0)
            most = slot->max_health;
        // A slot can make a walking kind hover but cannot ground a flying one.
        hovering = hovering || slot->hover_height > 0;
    }
    if (!e.name.empty())
        name = e.name;
    if (e.max_health > 0)
        most = e.max_health;

    auto made = std::make_shared<monster>(name, model, on_ground(state, e), clips.idle, clips.hit, clips.death,
                                          clips.attack, clips.walk, most, scale);
    made->apply_slot(*kind);
    made->set_terrain(state.terrain);
    made->set_flying(hovering);
    if (!hovering)
        made->set_bob_height(0.0f);
    if (const auto body = made->instance(); body && state.world_scene) {
        // Joining the scene hands the body the scene's layer, so the layer comes after.
        state.world_scene->add_child(body);
        body->set_render_layer(monster_layer);
    }
    state.units.add(made);
    // The constructor took the position but no facing, so this first report supplies it.
    made->follow_server(on_ground(state, e), e.facing);
    made->set_health(e.health);
    made->set_level(std::int32_t(std::min<std::uint32_t>(e.level, 0x7fffffff)), e.boss);
    // From here on unit_of_server_id and later monster events can find the monster. If spawning
    // stopped earlier, events for this id are ignored.
    state.casting.monsters_by_server_id[e.monster_id] = made;
}

void apply_monster_event(play_state& state, const net::monster_event& e)
{
    if (e.event == net::monster_event_kind::spawned) {
        spawn_monster(state, e);
        return;
    }
    auto& monsters = state.casting.monsters_by_server_id;
    const auto found = monsters.find(e.monster_id);
    if (found == monsters.end())
        return;
    // A copy, not a reference into the map, so the monster stays valid after its entry is erased
    // in the death case.
    const std::shared_ptr<monster> m = found->second;
    switch (e.event) {
    case net::monster_event_kind::moved:
        m->follow_server(on_ground(state, e), e.facing);
        break;
    case net::monster_event_kind::hurt:
        // The event carries the health left, so it is set and not subtracted. The amount only
        // feeds the damage total and the posted hit; a change without an amount updates health
        // silently.
        m->set_health(e.health);
        if (e.amount > 0) {
            const std::shared_ptr<player>& user = state.hero.user;
            if (user && e.attacker_id != 0 && e.attacker_id == state.client.own_unit_id())
                state.world.server.damage_dealt += e.amount;
            world_event hit;
            hit.kind = world_event_kind::damaged;
            hit.subject = m->id();
            hit.amount = e.amount;
            hit.position = m->overhead_point();
            state.events.post(hit);
        }
        break;
    case net::monster_event_kind::died: {
        m->set_health(0);
        world_event death;
        death.kind = world_event_kind::died;
        death.subject = m->id();
        death.position = m->position();
        state.events.post(death);
        // The body stays until the monster reports itself gone.
        monsters.erase(found);
        break;
    }
    case net::monster_event_kind::departed:
        forget_monster(state, e.monster_id);
        break;
    case net::monster_event_kind::statuses:
        m->effects() = e.statuses;
        break;
    default:
        break;
    }
}

void take_monsters(play_state& state)
{
    std::vector<net::monster_event>& events = state.world.server.monster_messages;
    state.client.take_monster_events(events);
    for (const net::monster_event& e : events)
        apply_monster_event(state, e);
    events.clear();
}

// ---- 15. drinks -----------------------------------------------------------------------

void take_drink(play_state& state)
{
    float health = 0;
    const std::string drunk = state.client.take_drink_result(health);
    if (drunk.empty())
        return;
    const item_def* item = find_item_def(drunk);
    if (!item)
        return;
    drink_context context;
    // The context borrows the bag and the player for this one call; the player pointer is null
    // when there is no hero.
    context.hero_bag = &state.player_bag;
    context.player = state.hero.user.get();
    context.log = [&state](const std::string& text, const glm::vec4& colour) {
        state.log_window.add(text, ImVec4(colour.r, colour.g, colour.b, colour.a));
    };
    apply_drink(context, *item, false, health);
}

// Each refusal in the world says why in the log; those that came on the front screen
// were shown there and are dropped here.
void take_refusal(play_state& state)
{
    for (std::string text = state.client.take_refusal(); !text.empty(); text = state.client.take_refusal()) {
        if (state.client.state() == net::connection_state::playing)
            state.log_window.add(text, log_loss);
    }
}

} // namespace

bool enter_play_level(play_state& state, const std::string& name, const std::string& spawn)
{
    if (!state.level_view || !state.world_scene)
        return false;
    // When entry fails the id map is left as it was. When it succeeds the map is cleared before
    // take_monsters runs in the same frame, so monsters announced along with the new level are
    // kept.
    if (!enter_level(entry_of(state), name, spawn))
        return false;
    // The old level's monsters are gone, and their server ids with them.
    state.casting.monsters_by_server_id.clear();
    return true;
}

std::shared_ptr<unit> unit_of_server_id(play_state& state, std::uint32_t id)
{
    if (id == 0)
        return nullptr;
    if (id >= net::first_monster_id) {
        const auto found = state.casting.monsters_by_server_id.find(id);
        return found == state.casting.monsters_by_server_id.end() ? nullptr : found->second;
    }
    if (id == state.client.own_unit_id())
        return state.hero.user;
    remote_players::avatar* a = avatar_of(state, id);
    return a ? a->unit : nullptr;
}

void install_unit_lookups(play_state& state)
{
    unit_lookup_sources sources;
    // Both lookups hold the state by reference and read it when called, so a changed weapon or
    // avatar is seen without installing again. The state must stay in place for as long as the
    // lookups are used.
    sources.avatar = [&state](std::uint32_t player_id) { return state.others.visuals_of(player_id); };
    sources.player_weapon = [&state]() -> const held_item* { return state.main_hand ? &*state.main_hand : nullptr; };
    state.lookups = make_unit_lookups(std::move(sources));
}

glm::vec3 cast_point(const play_state& state, const std::shared_ptr<unit>& who)
{
    if (state.lookups.casting_point_of_unit)
        return state.lookups.casting_point_of_unit(who);
    return who ? who->aim_point() : glm::vec3(0.0f);
}

int player_key(const play_state& state)
{
    const std::uint32_t own = state.client.own_unit_id();
    return own == 0 ? 1 : int(own);
}

double speech_seconds(const std::string& plain_text)
{
    // The size is in bytes, so accented or non-Latin text shows a little longer. 10 bytes give
    // 3.6, raised to 4; 50 bytes give 6; 200 bytes give 15, cut to 10.
    return std::clamp(0.06 * double(plain_text.size()) + 3.0, 4.0, 10.0);
}

// apply_received fills the client's queues and the steps below drain them, so it must come first.
// Entering the world comes next, so that the other steps find the new hero and level, and chat is
// taken after drop_player may have cleared the log.
void apply_server_state(play_state& state, float dt)
{
    state.client.apply_received();
    enter_world(state);
    take_bag(state);
    take_loot(state);
    take_experience(state);
    follow_level_change(state);
    // Placements follow the level change, so a spot sent with a move is applied in the new level.
    take_placements(state);
    // World events run before the monster events, so a monster that dies this frame can still be
    // found by its id, while one that spawns this frame is not known to them yet.
    take_world_events(state);
    take_own_health(state);
    take_other_statuses(state);
    take_warchiefs(state);
    take_chat(state);
    take_monsters(state);
    take_drink(state);
    take_refusal(state);
    state.client.advance(dt);
    state.others.update(dt);
}

} // namespace vessarine
