// A small world for the loopback game server to play, as the local test server
// (tools/local_server) and the end-to-end tests use it. It answers every request the
// client sends; tests/support/README.md says what stands where, who answers what and
// which names and items the world uses, for those who drive a client through it.
//
// Several connections play at once (the server is made concurrent), each on its own
// thread; they share one world behind one mutex, so two clients in one level see each
// other move, cast, chat and party. The world lives as long as the script that
// world_session returns; it is kept in a file only when world_options names one.
//
// Every frame a client sends, pings left out, goes to the log (when keep_requests);
// what a test queues on the log's outgoing list goes to every hero in the world.
#pragma once

#include "tests/support/test_game_server.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorl::test {

struct world_options {
    // The website's accounts file (test_site.py): a token is good when it is listed
    // under "tokens" (naming its account) and, when it carries an expiry claim, that
    // time has not passed. Read at every sign-in.
    std::filesystem::path accounts_file;
    // Called with a line for each thing the world does ("signed in Ann", "Ann
    // entered dorazid"); may be empty. Called under the world's lock.
    std::function<void(const std::string&)> report;
    // Whether the log keeps what the client sent (the tests read it; a server that
    // runs for hours does not).
    bool keep_requests = true;
    // The account that signs in as a game master; empty: none.
    std::string game_master;
    // Extra monsters and scripted players that wander the field (for the frame
    // benchmarks), beyond its two ratlings and Gorm.
    int field_monsters = 0;
    int field_players = 0;
    // The game's level files (levels/<name>.json), whose ground the world stands its
    // scripted players and entering heroes on, as the client builds it; empty, or a
    // level without its file: the ground is taken as flat at height 0.
    std::filesystem::path levels_folder;
    // How long after the world starts its first election day begins (each term is 14
    // days, its last election day); zero: the world starts on election day.
    std::chrono::seconds first_election = std::chrono::hours(2 * 24 + 5);
    // Where accounts, heroes, letters, guilds and market offers are kept between runs;
    // empty: nowhere, the world forgets everything when it ends.
    std::filesystem::path save_file;
};

// Unit ids the world hands out: heroes from world_first_hero_unit on, in the order
// they enter; the scripted players Hild (town) and Gorm (field); the field's two
// ratlings from world_first_monster.
inline constexpr std::uint32_t world_first_hero_unit = 100;
inline constexpr std::uint32_t world_hild_unit = 23;
inline constexpr std::uint32_t world_other_player = 22; // Gorm
inline constexpr std::uint32_t world_first_monster = (1u << 30) + 100;

// What the merchant ("merchant") sells when the item table is not loaded, and its
// price; with the table loaded both traders sell their stock at the client's prices.
inline constexpr const char* world_drink = "potion_health_small";
inline constexpr std::uint64_t world_drink_price = 4;
// What the field's ratlings drop, and Gorm's line there.
inline constexpr const char* world_loot = "wolf_pelt";
inline constexpr const char* world_chat_sender = "Gorm";
inline constexpr const char* world_chat_text = "Ratlings by the gate, mind your back!";
// Coins a new hero starts with: enough to found a guild.
inline constexpr std::int64_t world_starting_coins = 120'000;
// The letter every new hero finds in its letterbox, and what it carries.
inline constexpr const char* world_starter_sender = "Elder Maren";
inline constexpr const char* world_starter_item = "potion_mana_small";
inline constexpr std::uint32_t world_starter_count = 3;

// The account a token names in the accounts file; none when the file or the token
// is not there.
std::optional<std::string> account_of_token(const std::filesystem::path& accounts_file, const std::string& token);

// The script of one world for a concurrent test_game_server:
//   test_game_server server(world_session(log, options), true);
test_game_server::script world_session(std::shared_ptr<session_log> log, world_options options);

} // namespace zorl::test
