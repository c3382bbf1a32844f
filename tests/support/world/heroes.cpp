// Signing in, the hero list, new heroes, entering and leaving the world, travel,
// moving, resting and getting up after death, the reported bag, skins and boosts.
#include "tests/support/world/world.h"

#include "game/data/starting_gear.h"
#include "game/items/item_defs.h"
#include "game/net/token_file.h"
#include "game/world/stats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace zorl::test::world {

namespace {

// The accounts file's list under the key for the account: the site keeps what the
// store sold there ("skins": {account: [ids]}, "boosts": {account: [{name, level}]}).
nlohmann::json accounts_list(const world_state& w, const char* key, const std::string& account)
{
    // The file is read afresh on each call, so something newly sold shows up without a restart. A
    // missing file, broken JSON or an unexpected shape all give an empty list.
    std::ifstream in(w.options.accounts_file);
    if (!in)
        return nlohmann::json::array();
    const nlohmann::json kept = nlohmann::json::parse(in, nullptr, false);
    // The order matters: indexing a const JSON object by a key it lacks is undefined, so each
    // contains() comes before the lookup that needs it.
    if (!kept.is_object() || !kept.contains(key) || !kept[key].is_object() || !kept[key].contains(account) ||
        !kept[key][account].is_array())
        return nlohmann::json::array();
    return kept[key][account];
}

// The level is the one the boost lifts a hero to, not a number of levels to add.
struct boost_offer {
    std::string name;
    std::uint8_t level = 0;
};

// What the accounts file lists, less what the account has used. Use is remembered by name, so
// taking one boost hides every entry of that name.
std::vector<boost_offer> boosts_left(const world_state& w, const std::string& account)
{
    std::vector<boost_offer> out;
    const auto it = w.accounts.find(account);
    for (const nlohmann::json& b : accounts_list(w, "boosts", account)) {
        // A missing field comes back as null and fails the type test, so a malformed entry is
        // skipped rather than throwing. Negative levels fail as well, not being unsigned.
        if (!b.is_object() || !b.value("name", nlohmann::json()).is_string() ||
            !b.value("level", nlohmann::json()).is_number_unsigned())
            continue;
        // Capped at 40 before it is narrowed to a byte; 300 cast directly would become 44.
        boost_offer one{b["name"].get<std::string>(), std::uint8_t(std::min(b["level"].get<unsigned>(), 40u))};
        if (it == w.accounts.end() || !it->second.boosts_used.contains(one.name))
            out.push_back(std::move(one));
    }
    return out;
}

bytes boosts_body(const world_state& w, const std::string& account)
{
    const std::vector<boost_offer> left = boosts_left(w, account);
    message_writer m(message_kind::boosts_owned);
    // The count is a single byte, so it and the loop stop together at 255. A list of 256 would
    // otherwise announce 0 entries and still write them.
    m.put_u8(std::uint8_t(std::min<std::size_t>(left.size(), 255)));
    for (std::size_t i = 0; i < left.size() && i < 255; ++i) {
        m.put_string(left[i].name);
        m.put_u8(left[i].level);
    }
    return m.bytes();
}

bytes skins_body(const world_state& w, const std::string& account)
{
    const std::vector<std::string> skins = skins_of(w, account);
    message_writer m(message_kind::skins_owned);
    m.put_u8(std::uint8_t(std::min<std::size_t>(skins.size(), 255)));
    for (std::size_t i = 0; i < skins.size() && i < 255; ++i)
        m.put_string(skins[i]);
    return m.bytes();
}

bytes skin_worn_body(const std::string& skin)
{
    message_writer m(message_kind::skin_worn);
    m.put_string(skin);
    return m.bytes();
}

// Stricter than a guild's name: 3 to 12 letters or digits, with no spaces or dashes.
bool is_hero_name(const std::string& name)
{
    return name.size() >= 3 && name.size() <= 12 &&
        std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool same_name(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool is_calling(const std::string& c) { return c == "warrior" || c == "rogue" || c == "priest" || c == "magician"; }

// Everyone else in the level sees the hero come or go.
void show_to_level(world_state& w, visitor& v, bool coming)
{
    // An unseen visitor was never shown to the level, so its coming and going are kept quiet too.
    // The message goes to the hero's current level_name, so for a departure this must be called
    // before that changes or in_world is cleared.
    if (v.unseen)
        return;
    if (coming) {
        send_level(w, v.in_world->level_name, hero_joined_body(w, v), &v);
        return;
    }
    message_writer m(message_kind::player_left);
    m.put_u32(v.unit);
    send_level(w, v.in_world->level_name, m.bytes(), &v);
}

// Does nothing for a visitor without a hero in the world, so sign_in, enter_world and disconnect
// call it without asking first.
void leave_quietly(world_state& w, visitor& v)
{
    if (!v.in_world)
        return;
    // The party and the level are told while in_world is still set, since show_to_level reads the
    // hero's level through it.
    party_leave(w, v);
    show_to_level(w, v, false);
    const std::string name = v.in_world->name;
    w.say(name + " left the world");
    // Only the link is cut; the hero itself stays in w.heroes and can enter again.
    v.in_world = nullptr;
    v.statuses.clear();
    v.party_invite_from = 0;
    v.guild_invite.clear();
    // Sent after the link is cut, so that the guild's roll is made up without this visitor in the
    // world.
    if (const guild* g = guild_of(w, name))
        send_guild(w, *g);
}

} // namespace

std::vector<std::string> skins_of(const world_state& w, const std::string& account)
{
    std::vector<std::string> out;
    for (const nlohmann::json& s : accounts_list(w, "skins", account)) {
        if (s.is_string())
            out.push_back(s.get<std::string>());
    }
    return out;
}

void sign_in(world_state& w, visitor& v, const std::string& token)
{
    const std::optional<std::string> account = account_of_token(w.options.accounts_file, token);
    const std::int64_t expiry = vessarine::net::token_expiry(token);
    // An expiry of 0 is taken as no expiry at all; otherwise the token is already refused in the
    // very second it names.
    if (!account || (expiry != 0 && expiry <= std::int64_t(unix_seconds()))) {
        refuse(v, refusal::wrong_sign_in, "Your sign-in has run out. Please sign in again.");
        return;
    }
    // Indexing creates the account's record if this is its first sign-in.
    if (w.accounts[*account].banned) {
        refuse(v, refusal::banned, "That account is banned.");
        return;
    }
    // A second copy signing in sends the first away.
    for (visitor* other : w.visitors) {
        if (other != &v && other->account == *account) {
            // The other copy is refused first, then taken out of the world. Clearing its account
            // makes the calls that need one, such as enter_world or create_hero, ignore it from
            // then on.
            refuse(*other, refusal::another_copy, "You signed in from another copy of the game.");
            leave_quietly(w, *other);
            other->account.clear();
            other->kicked = true;
        }
    }
    v.account = *account;
    // With no game master set in the options, nobody becomes one.
    v.game_master = !w.options.game_master.empty() && v.account == w.options.game_master;
    w.say("signed in " + v.account + (v.game_master ? " (game master)" : ""));
    message_writer m(message_kind::logged_in);
    // The number only has to hold within one run: std::hash promises no equal value from one run
    // to the next.
    m.put_u64(std::hash<std::string>{}(v.account));
    m.put_string(v.account);
    m.put_u8(v.game_master ? 1 : 0);
    send(v, m);
    send(v, hero_list_body(w, v.account));
    send(v, skins_body(w, v.account));
    send(v, boosts_body(w, v.account));
}

// Every id in an account's list must have its hero in w.heroes, as at() throws otherwise.
// create_hero keeps the two in step.
bytes hero_list_body(world_state& w, const std::string& account)
{
    const std::vector<std::uint64_t>& ids = w.accounts[account].heroes;
    message_writer m(message_kind::character_list);
    m.put_u16(std::uint16_t(ids.size()));
    for (const std::uint64_t id : ids) {
        const hero& h = w.heroes.at(id);
        m.put_u64(h.id);
        m.put_string(h.name);
        m.put_string(h.side);
        m.put_string(h.level_name);
        m.put_u16(std::uint16_t(level_of(h)));
        m.put_u64(std::uint64_t(h.bag.coins()));
        m.put_string(h.class_name);
        put_hero_gear(m, h, false);
    }
    return m.bytes();
}

void starting_bag(hero& h)
{
    using vessarine::worn_slot;
    h.bag.set_wearer(h.class_name, vessarine::base_attributes(h.class_name, 1));
    h.bag.set_coins(world_starting_coins);
    // Without the item table the gear would be plain things in the bag: the hero then
    // carries nothing, and the hero list shows the class's starting gear all the same.
    if (!vessarine::find_item_def(vessarine::default_weapon(h.class_name)))
        return;
    // Everything goes into the bag in a first pass and is put on from there in a second, so
    // whatever cannot be worn simply stays behind.
    const std::vector<vessarine::starting_gear_item> lines = vessarine::starting_gear(h.class_name);
    for (const auto& line : lines)
        h.bag.add(line.item, line.count);
    for (const auto& line : lines) {
        const vessarine::item_def* item = vessarine::find_item_def(line.item);
        const worn_slot slot = item ? vessarine::worn_slot_of_kind(item->kind) : worn_slot::none;
        // A bow after two daggers stays in the bag.
        if (slot == worn_slot::none ||
            (slot == worn_slot::weapon && h.bag.is_worn(worn_slot::weapon) && h.bag.is_worn(worn_slot::offhand)))
            continue;
        h.bag.wear(line.item, 0);
    }
}

void create_hero(world_state& w, visitor& v, message_reader& r)
{
    // The three are read in the order they are written here, which must be the order they have in
    // the message.
    std::string name = r.get_string(), side = r.get_string(), class_name = r.get_string();
    if (!r.ok() || v.account.empty())
        return;
    if (!is_hero_name(name)) {
        refuse(v, refusal::bad_name, "A name is 3 to 12 letters or numbers, nothing else.");
        return;
    }
    account& a = w.accounts[v.account];
    if (a.heroes.size() >= 20) {
        refuse(v, refusal::too_many_heroes, "An account can have at most 20 heroes.");
        return;
    }
    // Names are checked against figures as well as heroes, and without regard to case, because
    // guilds, letters and invitations find people by name alone. With "Aldric" about, "ALDRIC" is
    // refused.
    bool taken =
        std::any_of(w.figures.begin(), w.figures.end(), [&](const figure& f) { return same_name(f.name, name); });
    for (const auto& [id, h] : w.heroes)
        taken = taken || same_name(h.name, name);
    if (taken) {
        refuse(v, refusal::name_taken, "That name is taken.");
        return;
    }
    if (!is_calling(class_name) || (side != "humans" && side != "smorcs")) {
        refuse(v, refusal::nonsense, "There is no such calling or side.");
        return;
    }
    hero h;
    // The number is drawn only after all checks have passed, so refused attempts use none up.
    h.id = w.next_hero++;
    h.account = v.account;
    h.name = std::move(name);
    h.side = std::move(side);
    h.class_name = std::move(class_name);
    h.bar = starting_bar(h.class_name);
    // Needs class_name set already, since both the attributes and the gear follow from it.
    starting_bag(h);
    w.say("created " + h.name + " (" + h.class_name + ")");
    a.heroes.push_back(h.id);
    // The local h is emptied by the move, so what follows works on the stored hero.
    const hero& made = w.heroes.emplace(h.id, std::move(h)).first->second;
    starter_letter(w, made);
    w.dirty = true;
    send(v, hero_list_body(w, v.account));
}

void enter_world(world_state& w, visitor& v, std::uint64_t hero_id)
{
    if (v.account.empty())
        return;
    const std::vector<std::uint64_t>& mine = w.accounts[v.account].heroes;
    // A hero can only be entered from the account that owns it. This is checked before
    // leave_quietly, so a wrong id does not cost the visitor the hero being played.
    if (std::find(mine.begin(), mine.end(), hero_id) == mine.end()) {
        refuse(v, refusal::no_such_thing, "There is no such hero.");
        return;
    }
    leave_quietly(w, v);
    hero& h = w.heroes.at(hero_id);
    // A hero who was last in a level now closed to it wakes in town instead, and the change is
    // kept on the hero.
    if (level_closed_for(w, h, h.level_name))
        h.level_name = town;
    v.in_world = &h;
    // Each entry gets a new unit number, even for the same hero, so a returning hero is a new unit
    // to everyone else.
    v.unit = w.next_unit++;
    // Fills in x, z and facing, which the height lookup on the next line depends on.
    level_start(h.level_name, v.x, v.z, v.facing);
    v.y = ground_at(w, h.level_name, v.x, v.z); // as the others see the hero until it moves
    v.motion = 0;
    v.health = max_health_of(h);
    v.resting = v.unseen = v.raise_offered = false;
    v.statuses.clear();
    v.last_regen = world_clock::now();

    message_writer m(message_kind::entered_world);
    m.put_u32(v.unit);
    m.put_u64(h.id);
    m.put_string(h.name);
    m.put_string(h.side);
    m.put_string(h.class_name);
    m.put_string(h.level_name);
    // The height goes out as 0, since the client stands the hero on its own terrain.
    m.put_vec3(v.x, 0, v.z);
    m.put_u8(0);
    m.put_u8(h.level_name == town ? 1 : 0); // the town's market
    send(v, m);
    send(v, inventory_body(h.bag));
    send(v, health_body(v.unit, v.health, max_health_of(h)));
    send(v, standing_body(h, 0));
    send(v, level_access_body(w, h));
    send(v, skin_worn_body(h.skin));
    send(v, letters_body(w, h.name));
    send(v, guild_info_body(w, h.name));
    if (v.game_master)
        send(v, gm_bosses_body());
    send(v, warchiefs_body(w)); // the last of the hero's own
    // The hero's own state goes first, then the others in the level are shown to it, and last it
    // is shown to them.
    populate(w, v);
    show_to_level(w, v, true);
    // Sent once in_world is set, so the other members get the new roll; the hero gets it a second
    // time here.
    if (const guild* g = guild_of(w, h.name))
        send_guild(w, *g);
}

void leave_world(world_state& w, visitor& v)
{
    // The hero list follows even if no hero was in the world, so the client can always go back to
    // choosing one.
    leave_quietly(w, v);
    if (!v.account.empty())
        send(v, hero_list_body(w, v.account));
}

void disconnect(world_state& w, visitor& v) { leave_quietly(w, v); }

// The caller must make sure a hero is in the world. No position is set here; the client's next
// move brings it.
void travel(world_state& w, visitor& v, const std::string& level)
{
    hero& h = *v.in_world;
    if (level_closed_for(w, h, level)) {
        // Back where it came from: the client has gone through the portal already.
        message_writer m(message_kind::travelled);
        m.put_string(h.level_name);
        m.put_u8(0);
        m.put_u8(h.level_name == town ? 1 : 0);
        // The last byte tells the client to change level by itself: 1 here, as it must be brought
        // back, and 0 below, where it is already through.
        m.put_u8(1);
        send(v, m);
        refuse(v, refusal::not_allowed, "The way to " + level_display_name(level) + " is shut.");
        return;
    }
    // Must come before level_name changes, or the farewell would go to the new level and the old
    // one would keep showing the hero.
    show_to_level(w, v, false);
    // The client keeps the players it was shown until they leave: those of the
    // level behind leave its sight.
    auto out_of_sight = [&](std::uint32_t unit) {
        message_writer gone(message_kind::player_left);
        gone.put_u32(unit);
        send(v, gone);
    };
    for (const visitor* other : w.visitors) {
        // Unseen visitors were never shown to this client, so there is nothing to take away.
        if (other != &v && other->in_world && other->in_world->level_name == h.level_name && !other->unseen)
            out_of_sight(other->unit);
    }
    for (const figure& f : w.figures) {
        if (f.unit != 0 && f.level_name == h.level_name)
            out_of_sight(f.unit);
    }
    h.level_name = level;
    w.dirty = true;
    message_writer m(message_kind::travelled);
    m.put_string(level);
    m.put_u8(0);
    m.put_u8(level == town ? 1 : 0);
    m.put_u8(0); // the client went through the portal itself
    send(v, m);
    populate(w, v);
    show_to_level(w, v, true);
    if (party* p = party_of(w, v.unit))
        send_roster(w, *p);
}

void move_hero(world_state& w, visitor& v, message_reader& r)
{
    float x = 0, y = 0, z = 0;
    r.get_vec3(x, y, z);
    const float facing = r.get_f32();
    const std::uint8_t motion = r.get_u8();
    // The whole message is read before anything is stored, so one cut short leaves the old
    // position standing.
    if (!r.ok())
        return;
    v.x = x, v.y = y, v.z = z, v.facing = facing, v.motion = motion;
    // An unseen hero's position is still kept up to date, only not passed on.
    if (v.unseen)
        return;
    message_writer m(message_kind::player_moved);
    m.put_u32(v.unit);
    m.put_vec3(x, y, z);
    m.put_f32(facing);
    m.put_u8(motion);
    send_level(w, v.in_world->level_name, m.bytes(), &v);
}

void rest(world_state&, visitor& v, bool resting)
{
    v.resting = resting;
    // The clock starts again at both sitting down and getting up, so time spent before the change
    // is not counted under the new state.
    v.last_regen = world_clock::now();
}

void respawn(world_state& w, visitor& v)
{
    if (v.health > 0)
        return;
    hero& h = *v.in_world;
    // The loss depends on whether a raise was offered, so raise_offered may only be cleared after
    // this and the placing below.
    h.experience = vessarine::experience_after_death(h.experience, v.raise_offered);
    if (keep_own_attributes(h))
        send(v, inventory_body(h.bag));
    // A raised hero gets up where it fell; any other goes back to the level's start.
    if (!v.raise_offered) {
        level_start(h.level_name, v.x, v.z, v.facing);
        v.y = ground_at(w, h.level_name, v.x, v.z);
    }
    v.raise_offered = false;
    // Worked out after the experience has changed, so health matches the level the hero now has.
    v.health = max_health_of(h);
    w.dirty = true;
    message_writer place(message_kind::place_player);
    place.put_vec3(v.x, 0, v.z);
    place.put_f32(v.facing);
    send(v, place);
    send(v, standing_body(h, 0));
    send_level(w, h.level_name, health_body(v.unit, v.health, max_health_of(h)));
}

void report_inventory(world_state& w, visitor& v, message_reader& r)
{
    // Read into a bag of its own, so a message that fails to parse leaves the hero's bag
    // untouched.
    vessarine::bag reported;
    if (!r.get_inventory(reported))
        return;
    hero& h = *v.in_world;
    // The bag's layout and what is worn are the client's to arrange (the altar
    // combines there too); the coins stay the world's.
    const bytes before = geared_body(v);
    // The world's coins overwrite the reported ones before the bag is taken over: a hero with 500
    // whose client reports 900 still has 500.
    reported.set_coins(h.bag.coins());
    reported.set_wearer(h.class_name, h.bag.wearer_attributes());
    h.bag = reported;
    w.dirty = true;
    // Others are told only if the gear they can see has changed, so shifting things about in the
    // bag sends nothing.
    if (const bytes after = geared_body(v); after != before && !v.unseen)
        send_level(w, h.level_name, after, &v);
}

void wear_skin(world_state& w, visitor& v, const std::string& skin)
{
    if (v.account.empty())
        return;
    const std::vector<std::string> owned = skins_of(w, v.account);
    // An empty skin takes the look off and needs no owning. A refusal is only spoken to someone in
    // the world; before that the request is dropped.
    if (!skin.empty() && std::find(owned.begin(), owned.end(), skin) == owned.end()) {
        if (v.in_world)
            refuse(v, refusal::not_allowed, "You do not own that look.");
        return;
    }
    // Before entering the world the look goes on the account's first hero.
    hero* h = v.in_world;
    // The first hero is the oldest, as create_hero adds new ones at the end of the list.
    if (!h && !w.accounts[v.account].heroes.empty())
        h = &w.heroes.at(w.accounts[v.account].heroes.front());
    if (!h)
        return;
    h->skin = skin;
    w.dirty = true;
    send(v, skin_worn_body(skin));
    if (v.in_world && !v.unseen)
        send_level(w, h->level_name, geared_body(v), &v);
}

void redeem_boost(world_state& w, visitor& v, const std::string& boost, std::uint64_t hero_id)
{
    if (v.account.empty())
        return;
    account& a = w.accounts[v.account];
    const std::vector<boost_offer> left = boosts_left(w, v.account);
    const auto offer = std::find_if(left.begin(), left.end(), [&](const boost_offer& b) { return b.name == boost; });
    const auto mine = std::find(a.heroes.begin(), a.heroes.end(), hero_id);
    // Ownership is tested before the hero is looked up, so an id from elsewhere never reaches
    // at(). The hero must be below the boost's level: a boost to 20 is refused at level 20.
    if (offer == left.end() || mine == a.heroes.end() || level_of(w.heroes.at(hero_id)) >= offer->level) {
        refuse(v, refusal::not_allowed, "That boost cannot go to that hero.");
        return;
    }
    hero& h = w.heroes.at(hero_id);
    // Experience is set to what the level needs, not added to, so progress made within the old
    // level does not carry over.
    h.experience = vessarine::experience_to_reach(offer->level);
    keep_own_attributes(h);
    // Marked on the account, so the boost is spent for all its heroes, and the list sent below no
    // longer has it.
    a.boosts_used.insert(boost);
    w.dirty = true;
    w.say(h.name + " took " + boost);
    send(v, boosts_body(w, v.account));
    send(v, hero_list_body(w, v.account));
}

} // namespace zorl::test::world
