// The scripted world's shared state and the operations its concept files offer each
// other (tests/support/world/*.cpp): heroes and their entry, the field's monsters and
// loot, experience and points, chat, parties, guilds, letters, the honour board and
// the side leaders, traders and the market, the game master's commands, and keeping
// it all in a file. Only the world's own files include it.
//
// Threads: every connection plays on its own thread; everything below is guarded by
// world_state::mutex, which a handler holds for its whole answer. Nothing is sent to
// a socket under the lock: a handler only appends bodies to visitors' outboxes, and each
// connection's thread sends its own outbox when it has let the lock go.
#pragma once

#include "game/items/bag.h"
#include "game/net/message_kind.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"
#include "game/world/attributes.h"
#include "game/world/skill_bar.h"
#include "tests/support/scripted_world.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorl::test::world {

using vessarine::net::message_kind;
using vessarine::net::message_reader;
using vessarine::net::message_writer;
using world_clock = std::chrono::steady_clock;

inline constexpr const char* town = "dorazid";
inline constexpr const char* field = "wildmark";

// One status effect on a hero or a monster, as the status lists carry it.
struct status {
    std::uint8_t kind = 0;
    float power = 0;
    world_clock::time_point until;
    std::uint32_t source = 0;
    std::string id, label, source_name;
};

struct hero {
    std::uint64_t id = 0;
    std::string account, name, side, class_name;
    std::string level_name = town;
    std::int64_t experience = 0; // in all, from the first level on
    std::int64_t honour = 0;
    vessarine::bag bag;
    vessarine::attributes spent; // stat points put into each attribute
    vessarine::school_points schools;
    std::string bar;  // the action bar's text, 32 slots joined by ","
    std::string skin; // worn; empty: none
};

struct account {
    std::vector<std::uint64_t> heroes; // in the order made
    bool banned = false;
    std::set<std::string> boosts_used; // of those the accounts file lists
};

// A scripted player: Hild and Gorm, who stand, speak and answer; the guilds' absent
// members; and the wanderers of the frame benchmarks.
struct figure {
    std::uint32_t unit = 0; // 0: never in view (an absent guild member)
    std::string name, side, class_name;
    std::uint8_t level = 1;
    std::int64_t honour = 0;
    std::string level_name; // where it stands; empty: nowhere
    float x = 0, z = 0, facing = 0;
    std::string weapon, offhand, armour;
    bool wanders = false; // walks a circle round where it stands
};

// One connection's hero in the world, and what the connection has pending.
struct visitor {
    std::vector<bytes> outbox; // bodies for this connection, sent by its own thread
    std::string account;
    bool game_master = false;
    hero* in_world = nullptr; // the hero while it plays
    std::uint32_t unit = 0;
    float x = 0, y = 0, z = 0, facing = 0;
    std::uint8_t motion = 0;
    float health = 0;
    bool resting = false;
    bool unseen = false;
    bool kicked = false; // the game master sent it away: the connection ends
    std::vector<status> statuses;
    std::uint32_t party_invite_from = 0; // unit of a pending party invitation
    std::string guild_invite;            // guild of a pending guild invitation
    bool raise_offered = false;
    world_clock::time_point last_regen;
};

struct monster {
    std::uint32_t id = 0;
    std::string kind, name;
    std::uint16_t level = 3;
    bool boss = false;
    bool called_up = false; // by the game master; sent away with the others
    float home_x = 0, home_z = 0;
    float x = 0, z = 0, facing = 0;
    float health = 0, max_health = 0;
    bool wanders = false;
    std::optional<world_clock::time_point> dead_since; // a home monster comes back later
    std::vector<status> statuses;
};

struct loot {
    std::uint32_t id = 0;
    std::string level_name, item;
    std::uint32_t count = 0;
    std::uint64_t coins = 0;
    std::uint32_t owner = 0;
    float x = 0, z = 0;
};

