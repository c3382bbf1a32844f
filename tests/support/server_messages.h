// Whole bodies of every server-to-client message, as the loopback game server plays
// them and the decoding tests, the benchmark and the fuzz seeds use them. Each body
// carries values that differ from the client's defaults, so applying it shows.
#pragma once

#include "game/net/message_kind.h"
#include "game/net/message_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorl::test {

using vessarine::net::message_kind;
using vessarine::net::message_writer;

struct server_message {
    message_kind kind;
    std::vector<std::uint8_t> body; // kind byte first
};

// Unit ids the sample session uses.
inline constexpr std::uint32_t own_unit = 5;
inline constexpr std::uint32_t other_player = 7;
inline constexpr std::uint32_t second_player = 8;
inline constexpr std::uint32_t some_monster = (1u << 30) + 3;

// Signing in: "welcome", "logged in" (game master), a hero list of two heroes.
std::vector<server_message> sign_in_messages();
// "entered world" into "town/square" at (4, 0, 9), market on.
server_message entered_world_message();
// The state a later burst acts on: two players, a party with the first of them,
// letters, a guild, skins and a market page (after entered_world_message).
std::vector<server_message> world_setup_messages();
// A market page: the player's own offers (a sold bow +2 and five herbs up), or the
// page of everybody's offers (Gorm's sword +1 for 120).
server_message market_page_message(bool own);
// One body of every server kind that has a handler, in kind order.
std::vector<server_message> every_server_kind();

// Building blocks the tests use for their own cases.
std::vector<std::uint8_t> player_joined_body(std::uint32_t id, const std::string& name, float x, float z);
std::vector<std::uint8_t> player_moved_body(std::uint32_t id, float x, float z, std::uint8_t mode);
// One position, facing (degrees) and motion per unit, for players or monsters.
struct unit_motion {
    std::uint32_t id = 0;
    float x = 0, y = 0, z = 0;
    float facing = 0;
    std::uint8_t mode = 0; // players only
};
std::vector<std::uint8_t> players_moved_body(const std::vector<unit_motion>& players);
std::vector<std::uint8_t> monsters_moved_body(const std::vector<unit_motion>& monsters);
void put_status(message_writer& w, std::uint8_t kind, const std::string& id, float seconds);
// "entered world" for a hero of that name and class, in that level, with the own unit id.
std::vector<std::uint8_t> entered_world_body(std::uint32_t unit, const std::string& hero, const std::string& class_name,
                                             const std::string& level);
// A monster of the kind at (x, height, z), with its display name (empty: the level's or
// the catalogue's), health and maximum health, level 3.
std::vector<std::uint8_t> monster_spawned_body(std::uint32_t id, const std::string& kind, float x, float z,
                                               const std::string& name, float health, float max_health);
std::vector<std::uint8_t> monster_hurt_body(std::uint32_t id, float health, float damage, std::uint32_t attacker);
std::vector<std::uint8_t> monster_died_body(std::uint32_t id, std::uint32_t killer);
std::vector<std::uint8_t> world_event_body(std::uint8_t kind, std::uint32_t source, std::uint32_t subject, float amount,
                                           const std::string& spell, float x, float y, float z, float radius);
std::vector<std::uint8_t> loot_dropped_body(std::uint32_t loot, float x, float z, const std::string& item,
                                            std::uint32_t count, std::uint64_t coins, std::uint32_t owner);
std::vector<std::uint8_t> loot_taken_body(std::uint32_t loot, std::uint32_t taker, const std::string& item,
                                          std::uint32_t count, std::uint64_t coins);
std::vector<std::uint8_t> chat_body(std::uint8_t channel, const std::string& sender, const std::string& text);

} // namespace zorl::test
