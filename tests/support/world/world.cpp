// The world's state, its lookups, how bodies reach the connections, and the bodies
// that several concept files send.
#include "tests/support/world/world.h"

#include "game/data/starting_gear.h"
#include "game/items/traders.h"
#include "game/world/stats.h"

#include <algorithm>

namespace zorl::test::world {

world_state::world_state(world_options o) : options(std::move(o))
{
    load_grounds(*this);
    place_figures_and_monsters(*this);
    starting_guilds(*this);
    starting_candidates(*this);
    starting_offers(*this);
    load_world(*this);
    // The traders' stock is built from the item table on first use: here, on the
    // thread that makes the world, not on a connection's.
    vessarine::traders();
    // Left unset, both would stand at the clock's zero point, and time measured from them would
    // come out far too long.
    last_tick = last_save = world_clock::now();
}

// The file is written just when something was marked as changed. Code that alters anything worth
// keeping must set dirty, as gain_experience does, or the change may be lost here.
world_state::~world_state()
{
    if (dirty)
        save_world(*this);
}

void world_state::say(const std::string& line) const
{
    if (!options.report)
        return;
    // Names and chat come from the clients: no control character reaches the console.
    std::string clean = line;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative there and be replaced as if they were control characters.
    for (char& c : clean) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    options.report(clean);
}

void send(visitor& to, bytes body) { to.outbox.push_back(std::move(body)); }

// The writer stays usable, so one message can be built once and sent to several, as send_roster
// does.
void send(visitor& to, const message_writer& w) { to.outbox.push_back(w.bytes()); }

// Levels are compared by the hero's current level_name, so a hero between levels gets the bodies
// of whichever one is set at that moment. Connections without a hero are passed over.
void send_level(world_state& w, const std::string& level, const bytes& body, const visitor* except)
{
    for (visitor* v : w.visitors) {
        if (v != except && v->in_world && v->in_world->level_name == level)
            v->outbox.push_back(body);
    }
}

// Connections that are still signing in or choosing a hero are in the list too, but get nothing
// from this.
void send_all(world_state& w, const bytes& body)
{
    for (visitor* v : w.visitors) {
        if (v->in_world)
            v->outbox.push_back(body);
    }
}

bytes chat_line(std::uint8_t channel, const std::string& sender, const std::string& text, bool game_master)
{
    message_writer m(message_kind::chat);
    m.put_u8(channel);
    m.put_string(sender);
    m.put_string(text);
    m.put_u8(game_master ? 1 : 0);
    return m.bytes();
}

// The empty sender marks the line as the world's own, and channel 4 is the News channel.
void notice(visitor& to, const std::string& text) { send(to, chat_line(4, "", text, false)); }

void refuse(visitor& to, std::uint8_t reason, const std::string& text)
{
    message_writer m(message_kind::refused);
    m.put_u8(reason);
    m.put_string(text);
    send(to, m);
}

// The level is not stored but worked out from the experience each time, so the two cannot
// disagree.
std::int32_t level_of(const hero& h) { return vessarine::level_from_experience(h.experience); }

// Since spent points count, code that changes them and needs the old maximum must read it first,
// as spend_point does.
float max_health_of(const hero& h) { return vessarine::max_health_at_level_with(h.class_name, level_of(h), h.spent); }

// A connection without a hero is skipped, so callers may use in_world of the result without
// testing it, and unit 0 does not match a connection that has yet to enter.
visitor* visitor_of_unit(world_state& w, std::uint32_t unit)
{
    for (visitor* v : w.visitors) {
        if (v->in_world && v->unit == unit)
            return v;
    }
    return nullptr;
}

visitor* visitor_of_name(world_state& w, const std::string& hero_name)
{
    for (visitor* v : w.visitors) {
        if (v->in_world && v->in_world->name == hero_name)
            return v;
    }
    return nullptr;
}

// Absent guild members all have unit 0, so 0 has to find nobody and not the first of them.
figure* figure_of_unit(world_state& w, std::uint32_t unit)
{
    for (figure& f : w.figures) {
        if (f.unit != 0 && f.unit == unit)
            return &f;
    }
    return nullptr;
}

figure* figure_of_name(world_state& w, const std::string& name)
{
    for (figure& f : w.figures) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// This covers every hero kept, playing or not; visitor_of_name finds those in the world. The
// pointer stays good while other heroes are added, as map entries do not move.
hero* hero_of_name(world_state& w, const std::string& name)
{
    for (auto& [id, h] : w.heroes) {
        if (h.name == name)
            return &h;
    }
    return nullptr;
}

// Heroes are tried first, so a hero with a figure's name hides the figure. A hero is online while
// a connection plays it, a figure when it stands in some level.
std::optional<someone> someone_named(world_state& w, const std::string& name)
{
    if (const hero* h = hero_of_name(w, name))
        return someone{h->name, h->side, h->class_name, level_of(*h), h->honour, visitor_of_name(w, name) != nullptr};
    if (const figure* f = figure_of_name(w, name))
        return someone{f->name, f->side, f->class_name, f->level, f->honour, !f->level_name.empty()};
    return std::nullopt;
}

someone someone_or_name(world_state& w, const std::string& name)
{
    if (std::optional<someone> found = someone_named(w, name))
        return *found;
    someone nobody;
    nobody.name = name;
    return nobody;
}

bytes inventory_body(const vessarine::bag& b)
{
    message_writer m(message_kind::inventory);
    m.put_inventory(b);
    return m.bytes();
}

bytes health_body(std::uint32_t unit, float health, float max_health)
{
    message_writer m(message_kind::player_health);
    m.put_u32(unit);
    m.put_f32(health);
    m.put_f32(max_health);
    return m.bytes();
}

bytes statuses_body(message_kind kind, std::uint32_t id, const std::vector<status>& list)
{
    message_writer m(kind);
    m.put_u32(id);
    // Read once, so that all the times left in one message are measured from the same moment.
    const auto now = world_clock::now();
    // The count is a byte, and the loop stops at the same limit: a list of 300 sends the count 255
    // and 255 entries, so the two agree.
    m.put_u8(std::uint8_t(std::min<std::size_t>(list.size(), 255)));
    for (std::size_t i = 0; i < list.size() && i < 255; ++i) {
        const status& s = list[i];
        m.put_u8(s.kind);
        m.put_f32(s.power);
        // The seconds left are sent, since a steady clock's time means nothing on another machine.
        // A status past its end but still listed sends 0.
        m.put_f32(std::max(0.0f, std::chrono::duration<float>(s.until - now).count()));
        m.put_u32(s.source);
        m.put_string(s.id);
        m.put_string(s.label);
        m.put_string(s.source_name);
    }
    return m.bytes();
}

namespace {

// A level of 0 goes with an empty slot, and also with the starting gear look_of falls back on.
struct worn_look {
    std::string weapon, offhand, armour;
    std::uint8_t weapon_level = 0, offhand_level = 0, armour_level = 0;
};

// What the hero wears, or, when its bag wears nothing (no item table to dress it
// from), the class's starting gear as the hero list shows it.
worn_look look_of(const hero& h)
{
    using vessarine::worn_slot;
    worn_look look;
    const auto& weapon = h.bag.worn(worn_slot::weapon);
    const auto& offhand = h.bag.worn(worn_slot::offhand);
    const auto& armour = h.bag.worn(worn_slot::armor);
    // One filled slot is enough to show the bag as it is: a hero wearing just armour appears with
    // empty hands, not with the class's default weapon.
    if (weapon.filled() || offhand.filled() || armour.filled()) {
        look.weapon = weapon.filled() ? weapon.id : "";
        look.weapon_level = weapon.filled() ? weapon.level : 0;
        look.offhand = offhand.filled() ? offhand.id : "";
        look.offhand_level = offhand.filled() ? offhand.level : 0;
        look.armour = armour.filled() ? armour.id : "";
        look.armour_level = armour.filled() ? armour.level : 0;
        return look;
    }
    look.weapon = vessarine::default_weapon(h.class_name);
    look.offhand = h.class_name == "warrior" ? "shield_round" : h.class_name == "rogue" ? "dagger_iron" : "";
    if (h.class_name == "priest") // the tome is held in the off hand
        look.offhand = look.weapon, look.weapon.clear();
    for (const vessarine::starting_gear_item& line : vessarine::starting_gear(h.class_name)) {
        // Armour is told by how the item's name begins, since rfind from position 0 matches only
        // at the start. If several lines match, the last one counts.
        if (line.item.rfind("silks", 0) == 0 || line.item.rfind("vestments", 0) == 0 ||
            line.item.rfind("plate", 0) == 0 || line.item.rfind("leather", 0) == 0)
            look.armour = line.item;
    }
    return look;
}

} // namespace

// The joined and geared messages share this, so their gear fields keep one order. A change here
// changes every message that calls it, and the client has to read the fields in the same order.
void put_hero_gear(message_writer& m, const hero& h, bool with_armour_level)
{
    const worn_look look = look_of(h);
    m.put_string(look.weapon);
    m.put_u8(look.weapon_level);
    m.put_string(look.offhand);
    m.put_u8(look.offhand_level);
    m.put_string(look.armour);
    if (with_armour_level)
        m.put_u8(look.armour_level);
}

// The visitor must have a hero in the world. figure_joined_body writes the same kind of message by
// hand, so a field added or moved here must be added or moved there as well.
bytes hero_joined_body(world_state& w, const visitor& v)
{
    const hero& h = *v.in_world;
    message_writer m(message_kind::player_joined);
    m.put_u32(v.unit);
    m.put_string(h.name);
    m.put_string(h.side);
    m.put_vec3(v.x, v.y, v.z);
    m.put_f32(v.facing);
    m.put_f32(v.health);
    m.put_f32(max_health_of(h));
    m.put_string(h.class_name);
    put_hero_gear(m, h, true);
    m.put_string(h.skin);
    m.put_u8(std::uint8_t(level_of(h)));
    m.put_u8(0);
    const guild* g = guild_of(w, h.name);
    m.put_string(g ? g->name : "");
    return m.bytes();
}

bytes figure_joined_body(world_state& w, const figure& f)
{
    message_writer m(message_kind::player_joined);
    m.put_u32(f.unit);
    m.put_string(f.name);
    m.put_string(f.side);
    // A figure stores no height, so it is taken from the ground under it.
    m.put_vec3(f.x, ground_at(w, f.level_name, f.x, f.z), f.z);
    m.put_f32(f.facing);
    const float health = vessarine::max_health_at_level(f.class_name, f.level);
    m.put_f32(health);
    m.put_f32(health);
    m.put_string(f.class_name);
    m.put_string(f.weapon);
    // A figure's gear has no levels of its own: what it carries goes out as level 1, and an empty
    // off hand as 0. These lines follow the layout of put_hero_gear with the armour level
    // included.
    m.put_u8(1);
    m.put_string(f.offhand);
    m.put_u8(f.offhand.empty() ? 0 : 1);
    m.put_string(f.armour);
    m.put_u8(1);
    m.put_string("");
    m.put_u8(f.level);
    m.put_u8(0);
    const guild* g = guild_of(w, f.name);
    m.put_string(g ? g->name : "");
    return m.bytes();
}

// Sent when the look or level of a hero already in view changes; it holds neither place nor
// health. The visitor must have a hero in the world.
bytes geared_body(const visitor& v)
{
    const hero& h = *v.in_world;
    message_writer m(message_kind::player_geared);
    m.put_u32(v.unit);
    m.put_string(h.class_name);
    put_hero_gear(m, h, true);
    m.put_string(h.skin);
    m.put_u8(std::uint8_t(level_of(h)));
    return m.bytes();
}

// Every name but the town's gets the field's place, so an unknown level is not reported here.
void level_start(const std::string& level, float& x, float& z, float& facing)
{
    // The town beside its merchant, the field at its gate.
    if (level == town)
        x = 6, z = 9, facing = 180;
    else
        x = 0, z = -60, facing = 0;
}

bool is_known_level(const std::string& name) { return name == town || name == field; }

namespace {

// Who may go where, as the starter data's level files say: the town takes both
// sides and the field everybody, from the first level on.
struct level_rule {
    const char* name;
    std::set<std::string> sides; // empty: every side
    std::int32_t min_level = 1;
};

const std::vector<level_rule>& level_rules()
{
    // Built on the first call and kept for the rest of the run, so the reference stays good.
    static const std::vector<level_rule> rules{{town, {"humans", "smorcs"}, 1}, {field, {}, 1}};
    return rules;
}

} // namespace

bool level_closed_for(const world_state& w, const hero& h, const std::string& level)
{
    // A level the game master shut is closed to everybody, whatever its rule says, so this comes
    // before the rules.
    if (!is_known_level(level) || w.closed_levels.contains(level))
        return true;
    for (const level_rule& rule : level_rules()) {
        if (rule.name == level)
            return (!rule.sides.empty() && !rule.sides.contains(h.side)) || level_of(h) < rule.min_level;
    }
    // The known levels and the rules are separate lists; a known level without a rule is open to
    // all.
    return false;
}

bytes level_access_body(const world_state& w, const hero& h)
{
    // The levels closed to this hero now; the client's portals say so and keep it out.
    std::vector<std::string> closed;
    // Only levels with a rule are looked at, so a level added to is_known_level needs a rule too
    // before its closing can reach the client.
    for (const level_rule& rule : level_rules()) {
        if (level_closed_for(w, h, rule.name))
            closed.emplace_back(rule.name);
    }
    message_writer m(message_kind::level_access);
    m.put_u16(std::uint16_t(closed.size()));
    for (const std::string& name : closed)
        m.put_string(name);
    return m.bytes();
}

void send_level_access_to_all(world_state& w)
{
    for (visitor* v : w.visitors) {
        // Each hero gets a body of its own, since side and level decide what is closed; one shared
        // body through send_all would be wrong for some.
        if (v->in_world)
            send(*v, level_access_body(w, *v->in_world));
    }
}

std::string level_display_name(const std::string& name)
{
    // As the two levels' files name them for the player.
    if (name == town)
        return "Dorazid";
    if (name == field)
        return "The Wildmark";
    return name;
}

std::uint64_t unix_seconds()
{
    // This uses the calendar clock, not world_clock, whose zero point is arbitrary and may differ
    // after a restart, so times that are kept still make sense later.
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

} // namespace zorl::test::world