struct letter {
    std::uint64_t id = 0;
    std::string sender, subject, text;
    std::uint64_t sent_at = 0; // seconds since the epoch
    bool read = false;
    std::vector<vessarine::bag_slot> items;
};

struct guild_member {
    std::string name;
    std::uint8_t rank = 0; // 0 member, 1 officer, 2 leader
};

struct guild {
    std::string name, side;
    std::vector<guild_member> members;
};

struct party {
    std::vector<std::uint32_t> members; // units of heroes and figures
};

struct offer {
    std::uint64_t id = 0;
    std::string item, seller;
    std::uint8_t level = 0;
    std::uint32_t count = 1;
    std::uint64_t price = 0;
    bool sold = false;
};

// A level's ground as the client builds its terrain from the level file: local to
// a terrain at the origin, heights from the samples when there are any, else from
// the generated function, else 0.
struct level_ground {
    int resolution = 1;
    float size = 1;
    std::function<float(float x, float z)> generated;
    std::vector<float> samples; // (resolution + 1) squared, row by row, or none
};

struct candidate {
    std::uint64_t id = 0;
    std::string name, side;
    std::uint32_t votes = 0;
};

struct world_state {
    explicit world_state(world_options o);
    ~world_state();

    std::mutex mutex;
    world_options options;
    world_clock::time_point started = world_clock::now();

    std::map<std::string, account> accounts;
    std::map<std::uint64_t, hero> heroes;
    std::vector<figure> figures;
    std::list<visitor*> visitors;                       // every connection, signed in or not
    std::map<std::string, std::vector<letter>> letters; // by hero name, newest first
    std::list<guild> guilds;                            // a guild stays where it is while others come and go
    std::vector<party> parties;
    std::vector<offer> offers;
    std::vector<candidate> candidates;
    std::map<std::string, std::uint64_t> votes;           // candidate id by account
    std::map<std::string, std::vector<monster>> monsters; // by level
    std::vector<loot> loot_lying;
    std::set<std::string> closed_levels;
    std::map<std::string, level_ground> grounds; // by level, read when the world is made

    std::uint64_t next_hero = 1001;
    std::uint32_t next_unit = world_first_hero_unit;
    std::uint32_t next_monster = world_first_monster + 1000;
    std::uint32_t next_loot = 5000;
    std::uint64_t next_letter = 9001;
    std::uint64_t next_offer = 700;
    bool dirty = false; // something worth keeping changed since the last save
    world_clock::time_point last_tick, last_save;

    void say(const std::string& line) const;
};

// ---- world.cpp: lookups, sending, shared bodies ----------------------------------------

void send(visitor& to, bytes body);
void send(visitor& to, const message_writer& w);
// To every hero in the level, leaving out one visitor (may be null).
void send_level(world_state& w, const std::string& level, const bytes& body, const visitor* except = nullptr);
void send_all(world_state& w, const bytes& body);
// A line in the News channel, without a sender: the world telling one player.
void notice(visitor& to, const std::string& text);
// The reasons of the "refused" message the world gives.
namespace refusal {
constexpr std::uint8_t wrong_sign_in = 2, name_taken = 3, banned = 4, no_such_thing = 5, not_allowed = 6, nonsense = 9,
                       another_copy = 12, bad_name = 13, too_many_heroes = 14;
}
// A "refused" message: the world turning down what the player asked, why in its own
// words (the client puts them in the world's log).
void refuse(visitor& to, std::uint8_t reason, const std::string& text);
bytes chat_line(std::uint8_t channel, const std::string& sender, const std::string& text, bool game_master);

std::int32_t level_of(const hero& h);
float max_health_of(const hero& h);
visitor* visitor_of_unit(world_state& w, std::uint32_t unit);
visitor* visitor_of_name(world_state& w, const std::string& hero_name);
figure* figure_of_unit(world_state& w, std::uint32_t unit);
figure* figure_of_name(world_state& w, const std::string& name);
hero* hero_of_name(world_state& w, const std::string& name);
// The name, side, class and level of whoever has that name: a hero or a figure.
struct someone {
    std::string name, side, class_name;
    std::int32_t level = 1;
    std::int64_t honour = 0;
    bool online = false;
};
std::optional<someone> someone_named(world_state& w, const std::string& name);
// someone_named, or for a name nobody has a level-1 nobody of that name.
someone someone_or_name(world_state& w, const std::string& name);

