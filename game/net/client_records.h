// The records the game-server client decodes the server's messages into: heroes,
// other players, monster, world and loot events, market offers, boosts, the party,
// the guild, letters, the election and its leaders, the honour board and the game
// master's bosses. Plain structures; the client (client.h) holds them and hands them
// out through its accessors.
#pragma once

#include "game/world/status_effects.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vessarine::net {

// Server ids from this one up name monsters; lower ones name players.
inline constexpr std::uint32_t first_monster_id = 1u << 30;

// One hero of the account; also the client's own hero.
struct character_entry {
    std::uint64_t id = 0;
    std::string name;
    std::string side; // "humans" or "smorcs"
    std::string class_name = "magician";
    std::string level_name; // the level the hero is in or was last in
    std::uint32_t level = 1;
    std::uint64_t coins = 0;
    std::string weapon; // item ids
    std::uint8_t weapon_level = 0;
    std::string offhand;
    std::uint8_t offhand_level = 0;
    std::string armour;
};

// A position and facing the server sets for the player's own unit.
struct placement {
    float x = 0, y = 0, z = 0;
    float facing = 0; // degrees
};

// Another player in the level.
struct player_entry {
    std::uint32_t id = 0;
    std::string name;
    std::string side;
    std::string class_name = "magician";
    std::string weapon;
    std::uint8_t weapon_level = 0;
    std::string offhand;
    std::uint8_t offhand_level = 0;
    std::string armour;
    std::uint8_t armour_level = 0;
    std::string guild;
    std::string skin;
    std::uint8_t movement_mode = 0; // 0..5
    bool look_changed = true;       // cleared by whoever re-dressed the avatar
    float health = 0;
    float max_health = 0;
    std::uint32_t level = 1;
    status_effects statuses;
    // What the game draws, moved each frame toward what the server reported.
    float shown_x = 0, shown_y = 0, shown_z = 0;
    float shown_facing = 0; // degrees
    float reported_x = 0, reported_y = 0, reported_z = 0;
    float reported_facing = 0; // degrees
};

enum class monster_event_kind : std::uint32_t {
    spawned = 0,
    moved = 1,
    hurt = 2,
    died = 3,
    departed = 4,
    statuses = 5
};

// One monster change for the game update to apply. Fields the kind does not use stay
// 0, false or empty.
struct monster_event {
    monster_event_kind event = monster_event_kind::spawned;
    std::uint32_t monster_id = 0;
    std::string kind_name; // catalogue and level-slot id: a lookup key, never a path
    std::string name;      // empty: the slot's or the catalogue's name
    std::uint32_t level = 0;
    bool boss = false;
    float x = 0, y = 0, z = 0; // y is a height above the terrain
    float facing = 0;          // degrees
    float health = 0;
    float max_health = 0;
    float amount = 0; // damage of a hit
    std::uint32_t attacker_id = 0;
    status_effects statuses;
    bool own_look = false; // the spawn carries its own description
    float look_size = 0;
    std::array<std::string, 5> look_texts; // in wire order; lookup keys, never paths
};

// One world event as the server sent it (kind 0..5).
struct world_event_message {
    std::uint8_t kind = 0;
    std::uint32_t source_id = 0;
    std::uint32_t subject_id = 0;
    float amount = 0;
    std::string text; // spell id
    float x = 0, y = 0, z = 0;
    float second_amount = 0;
};

enum class loot_event_kind : std::uint8_t { dropped = 0, taken = 1 };

struct loot_event {
    loot_event_kind event = loot_event_kind::dropped;
    std::uint32_t loot_id = 0;
    std::uint32_t unit_id = 0; // a drop's owner, a take's taker
    float x = 0, y = 0, z = 0; // 0 for a take
    std::string item;          // empty when the loot holds only coins
    std::uint32_t count = 0;
    std::uint8_t item_level = 0;
    std::uint64_t coins = 0;
};

struct market_offer {
    std::uint64_t id = 0;
    std::string item;
    std::string seller;
    std::uint8_t item_level = 0;
    std::uint32_t count = 1;
    std::uint64_t price = 0; // coins
    std::uint64_t listed_value = 0;
    bool sold = false;
    bool own = false;
};

struct boost {
    std::string name;
    std::uint32_t target_level = 0;
    bool operator==(const boost&) const = default;
};

struct party_member {
    std::uint32_t unit_id = 0;
    std::string name;
    std::string class_name;
    float health = 0;
    float max_health = 0;
    float x = 0, y = 0, z = 0;
    std::string level_name;
};

// A new invitation is pending with 30 seconds to answer.
struct party_invitation {
    std::uint32_t inviter_id = 0;
    std::string inviter_name;
    bool pending = false;
    float seconds_left = 0;
};

struct guild_member {
    std::string name;
    std::string class_name;
    std::uint32_t level = 0;
    std::uint64_t honour = 0;
    std::uint8_t rank = 0; // 0 member, 1 officer, 2 leader
    bool online = false;
};

struct guild_info {
    std::string name; // empty: no guild
    std::uint8_t own_rank = 0;
    std::vector<guild_member> members;
};

struct guild_invitation {
    std::string guild_name;
    std::string inviter_name;
};

struct letter_item {
    std::string item;
    std::uint8_t item_level = 0;
    std::uint32_t count = 1;
};

struct letter {
    std::uint64_t id = 0;
    std::string sender;
    std::string subject;
    std::string text;
    std::uint64_t sent_at = 0; // seconds since the Unix epoch
    bool read = false;
    std::vector<letter_item> items;
};

struct election_candidate {
    std::uint64_t id = 0;
    std::string name;
    std::string guild;
    std::string class_name;
    std::uint32_t level = 0;
    std::uint64_t listed_value = 0;
    std::uint32_t votes = 0;
};

// The two durations count down from the receive time; the client's copy is aged.
struct election_info {
    bool received = false;
    double first_seconds = 0;
    double second_seconds = 0;
    bool may_vote = false;
    bool standing = false;
    std::uint64_t voted_for = 0; // candidate id, 0 for none
    std::vector<election_candidate> candidates;
    std::chrono::steady_clock::time_point receive_time{};
};

// The leader of one side.
struct warchief {
    std::string side;
    std::string name;
    std::string guild;
    std::string class_name;
    std::string armour;
    std::string weapon;
    std::uint8_t weapon_level = 0;
    std::string offhand;
    std::uint8_t offhand_level = 0;
    bool in_world = false;
};

struct warchief_state {
    bool received = false;
    std::vector<warchief> leaders;
    double seconds_to_election_day = 0; // from the receive time
    double seconds_to_voting_close = 0; // from the receive time
    std::uint32_t term_days = 14;
    bool flag = false;
    std::uint32_t message_count = 0; // "warchiefs" messages stored
    std::chrono::steady_clock::time_point receive_time{};
};

struct honour_row {
    std::string name;
    std::string side;
    std::string class_name;
    std::uint32_t level = 0;
    std::uint64_t honour = 0;
};

struct guild_honour_row {
    std::string guild;
    std::string side;
    std::uint32_t members = 0;
    std::uint64_t honour = 0;
};

struct honour_board {
    std::vector<honour_row> players;
    std::uint64_t own_place = 0;
    std::vector<guild_honour_row> guilds;
    std::string own_guild;
    std::uint64_t own_guild_place = 0;
    std::uint64_t own_guild_honour = 0;
};

struct gm_boss {
    std::string id;
    std::string name;
    std::uint32_t level = 0;
    std::string origin;
};

} // namespace vessarine::net
