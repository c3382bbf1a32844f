// A small world for the loopback game server to play, as the local test server and
// the end-to-end tests use it: accounts signed in with the website's tokens, heroes
// listed and created, the two starter levels (the town "dorazid" and the field
// "wildmark") with travel between them, a trader, monsters near the field's gate that
// fight back and drop loot, and another player who speaks in the field.
//
// One connection after another (the server's thread plays them); the heroes and the
// bags live as long as the world. Every frame the client sends, pings left out, goes
// to the log, whose outgoing queue the session sends as it plays.
#pragma once

#include "tests/support/test_game_server.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorl::test {

struct world_options {
    // The website's accounts file (test_site.py): a token is good when it is listed
    // under "tokens", and names that account.
    std::filesystem::path accounts_file;
    // Called with a line for each thing the world does ("signed in Ann", "Ann
    // entered dorazid"); may be empty.
    std::function<void(const std::string&)> report;
    // Whether the log keeps what the client sent (the tests read it; a server that
    // runs for hours does not).
    bool keep_requests = true;
};

// Unit ids the world hands out.
inline constexpr std::uint32_t world_hero_unit = 21;
inline constexpr std::uint32_t world_other_player = 22;
inline constexpr std::uint32_t world_first_monster = (1u << 30) + 100;

// What the world sells: one drink, at the town's merchant ("merchant").
inline constexpr const char* world_drink = "potion_health_small";
inline constexpr std::uint64_t world_drink_price = 4;
// What the field's monsters drop, and the other player's line there.
inline constexpr const char* world_loot = "wolf_pelt";
inline constexpr const char* world_chat_sender = "Gorm";
inline constexpr const char* world_chat_text = "Ratlings by the gate, mind your back!";

// The account a token names in the accounts file; none when the file or the token
// is not there.
std::optional<std::string> account_of_token(const std::filesystem::path& accounts_file, const std::string& token);

test_game_server::script world_session(std::shared_ptr<session_log> log, world_options options);

} // namespace zorl::test