bytes inventory_body(const vessarine::bag& b);
bytes health_body(std::uint32_t unit, float health, float max_health);
bytes statuses_body(message_kind kind, std::uint32_t id, const std::vector<status>& list);
bytes hero_joined_body(world_state& w, const visitor& v);
bytes figure_joined_body(world_state& w, const figure& f);
bytes geared_body(const visitor& v);
// Weapon, its level, off-hand, its level, armour (and its level when asked) of what
// the hero wears.
void put_hero_gear(message_writer& m, const hero& h, bool with_armour_level);
// Where a hero stands on entering the level, and where it gets up after dying.
void level_start(const std::string& level, float& x, float& z, float& facing);
bool is_known_level(const std::string& name);
// Whether the hero may not go to the level now: one the world does not have, one the
// game master shut, or one whose side or least level the hero does not meet.
bool level_closed_for(const world_state& w, const hero& h, const std::string& level);
// The "level access" message for the hero: the levels closed to it now.
bytes level_access_body(const world_state& w, const hero& h);
void send_level_access_to_all(world_state& w);
// The name the players read for a level (the loading screen's); an unknown one as it is.
std::string level_display_name(const std::string& name);
std::uint64_t unix_seconds();

// ---- heroes.cpp ------------------------------------------------------------------------

void sign_in(world_state& w, visitor& v, const std::string& token);
bytes hero_list_body(world_state& w, const std::string& account);
void create_hero(world_state& w, visitor& v, message_reader& r);
void enter_world(world_state& w, visitor& v, std::uint64_t hero_id);
void leave_world(world_state& w, visitor& v);
void travel(world_state& w, visitor& v, const std::string& level);
void move_hero(world_state& w, visitor& v, message_reader& r);
void rest(world_state& w, visitor& v, bool resting);
void respawn(world_state& w, visitor& v);
void report_inventory(world_state& w, visitor& v, message_reader& r);
void wear_skin(world_state& w, visitor& v, const std::string& skin);
void redeem_boost(world_state& w, visitor& v, const std::string& boost, std::uint64_t hero_id);
// The connection ended: the hero leaves the world and its party.
void disconnect(world_state& w, visitor& v);
// The skins and boosts the accounts file lists for the account.
std::vector<std::string> skins_of(const world_state& w, const std::string& account);
void starting_bag(hero& h);

// ---- field.cpp: monsters, loot, casts, statuses, the world's tick -----------------------

void populate(world_state& w, visitor& v); // what the hero sees on coming into its level
void cast(world_state& w, visitor& v, message_reader& r);
void casting(world_state& w, visitor& v, const std::string& spell, float seconds);
void take_loot(world_state& w, visitor& v, std::uint32_t id);
void drink(world_state& w, visitor& v, const std::string& item);
void cancel_status(world_state& w, visitor& v, const std::string& id);
void hurt_hero(world_state& w, visitor& v, float amount, std::uint32_t source);
void tick(world_state& w);
// The figures where they stand and the field's monsters, the benchmark's extra ones included.
void place_figures_and_monsters(world_state& w);
// A boss the game master calls up; everybody in the level sees it come.
void spawn_boss(world_state& w, const std::string& level, const std::string& kind, const std::string& name,
                std::uint16_t boss_level, float x, float z);
bytes monster_spawned(const monster& m);

// ---- ground.cpp: the levels' ground ----------------------------------------------------

// Reads the town's and the field's ground from the level files (world_options).
void load_grounds(world_state& w);
// The ground height of the level at (x, z): where a figure or a hero stands.
float ground_at(const world_state& w, const std::string& level, float x, float z);

