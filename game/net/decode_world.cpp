// Decoders of what the server says about the player's level: other players joining,
// leaving, moving, changing gear, health, statuses and guild; world events; and the
// monster messages, each queued as a monster event for the game update to apply.
#include "game/net/decoding.h"

#include <algorithm>

namespace vessarine::net {

// Turns each message body into a change of client state: the handler reads its fields in wire
// order, asks the reader once at the end whether all of them were there, and only then touches the
// client. Player messages write into the entry found by id, and a message for an id with no entry
// is dropped, except that health and statuses can also reach the player's own state. World and
// monster messages look nothing up; they append to queues, so events keep their order of arrival.
// The status list reader serves both players and monsters and leaves the check of the reader to
// its caller.
status_effects decoding::read_statuses(message_reader& r)
{
    status_effects list;
    const std::uint8_t count = r.get_u8();
    for (std::uint8_t i = 0; i < count; ++i) {
        const std::uint8_t kind = r.get_u8();
        status_effect effect;
        effect.power = r.get_f32();
        effect.seconds_left = r.get_f32();
        effect.source = int(r.get_u32());
        effect.id = r.get_string();
        effect.label = r.get_string();
        effect.cause = r.get_string(); // the wire's "source name"
        // Tested only after all six fields are read, so skipping an unknown kind still leaves the
        // reader at the start of the next status. Kind 14 is kept and 15 is dropped, and the cast
        // below never sees a value above the last enumerator.
        if (kind > std::uint8_t(status_kind::taunted))
            continue;
        effect.kind = status_kind(kind);
        list.add(effect);
    }
    return list;
}

void decoding::player_joined(client& c, message_reader& r)
{
    player_entry p;
    p.id = r.get_u32();
    p.name = r.get_string();
    p.side = r.get_string();
    r.get_vec3(p.reported_x, p.reported_y, p.reported_z);
    p.reported_facing = r.get_f32();
    p.health = r.get_f32();
    p.max_health = r.get_f32();
    p.class_name = r.get_string();
    p.weapon = r.get_string();
    p.weapon_level = r.get_u8();
    p.offhand = r.get_string();
    p.offhand_level = r.get_u8();
    p.armour = r.get_string();
    p.armour_level = r.get_u8();
    p.skin = r.get_string();
    p.level = r.get_u8();
    // This byte is not kept, but it lies between level and guild on the wire; without the read the
    // guild text would start one byte early.
    r.get_u8();
    p.guild = r.get_string();
    if (!r.ok())
        return;
    // The shown place starts equal to the reported one, so a newcomer does not begin with a gap
    // between the two.
    p.shown_x = p.reported_x;
    p.shown_y = p.reported_y;
    p.shown_z = p.reported_z;
    p.shown_facing = p.reported_facing;
    // A join for a known id replaces the whole entry in place, so there is no second entry for it.
    // Fields the message does not carry, such as statuses, fall back to their defaults.
    if (player_entry* known = c.find_player(p.id)) {
        *known = std::move(p);
        return;
    }
    c.add_player(std::move(p));
}

// A short body would read id 0 and remove the players of id 0; it removes nobody.
void decoding::player_left(client& c, message_reader& r)
{
    const std::uint32_t id = r.get_u32();
    if (!r.ok())
        return;
    // Moves the kept entries forward in their old order and gives the start of the leftover tail;
    // every entry with this id goes, not just the first.
    const auto gone =
        std::remove_if(c.players_.begin(), c.players_.end(), [id](const player_entry& p) { return p.id == id; });
    if (gone == c.players_.end())
        return;
    c.players_.erase(gone, c.players_.end());
    // The erase shifts later entries to new positions, so the index over the players must be
    // marked stale with it. The early return above leaves the index alone because nothing moved.
    c.player_index_fresh_ = false;
}

namespace {

struct motion_fields {
    std::uint32_t id;
    float x, y, z, facing;
    std::uint8_t mode;
};

// Shared by the single and the batch message, so both read one layout. The result means something
// only if the caller then finds the reader ok.
motion_fields read_motion(message_reader& r)
{
    motion_fields m{};
    m.id = r.get_u32();
    r.get_vec3(m.x, m.y, m.z);
    m.facing = r.get_f32();
    m.mode = r.get_u8();
    return m;
}

} // namespace

void decoding::player_moved(client& c, message_reader& r)
{
    const motion_fields m = read_motion(r);
    if (!r.ok())
        return;
    if (player_entry* p = c.find_player(m.id))
        client::store_motion(*p, m.x, m.y, m.z, m.mode, m.facing);
}

// Whole entries: each is applied as it is read; the first short one ends the list.
void decoding::players_moved(client& c, message_reader& r)
{
    const std::uint16_t count = r.get_u16();
    for (std::uint16_t i = 0; i < count; ++i) {
        const motion_fields m = read_motion(r);
        // Checked inside the loop because earlier entries are already applied: a count of 3 with
        // bytes for two and a half entries moves two players. It also stops a large count over a
        // short body at once.
        if (!r.ok())
            return;
        if (player_entry* p = c.find_player(m.id))
            client::store_motion(*p, m.x, m.y, m.z, m.mode, m.facing);
    }
}

void decoding::player_geared(client& c, message_reader& r)
{
    const std::uint32_t id = r.get_u32();
    std::string class_name = r.get_string();
    std::string weapon = r.get_string();
    const std::uint8_t weapon_level = r.get_u8();
    std::string offhand = r.get_string();
    const std::uint8_t offhand_level = r.get_u8();
    std::string armour = r.get_string();
    const std::uint8_t armour_level = r.get_u8();
    std::string skin = r.get_string();
    const std::uint8_t level = r.get_u8();
    if (!r.ok())
        return;
    player_entry* p = c.find_player(id);
    if (!p)
        return;
    p->class_name = std::move(class_name);
    p->weapon = std::move(weapon);
    p->weapon_level = weapon_level;
    p->offhand = std::move(offhand);
    p->offhand_level = offhand_level;
    p->armour = std::move(armour);
    p->armour_level = armour_level;
    p->skin = std::move(skin);
    p->level = level;
    // Raised without comparing old and new values, so a message repeating the same gear raises it
    // too.
    p->look_changed = true;
}

void decoding::player_health(client& c, message_reader& r)
{
    const std::uint32_t id = r.get_u32();
    const float health = r.get_f32();
    const float max_health = r.get_f32();
    if (!r.ok())
        return;
    // The three places below are independent: one id may match the player's own unit, an entry and
    // a party member, and each match gets the same values.
    if (id == c.own_unit_id_) {
        c.health_ = health;
        c.max_health_ = max_health;
    }
    if (player_entry* p = c.find_player(id)) {
        p->health = health;
        p->max_health = max_health;
    }
    for (party_member& member : c.party_) {
        if (member.unit_id != id)
            continue;
        member.health = health;
        member.max_health = max_health;
        break;
    }
}

void decoding::player_statuses(client& c, message_reader& r)
{
    const std::uint32_t id = r.get_u32();
    status_effects list = read_statuses(r);
    if (!r.ok())
        return;
    player_entry* p = c.find_player(id);
    if (id == c.own_unit_id_) {
        // With an entry present the list is needed twice, so it is copied here and moved into the
        // entry below. Without one it can be moved at once, as nothing reads it afterwards. Either
        // way the old list is replaced whole, so a count of 0 clears it.
        if (p)
            c.own_statuses_ = list;
        else
            c.own_statuses_ = std::move(list);
    }
    if (p)
        p->statuses = std::move(list);
}

void decoding::player_guild(client& c, message_reader& r)
{
    const std::uint32_t id = r.get_u32();
    std::string guild = r.get_string();
    if (!r.ok())
        return;
    if (player_entry* p = c.find_player(id))
        p->guild = std::move(guild);
}

void decoding::world_event(client& c, message_reader& r)
{
    world_event_message e;
    e.kind = r.get_u8();
    e.source_id = r.get_u32();
    e.subject_id = r.get_u32();
    e.amount = r.get_f32();
    e.text = r.get_string();
    r.get_vec3(e.x, e.y, e.z);
    e.second_amount = r.get_f32();
    // Kinds 0 to 5 are queued; 6 and above are dropped even when the body is complete.
    if (!r.ok() || e.kind > 5)
        return;
    c.world_events_.push_back(std::move(e));
}

// The look texts of an own-look spawn are kept in wire order as lookup keys; what
// builds the monster decides what they name.
void decoding::monster_spawned(client& c, message_reader& r)
{
    monster_event e;
    e.event = monster_event_kind::spawned;
    e.monster_id = r.get_u32();
    e.kind_name = r.get_string();
    r.get_vec3(e.x, e.y, e.z);
    e.facing = r.get_f32();
    e.health = r.get_f32();
    e.max_health = r.get_f32();
    e.name = r.get_string();
    e.level = r.get_u16();
    e.boss = r.get_u8() != 0;
    e.own_look = r.get_u8() != 0;
    // These fields are on the wire only when the flag is set. Reading them regardless would run
    // past the end of an ordinary spawn and lose it at the check below. The number of texts read
    // is the size of look_texts, so resizing that member changes the expected layout.
    if (e.own_look) {
        e.look_size = r.get_f32();
        for (std::string& text : e.look_texts)
            text = r.get_string();
    }
    if (!r.ok())
        return;
    c.monster_events_.push_back(std::move(e));
}

void decoding::monster_moved(client& c, message_reader& r)
{
    // Only the fields this kind carries are filled and the rest keep their defaults, so a consumer
    // must look at the event kind first.
    monster_event e;
    e.event = monster_event_kind::moved;
    e.monster_id = r.get_u32();
    r.get_vec3(e.x, e.y, e.z);
    e.facing = r.get_f32();
    if (r.ok())
        c.monster_events_.push_back(std::move(e));
}

// Whole entries, each queued as its own "moved" event.
void decoding::monsters_moved(client& c, message_reader& r)
{
    const std::uint16_t count = r.get_u16();
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t id = r.get_u32();
        float x = 0, y = 0, z = 0;
        r.get_vec3(x, y, z);
        const float facing = r.get_f32();
        if (!r.ok())
            return;
        // The event enters the queue before its fields are set, which is why they are read into
        // locals and checked first. The reference is good only until the next emplace_back, so
        // each pass takes a new one.
        monster_event& e = c.monster_events_.emplace_back();
        e.event = monster_event_kind::moved;
        e.monster_id = id;
        e.x = x;
        e.y = y;
        e.z = z;
        e.facing = facing;
    }
}

void decoding::monster_hurt(client& c, message_reader& r)
{
    monster_event e;
    e.event = monster_event_kind::hurt;
    e.monster_id = r.get_u32();
    e.health = r.get_f32();
    e.amount = r.get_f32();
    e.attacker_id = r.get_u32();
    if (r.ok())
        c.monster_events_.push_back(std::move(e));
}

void decoding::monster_died(client& c, message_reader& r)
{
    monster_event e;
    e.event = monster_event_kind::died;
    e.monster_id = r.get_u32();
    e.attacker_id = r.get_u32();
    if (r.ok())
        c.monster_events_.push_back(std::move(e));
}

void decoding::monster_departed(client& c, message_reader& r)
{
    monster_event e;
    e.event = monster_event_kind::departed;
    e.monster_id = r.get_u32();
    if (r.ok())
        c.monster_events_.push_back(std::move(e));
}

void decoding::monster_statuses(client& c, message_reader& r)
{
    monster_event e;
    e.event = monster_event_kind::statuses;
    e.monster_id = r.get_u32();
    e.statuses = read_statuses(r);
    // This check also covers the reads inside the status list. A list with no statuses is still
    // queued.
    if (r.ok())
        c.monster_events_.push_back(std::move(e));
}

} // namespace vessarine::net
