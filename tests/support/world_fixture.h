// The local test server's world as tests meet it: the world on a concurrent
// loopback server, an accounts file with a token for each of a few accounts, and
// real clients (vessarine::net::client, its own decoder) that sign in, make a hero and
// enter, keeping everything the take operations hand out for the test to look at.
#pragma once

#include "game/net/client.h"
#include "tests/support/paths.h"
#include "tests/support/scripted_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorl::test {

// One client and what it was handed.
struct world_player {
    vessarine::net::client c;
    std::vector<vessarine::chat_line> chat;
    std::vector<std::string> news, gm_replies, letter_results, market_results, refusals;
    std::vector<vessarine::net::monster_event> monsters;
    std::vector<vessarine::net::loot_event> loot;
    std::vector<vessarine::net::world_event_message> events;
    std::uint64_t experience_gained = 0;

    // Decodes what came and keeps what the take operations hand out, until the
    // condition holds (true) or the limit passes (false).
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Whether a chat line of that sender and text came (text may be a part).
    bool heard(const std::string& sender, const std::string& text) const;
    // Whether a "refused" message of that text came.
    bool refused(const std::string& text) const;
    const vessarine::net::player_entry* player_named(const std::string& name) const;
    // Takes what the letter of welcome carries into the bag (true once it is there).
    bool take_welcome();
    ~world_player() { c.stop(); }
};

class world_fixture : public ::testing::Test {
protected:
    // The world reads the client's item and skill tables.
    static void SetUpTestSuite();

    world_fixture();
    // Starts the server (the options' accounts file is this fixture's).
    void start(world_options options = {});
    // Stops the server; the world ends (and saves, when it has a file).
    void stop();

    // A signed-in client of the account, in the front screen; null after a failure
    // (then the test has failed already).
    std::unique_ptr<world_player> sign_in(const std::string& account);
    // Signed in, a new hero made and in the world (the town), everything of the
    // entry in.
    std::unique_ptr<world_player> enter(const std::string& account, const std::string& hero,
                                        const std::string& side = "humans", const std::string& calling = "magician");

    // The token the accounts file lists for each of ann, bob, cara and gail.
    static std::string token_of(const std::string& account) { return "token-" + account; }
    // Signed in and in the world with the account's first hero (one kept in the
    // world's file, say).
    std::unique_ptr<world_player> enter_kept(const std::string& account);
    // A token in the website's form (three base64url parts) with "sub" and "exp"
    // claims (seconds since the epoch), listed for the account.
    std::string token_expiring(const std::string& account, std::int64_t expiry);

    // Enters the world with the hero and waits for everything of the entry.
    static std::unique_ptr<world_player> go_in(std::unique_ptr<world_player> p, std::uint64_t hero_id);

    temp_dir dir_;
    std::filesystem::path accounts_;
    // The accounts file as it is written: "tokens", and "skins" and "boosts" of ann.
    nlohmann::json kept_;
    std::shared_ptr<session_log> log_ = std::make_shared<session_log>();
    std::optional<test_game_server> server_;
};

} // namespace zorl::test
