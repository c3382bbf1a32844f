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
void put_status(message_writer& w, std::uint8_t kind, const std::string& id, float seconds);

} // namespace zorl::test