// ---- progress.cpp: experience, points and the action bar --------------------------------

bytes standing_body(const hero& h, std::int64_t gained);
void gain_experience(world_state& w, visitor& v, std::int64_t amount);
// The hero's own attributes, its level's with the points it spent, put in its bag,
// which carries them to the client; true when they changed (send the bag then).
bool keep_own_attributes(hero& h);
void spend_point(world_state& w, visitor& v, std::uint8_t mode, const std::string& name);
void set_action_bar(world_state& w, visitor& v, const std::string& text);
std::string starting_bar(const std::string& class_name);

// ---- chat.cpp --------------------------------------------------------------------------

void chat(world_state& w, visitor& v, std::uint8_t channel, const std::string& text);
// A figure says a line to one hero: Near within earshot, else World.
void figure_says(visitor& to, const figure& f, const std::string& text);

// ---- party.cpp -------------------------------------------------------------------------

void party_invite(world_state& w, visitor& v, std::uint32_t unit);
void party_answer(world_state& w, visitor& v, bool join);
void party_leave(world_state& w, visitor& v);
party* party_of(world_state& w, std::uint32_t unit);
// A figure asks the hero into a party.
void figure_asks_party(world_state& w, visitor& v, figure& f);
void send_roster(world_state& w, const party& p);

// ---- guild.cpp -------------------------------------------------------------------------

guild* guild_of(world_state& w, const std::string& member);
guild_member* member_of(guild& g, const std::string& name);
void guild_create(world_state& w, visitor& v, const std::string& name);
void guild_invite(world_state& w, visitor& v, const std::string& name);
void guild_answer(world_state& w, visitor& v, bool accept);
void guild_leave(world_state& w, visitor& v);
void guild_kick(world_state& w, visitor& v, const std::string& name);
void guild_promote(world_state& w, visitor& v, const std::string& name, std::uint8_t rank);
bytes guild_info_body(world_state& w, const std::string& member);
// Every member in the world gets the guild's roll again (membership or who is about changed).
void send_guild(world_state& w, const guild& g);
void guild_news(world_state& w, const guild& g, const std::string& line);
void figure_asks_guild(world_state& w, visitor& v, figure& f);
void starting_guilds(world_state& w);

// ---- letters.cpp -----------------------------------------------------------------------

void letter_send(world_state& w, visitor& v, message_reader& r);
void letter_read(world_state& w, visitor& v, std::uint64_t id);
void letter_take(world_state& w, visitor& v, std::uint64_t id);
void letter_delete(world_state& w, visitor& v, std::uint64_t id);
bytes letters_body(world_state& w, const std::string& hero_name);
void starter_letter(world_state& w, const hero& h);

// ---- leaders.cpp: the honour board, the side leaders, the election ----------------------

bytes board_body(world_state& w, const hero& h);
bytes warchiefs_body(world_state& w);
bytes election_body(world_state& w, const visitor& v);
void election_stand(world_state& w, visitor& v);
void election_vote(world_state& w, visitor& v, std::uint64_t candidate);
void starting_candidates(world_state& w);

// ---- market.cpp: traders and the market ------------------------------------------------

void trader_buy(world_state& w, visitor& v, const std::string& trader, const std::string& item, std::uint32_t count);
void trader_sell(world_state& w, visitor& v, message_reader& r);
void market_browse(world_state& w, visitor& v, bool own);
void market_sell(world_state& w, visitor& v, message_reader& r);
void market_buy(world_state& w, visitor& v, std::uint64_t id);
void market_withdraw(world_state& w, visitor& v, std::uint64_t id);
void starting_offers(world_state& w);

// ---- game_master.cpp -------------------------------------------------------------------

void gm_command(world_state& w, visitor& v, std::uint8_t action, const std::string& text);
bytes gm_bosses_body();

// ---- keeping.cpp: the save file ---------------------------------------------------------

void load_world(world_state& w);
void save_world(world_state& w);

} // namespace zorl::test::world
