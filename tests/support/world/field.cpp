// The levels' people and monsters: what a hero sees on coming in, casts and their
// strikes, monsters that bite back, die, drop loot and come back, drinks and status
// effects, and the world's tick (wanderers, resting, statuses, saving).
#include "tests/support/world/world.h"

#include "game/items/item_defs.h"
#include "game/world/skills.h"
#include "game/world/stats.h"
#include "tests/support/server_messages.h"

#include <algorithm>
#include <cmath>

namespace zorl::test::world {

namespace {

// Health of the two ratlings at the gate only; the optional field monsters get 60 and called-up
// bosses 400.
constexpr float ratling_health = 30;
// Dealt once for each strike a monster takes, not on a timer: a monster nobody hits never bites.
constexpr float monster_bite = 6;
constexpr auto monster_return = std::chrono::seconds(20);
// The shortest gap between two rounds of tick, however often it is called.
constexpr auto tick_every = std::chrono::milliseconds(100);
constexpr auto save_every = std::chrono::seconds(2);

// Finds a living monster; one waiting to come back counts as absent. The pointer goes into the
// level's vector, so it is good only until a monster is added there or erased.
monster* find_monster(world_state& w, const std::string& level, std::uint32_t id)
{
    for (monster& m : w.monsters[level]) {
        if (m.id == id && !m.dead_since)
            return &m;
    }
    return nullptr;
}

// The kinds sent from here are 0 for a spell cast, 1 for a hero hurt, 2 for a hero's death and 3
// for a cast begun. The number fields change meaning with the kind: amount is the damage for 1 but
// the casting time for 3, and the last field carries the radius for 0.
bytes world_event(std::uint8_t kind, std::uint32_t source, std::uint32_t subject, float amount, const std::string& text,
                  float x, float y, float z, float second)
{
    message_writer m(message_kind::world_event);
    m.put_u8(kind);
    m.put_u32(source);
    m.put_u32(subject);
    m.put_f32(amount);
    m.put_string(text);
    m.put_vec3(x, y, z);
    m.put_f32(second);
    return m.bytes();
}

// Sent both when loot falls and when a hero comes in later and finds it lying, so it holds all a
// client needs. An empty item with count 0 means coins alone.
bytes loot_dropped(const loot& l)
{
    message_writer m(message_kind::loot_dropped);
    m.put_u32(l.id);
    m.put_vec3(l.x, 0, l.z);
    m.put_string(l.item);
    m.put_u32(l.count);
    m.put_u8(0);
    m.put_u64(l.coins);
    m.put_u32(l.owner);
    return m.bytes();
}

// Sets changed to true or false outright, so a caller looping over several lists must read it
// after each call. A status whose end is exactly now is already over.
void drop_expired(std::vector<status>& list, world_clock::time_point now, bool& changed)
{
    const auto before = list.size();
    std::erase_if(list, [&](const status& s) { return s.until <= now; });
    changed = list.size() != before;
}

// A status the cast or the drink puts on; one of the same id is renewed.
void put_status(std::vector<status>& list, status s)
{
    // Renewing replaces the old entry, so its remaining time is lost rather than added: a 10
    // second status renewed after 4 seconds has 10 left, not 16.
    std::erase_if(list, [&](const status& old) { return old.id == s.id; });
    list.push_back(std::move(s));
}

// Falls back to the spell's id when the skill is unknown or has no name, so a status always has a
// label if the spell has an id.
std::string spell_label(const std::string& spell)
{
    const vessarine::skill* s = vessarine::find_skill(spell);
    return s && !s->name.empty() ? s->name : spell;
}

// Frailty, affliction, hobbled, stunned, taunted: what a dispel takes away.
bool is_harmful(std::uint8_t kind) { return kind == 2 || kind == 4 || kind == 5 || kind == 7 || kind == 14; }

// Sends the whole list and not the change; an empty list is how the level learns that the last
// status went.
void send_hero_statuses(world_state& w, visitor& v)
{
    send_level(w, v.in_world->level_name, statuses_body(message_kind::player_statuses, v.unit, v.statuses));
}

void send_hero_health(world_state& w, visitor& v)
{
    send_level(w, v.in_world->level_name, health_body(v.unit, v.health, max_health_of(*v.in_world)));
}

// The killer and its party members in the level share what the monster was worth.
void share_kill(world_state& w, visitor& killer, const monster& m)
{
    // The killer is put in first and passed over in the loop, so it is not counted twice. Members
    // with no visitor or in another level neither gain anything nor make the shares smaller.
    std::vector<visitor*> sharing{&killer};
    if (const party* p = party_of(w, killer.unit)) {
        for (const std::uint32_t unit : p->members) {
            visitor* other = visitor_of_unit(w, unit);
            if (other && other != &killer && other->in_world->level_name == killer.in_world->level_name)
                sharing.push_back(other);
        }
    }
    // Worth is judged by the killer's level alone and then split by the number sharing, so every
    // sharer is given the same amount whatever their own level.
    const std::int64_t worth = vessarine::kill_experience(m.level, level_of(*killer.in_world), true);
    const std::int64_t each = vessarine::party_share(worth, std::int32_t(sharing.size()));
    for (visitor* v : sharing)
        gain_experience(w, *v, each);
}

std::string loot_of(const monster& m)
{
    // Tested before the kind, because bosses share kinds with ordinary monsters: a goblinscavenger
    // boss must give old_coin and not iron_ore. A wasp's empty string means it leaves coins only.
    if (m.boss)
        return "old_coin";
    return m.kind == "goblinscavenger" ? "iron_ore" : m.kind == "wasp" ? "" : world_loot;
}

// The spell lands; the monster bites back, and at no health dies and drops its loot.
void strike(world_state& w, visitor& v, monster& m, float amount, std::uint8_t status_kind, float status_seconds,
            const std::string& spell)
{
    const std::string& level = v.in_world->level_name;
    // At least 10, but no more than the monster has left, so health stops at exactly 0. An amount
    // of 4 against 30 health does 10; an amount of 50 against 8 does 8.
    const float damage = std::min(m.health, std::max(amount, 10.0f));
    m.health -= damage;
    message_writer hurt(message_kind::monster_hurt);
    hurt.put_u32(m.id);
    hurt.put_f32(m.health);
    hurt.put_f32(damage);
    hurt.put_u32(v.unit);
    send_level(w, level, hurt.bytes());
    // A monster this strike kills gets no status, as its list is emptied below anyway.
    if (status_seconds > 0 && m.health > 0) {
        put_status(m.statuses,
                   {status_kind, amount, world_clock::now() + std::chrono::milliseconds(int(status_seconds * 1000)),
                    v.unit, spell, spell_label(spell), v.in_world->name});
        send_level(w, level, statuses_body(message_kind::monster_statuses, m.id, m.statuses));
    }
    // Comes before the death check, so the blow that kills is bitten back too, and hero and
    // monster can fall in the same strike.
    hurt_hero(w, v, monster_bite, m.id);
    if (m.health > 0)
        return;
    message_writer died(message_kind::monster_died);
    died.put_u32(m.id);
    died.put_u32(v.unit);
    send_level(w, level, died.bytes());
    loot drop{w.next_loot++, level, loot_of(m), 0, std::uint64_t(m.boss ? 50 : 3), v.unit, m.x, m.z};
    // With no item the count is 0. Otherwise a boss drops one and any other monster two.
    drop.count = drop.item.empty() ? 0 : (m.boss ? 1 : 2);
    send_level(w, level, loot_dropped(drop));
    w.loot_lying.push_back(drop);
    w.say(v.in_world->name + " killed a " + m.kind);
    // Needs m's level, so it must run before the erase below can destroy m.
    share_kill(w, v, m);
    m.statuses.clear();
    // A called-up monster is gone for good. Any other keeps its entry with the time of death, from
    // which tick brings it back. Either way the caller must not use m after strike returns.
    if (m.called_up) {
        const std::uint32_t id = m.id; // m goes with the erase
        std::erase_if(w.monsters[level], [id](const monster& gone) { return gone.id == id; });
    } else {
        m.dead_since = world_clock::now();
    }
}

// A spell at another hero: healing, a status, a dispel, fetching or raising.
void cast_at_hero(world_state& w, visitor& caster, visitor& target, float amount, std::uint8_t effect,
                  std::uint8_t status_kind, float status_seconds, const std::string& spell)
{
    const float top = max_health_of(*target.in_world);
    // Healing needs a living target, so it cannot stand in for raising (effect 5). A negative
    // amount counts as 0 and does no harm.
    if (effect == 1 && target.health > 0) {
        target.health = std::min(top, target.health + std::max(amount, 0.0f));
        send_hero_health(w, target);
    } else if (effect == 2 && status_seconds > 0) {
        put_status(target.statuses,
                   {status_kind, amount, world_clock::now() + std::chrono::milliseconds(int(status_seconds * 1000)),
                    caster.unit, spell, spell_label(spell), caster.in_world->name});
        send_hero_statuses(w, target);
    } else if (effect == 3) {
        std::erase_if(target.statuses, [](const status& s) { return is_harmful(s.kind); });
        send_hero_statuses(w, target);
    } else if (effect == 4 && &target != &caster) {
        target.x = caster.x, target.z = caster.z;
        message_writer place(message_kind::place_player);
        place.put_vec3(caster.x, caster.y, caster.z);
        place.put_f32(caster.facing);
        send(target, place);
    } else if (effect == 5 && target.health <= 0) {
        // Raised with a fifth of full health, 40 out of 200 for example. Any offer still open is
        // used up, since the hero no longer needs it.
        target.health = top * 0.2f;
        target.raise_offered = false;
        send_hero_health(w, target);
    }
}

void place_figure(world_state& w, figure f) { w.figures.push_back(std::move(f)); }

} // namespace

// Serves for a first sight, a boss called up and a return from death alike, so it carries the full
// state except statuses, which go in a message of their own afterwards.
bytes monster_spawned(const monster& m)
{
    message_writer s(message_kind::monster_spawned);
    s.put_u32(m.id);
    s.put_string(m.kind);
    s.put_vec3(m.x, 0, m.z);
    s.put_f32(m.facing);
    s.put_f32(m.health);
    s.put_f32(m.max_health);
    s.put_string(m.name);
    s.put_u16(m.level);
    s.put_u8(m.boss ? 1 : 0);
    s.put_u8(0);
    return s.bytes();
}

// Figures with unit 0 are in no level; populate passes over them, so they exist only as names and
// records.
void place_figures_and_monsters(world_state& w)
{
    // Hild in the town, Gorm at the field's gate; the guilds' absent members.
    place_figure(w,
                 {world_hild_unit, "Hild", "humans", "priest", 12, 640, town, -12, 16, 120, "hammer_rare", "book_rare",
                  "vestments_2", false});
    place_figure(w,
                 {world_other_player, world_chat_sender, "smorcs", "warrior", 17, 900, field, -4, -60, 90, "axe_rare",
                  "shield_rare", "plate_2", false});
    place_figure(w,
                 {0, "Aldric", "humans", "warrior", 38, 5200, "", 0, 0, 0, "sword_legendary", "shield_legendary",
                  "plate_4", false});
    place_figure(
        w, {0, "Urzog", "smorcs", "warrior", 35, 3100, "", 0, 0, 0, "axe_legendary", "shield_epic", "plate_3", false});
    place_figure(w,
                 {0, "Wren", "humans", "rogue", 9, 120, "", 0, 0, 0, "dagger_rare", "dagger_iron", "leather_2", false});
    const char* callings[] = {"warrior", "rogue", "priest", "magician"};
    const char* weapons[] = {"sword_iron", "dagger_iron", "hammer_common", "staff_oak"};
    const char* armours[] = {"plate_1", "leather_1", "vestments_1", "silks_1"};
    for (int i = 0; i < w.options.field_players; ++i) {
        const float a = float(i) * 2.39996f; // spread round the field's middle
        // The distance runs through eight steps, 8 to 29, and begins again: figure 9 stands at 11.
        // With the turning angle this keeps neighbours in the list apart on the ground.
        const float r = 8.0f + 3.0f * float(i % 8);
        place_figure(w,
                     {1000u + std::uint32_t(i), "Rover" + std::to_string(i + 1), i % 2 ? "smorcs" : "humans",
                      callings[i % 4], std::uint8_t(5 + i % 10), 0, field, r * std::sin(a), -30 + r * std::cos(a), 0,
                      weapons[i % 4], "", armours[i % 4], true});
    }

    std::vector<monster>& here = w.monsters[field];
    for (const auto& [x, z] : {std::pair{0.0f, -57.0f}, std::pair{5.0f, -52.0f}}) {
        monster m;
        // Counts on the list being empty at the start: the two ratlings then take
        // world_first_monster and the id after it, and the loop below begins at + 2. Another fixed
        // monster here would need that 2 raised, or ids would clash.
        m.id = world_first_monster + std::uint32_t(here.size());
        m.kind = "plagueratling";
        m.home_x = m.x = x, m.home_z = m.z = z;
        m.health = m.max_health = ratling_health;
        here.push_back(m);
    }
    const char* kinds[] = {"plagueratling", "goblinscavenger", "wasp"};
    for (int i = 0; i < w.options.field_monsters; ++i) {
        const float a = float(i) * 2.39996f;
        const float r = 12.0f + 2.0f * float(i % 12);
        monster m;
        m.id = world_first_monster + 2 + std::uint32_t(i);
        m.kind = kinds[i % 3];
        m.level = std::uint16_t(3 + i % 6);
        // Home is the centre tick circles round, so it has to be set along with the position.
        m.home_x = m.x = r * std::sin(a), m.home_z = m.z = 10 + r * std::cos(a);
        m.health = m.max_health = 60;
        m.wanders = true;
        here.push_back(m);
    }
}

// Marked called_up, so its death or the game master's dismissal removes it outright instead of
// starting the wait to return. Adding it may move the level's vector, which breaks pointers and
// references to monsters held across this call.
void spawn_boss(world_state& w, const std::string& level, const std::string& kind, const std::string& name,
                std::uint16_t boss_level, float x, float z)
{
    monster m;
    m.id = w.next_monster++;
    m.kind = kind;
    m.name = name;
    m.level = boss_level;
    m.boss = m.called_up = true;
    m.home_x = m.x = x, m.home_z = m.z = z;
    m.health = m.max_health = 400;
    w.monsters[level].push_back(m);
    send_level(w, level, monster_spawned(m));
}

// Describes the level to the one who enters, who gets each unit's arrival before its statuses so
// that the client already knows the unit they belong to. The other heroes are not told of v here.
void populate(world_state& w, visitor& v)
{
    const std::string& level = v.in_world->level_name;
    w.say(v.in_world->name + " entered " + level);
    for (visitor* other : w.visitors) {
        if (other != &v && other->in_world && other->in_world->level_name == level && !other->unseen) {
            send(v, hero_joined_body(w, *other));
            if (!other->statuses.empty())
                send(v, statuses_body(message_kind::player_statuses, other->unit, other->statuses));
        }
    }
    for (const figure& f : w.figures) {
        if (f.unit != 0 && f.level_name == level)
            send(v, figure_joined_body(w, f));
    }
    for (const monster& m : w.monsters[level]) {
        // The dead are left out; when their wait is over tick sends the spawn to the whole level,
        // newcomers included.
        if (m.dead_since)
            continue;
        send(v, monster_spawned(m));
        if (!m.statuses.empty())
            send(v, statuses_body(message_kind::monster_statuses, m.id, m.statuses));
    }
    for (const loot& l : w.loot_lying) {
        if (l.level_name == level)
            send(v, loot_dropped(l));
    }
    if (level == field)
        send(v, chat_line(0, world_chat_sender, world_chat_text, false));
}

// Takes health from a hero and, at 0, carries out the death: the event, the cost of respawning and
// perhaps an offer to be raised.
void hurt_hero(world_state& w, visitor& v, float amount, std::uint32_t source)
{
    // Someone already fallen is left alone, so several monsters biting in one area cast report a
    // single death.
    if (v.health <= 0)
        return;
    const std::string& level = v.in_world->level_name;
    // Health stops at 0 while the event below still tells the full amount: 4 health and a bite of
    // 6 leave 0 and show 6.
    v.health = std::max(0.0f, v.health - amount);
    v.resting = false;
    send_level(w, level, world_event(1, source, v.unit, amount, "", v.x, v.y, v.z, 0));
    send_hero_health(w, v);
    if (v.health > 0)
        return;
    send_level(w, level, world_event(2, source, v.unit, 0, "", v.x, v.y, v.z, 0));
    message_writer cost(message_kind::respawn_cost);
    cost.put_u8(1);
    send(v, cost);
    // A figure in the party offers to raise the fallen.
    if (const party* p = party_of(w, v.unit)) {
        // The first figure found among the members makes the offer and the search ends, so there
        // is one offer for each death.
        for (const std::uint32_t unit : p->members) {
            if (const figure* f = figure_of_unit(w, unit)) {
                message_writer raise(message_kind::raise_offer);
                raise.put_string(f->name);
                raise.put_f32(30);
                send(v, raise);
                v.raise_offered = true;
                break;
            }
        }
    }
    w.say(v.in_world->name + " died");
}

// The fields must be read in the order they were sent, and all of them before r.ok() is asked, so
// a message cut short changes nothing. The client's amount, radius and duration are used as given,
// apart from the limits in strike and cast_at_hero.
void cast(world_state& w, visitor& v, message_reader& r)
{
    const std::string spell = r.get_string();
    const std::uint8_t target = r.get_u8();
    const std::uint32_t id = r.get_u32();
    float x = 0, y = 0, z = 0;
    r.get_vec3(x, y, z);
    const float radius = r.get_f32();
    const float amount = r.get_f32();
    const std::uint8_t effect = r.get_u8();
    const std::uint8_t status_kind = r.get_u8();
    const float status_seconds = r.get_f32();
    if (!r.ok() || v.health <= 0)
        return;
    const std::string level = v.in_world->level_name;
    // The caster is left out of the broadcast. When unseen, nobody is told of the cast, though its
    // results, such as a monster's lost health, still go to the level.
    if (!v.unseen)
        send_level(w, level,
                   world_event(0, v.unit, target == 0 || target == 3 ? id : 0, amount, spell, x, y, z, radius), &v);
    if (target == 0) {
        // At a single monster, effects 0 and 2 may leave a status; with other effects the duration
        // becomes 0, which strike takes as none.
        if (monster* m = find_monster(w, level, id))
            strike(w, v, *m, amount, status_kind, effect == 0 || effect == 2 ? status_seconds : 0, spell);
    } else if (target == 1) {
        // Ids are gathered before anything is struck, because strike erases a called-up monster
        // from this same vector when it dies and would break a loop over it. Each is then looked
        // up afresh. The radius is measured on the ground and its edge counts: a monster 3 and 4
        // away is inside a radius of 5.
        std::vector<std::uint32_t> inside;
        for (const monster& m : w.monsters[level]) {
            if (!m.dead_since && std::hypot(m.x - x, m.z - z) <= radius)
                inside.push_back(m.id);
        }
        for (const std::uint32_t one : inside) {
            if (monster* m = find_monster(w, level, one))
                strike(w, v, *m, amount, status_kind, effect == 0 ? status_seconds : 0, spell);
        }
    } else if (target == 2) {
        cast_at_hero(w, v, v, amount, effect, status_kind, status_seconds, spell);
    } else if (target == 3) {
        visitor* other = visitor_of_unit(w, id);
        // A hero can be reached only within the caster's own level, which matters most for effect
        // 4, as that copies a position without changing level.
        if (other && other->in_world->level_name == level)
            cast_at_hero(w, v, *other, amount, effect, status_kind, status_seconds, spell);
    }
}

// Only shows others that a cast has begun, with its length in the amount field. Nothing is kept,
// and the spell takes effect through cast.
void casting(world_state& w, visitor& v, const std::string& spell, float seconds)
{
    if (!v.unseen)
        send_level(w, v.in_world->level_name, world_event(3, v.unit, 0, seconds, spell, v.x, v.y, v.z, 0), &v);
}

// Checks everything before changing anything, so loot that is refused stays where it lies for
// another try.
void take_loot(world_state& w, visitor& v, std::uint32_t id)
{
    const auto it = std::find_if(w.loot_lying.begin(), w.loot_lying.end(),
                                 [&](const loot& l) { return l.id == id && l.level_name == v.in_world->level_name; });
    if (it == w.loot_lying.end())
        return;
    // The killer's, or a party member's.
    const party* p = party_of(w, v.unit);
    // Looks at the party as it is now, not as it was at the kill: joining the owner's party later
    // opens the loot, and leaving it closes it.
    const bool shared = p && std::find(p->members.begin(), p->members.end(), it->owner) != p->members.end();
    if (it->owner != v.unit && !shared)
        return;
    vessarine::bag& b = v.in_world->bag;
    // Coins alone skip this check, so they can be taken with a full bag.
    if (!it->item.empty() && !b.has_room(vessarine::bag_slot{it->item, std::int32_t(it->count), 0, 0})) {
        refuse(v, refusal::not_allowed, "There is no room in your bag.");
        return;
    }
    if (!it->item.empty())
        b.add(it->item, std::int32_t(it->count));
    b.add_coins(std::int64_t(it->coins));
    message_writer taken(message_kind::loot_taken);
    taken.put_u32(it->id);
    taken.put_u32(v.unit);
    taken.put_string(it->item);
    taken.put_u32(it->count);
    taken.put_u8(0);
    taken.put_u64(it->coins);
    send_level(w, v.in_world->level_name, taken.bytes());
    send(v, inventory_body(b));
    w.say(v.in_world->name + " took " + (it->item.empty() ? "coins" : it->item));
    // Comes after the last use of it, which the erase makes invalid.
    w.loot_lying.erase(it);
    w.dirty = true;
}

void drink(world_state& w, visitor& v, const std::string& item)
{
    const vessarine::item_def* def = vessarine::find_item_def(item);
    vessarine::bag& b = v.in_world->bag;
    if (!def || v.health <= 0 || b.count_of(item, 0) <= 0)
        return;
    const vessarine::item_drink& d = def->drink;
    // A drink with no effect is turned down before it is taken from the bag, so nothing is used
    // up.
    if (d.health <= 0 && d.mana <= 0 && !(d.has_status && d.seconds > 0))
        return;
    b.take(item, 1, 0);
    const float top = max_health_of(*v.in_world);
    // The drink's health is a share of the hero's full health, capped at what is missing: 0.25 of
    // 200 would give 50, but a hero at 170 gains 30.
    const float gained = std::min(top - v.health, top * std::max(d.health, 0.0f));
    v.health += gained;
    message_writer result(message_kind::drink_result);
    result.put_string(item);
    result.put_f32(gained);
    // Sent even with a gain of 0, as for a drink that only gives mana or a status.
    send(v, result);
    send(v, inventory_body(b));
    if (gained > 0)
        send_hero_health(w, v);
    if (d.has_status && d.seconds > 0) {
        put_status(v.statuses,
                   {std::uint8_t(d.status), d.magnitude,
                    world_clock::now() + std::chrono::milliseconds(int(d.seconds * 1000)), v.unit, item, def->name,
                    v.in_world->name});
        send_hero_statuses(w, v);
    }
    w.dirty = true;
}

// Removes any status of that id, helpful or harmful, and stays silent when the hero has none.
void cancel_status(world_state& w, visitor& v, const std::string& id)
{
    const auto before = v.statuses.size();
    std::erase_if(v.statuses, [&](const status& s) { return s.id == id; });
    if (v.statuses.size() != before)
        send_hero_statuses(w, v);
}

// One round of everything that happens with time alone. Calls that come too soon return at once,
// so it can be called from a loop as often as wished.
void tick(world_state& w)
{
    const auto now = world_clock::now();
    if (now - w.last_tick < tick_every)
        return;
    w.last_tick = now;
    const float t = std::chrono::duration<float>(now - w.started).count();

    // Wanderers walk slow circles round where they stand, on the ground.
    std::vector<unit_motion> walkers, crawlers;
    for (figure& f : w.figures) {
        if (!f.wanders)
            continue;
        // A different starting angle for each unit, so they do not all move in step.
        const float phase = float(f.unit) * 0.7f;
        // Worked out from the fixed centre and the time since the start, so late ticks cause no
        // drift. One round takes about 21 seconds (6.28 / 0.3).
        const float x = f.x + 3 * std::sin(0.3f * t + phase), z = f.z + 3 * std::cos(0.3f * t + phase);
        walkers.push_back({f.unit, x, ground_at(w, f.level_name, x, z), z,
                           std::fmod(0.3f * t + phase, 6.2831853f) * 57.29578f + 90, 1});
    }
    for (monster& m : w.monsters[field]) {
        if (!m.wanders || m.dead_since)
            continue;
        const float phase = float(m.id % 97) * 0.5f;
        // Unlike a figure's, a monster's position is stored, because area casts and dropped loot
        // go by m.x and m.z.
        m.x = m.home_x + 2 * std::sin(0.4f * t + phase);
        m.z = m.home_z + 2 * std::cos(0.4f * t + phase);
        m.facing = std::fmod(0.4f * t + phase, 6.2831853f) * 57.29578f + 90;
        crawlers.push_back({m.id, m.x, 0, m.z, m.facing, 0});
    }
    if (!walkers.empty())
        send_level(w, field, players_moved_body(walkers));
    if (!crawlers.empty())
        send_level(w, field, monsters_moved_body(crawlers));

    // The field's own monsters come back a while after they fell.
    for (auto& [level, list] : w.monsters) {
        for (monster& m : list) {
            // Called-up monsters never get here, as strike erases them instead of setting
            // dead_since.
            if (m.dead_since && now - *m.dead_since >= monster_return) {
                m.dead_since.reset();
                m.health = m.max_health;
                m.x = m.home_x, m.z = m.home_z;
                send_level(w, level, monster_spawned(m));
            }
            bool changed = false;
            drop_expired(m.statuses, now, changed);
            if (changed && !m.dead_since)
                send_level(w, level, statuses_body(message_kind::monster_statuses, m.id, m.statuses));
        }
    }

    for (visitor* v : w.visitors) {
        if (!v->in_world)
            continue;
        bool changed = false;
        drop_expired(v->statuses, now, changed);
        if (changed)
            send_hero_statuses(w, *v);
        // Resting gives a tenth of the hero's health back each second.
        const float top = max_health_of(*v->in_world);
        // The fallen do not recover by resting. With 200 health a step of 0.1 seconds gives back
        // 2.
        if (v->resting && v->health > 0 && v->health < top) {
            const float seconds = std::chrono::duration<float>(now - v->last_regen).count();
            v->health = std::min(top, v->health + top * 0.1f * seconds);
            send_hero_health(w, *v);
        }
        // Moved on even when the hero is not resting; otherwise the first tick of a rest would pay
        // out for all the time before it.
        v->last_regen = now;
    }

    // Many changes close together cost one save, so a change may wait about two seconds before it
    // is written.
    if (w.dirty && now - w.last_save >= save_every) {
        save_world(w);
        w.last_save = now;
    }
}

} // namespace zorl::test::world
