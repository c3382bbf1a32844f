// Stand-ins for the store's and the appearance panel's client and Steam wrapper: a
// client whose owned skins, worn skin, boosts, hero and web token the test sets and
// that records what it is asked to send, and a Steam wrapper whose purchase answers
// the test queues. Also a web token for an account, a wait for a condition, and an
// xdg-open of the test's own that notes the address it was handed.
#pragma once

#include "game/front/store_link.h"
#include "tests/game/net/scoped_env.h"
#include "tests/support/paths.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace store_test {

// A web token whose subject is "acct 7+" (a blank and a plus, which the purchase
// address must encode).
inline const std::string signed_in_token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhY2N0IDcrIn0.c2ln";
inline const std::string subject = "acct 7+";
// A token that names no subject.
inline const std::string anonymous_token = "eyJhbGciOiJIUzI1NiJ9.eyJuYW1lIjoibm9ib2R5In0.c2ln";

class fake_client : public vessarine::store_link {
public:
    std::string web_token() const override { return token; }
    std::vector<std::string> skins_owned() const override { return owned; }
    std::string skin_worn() const override { return worn; }
    std::vector<vessarine::net::boost> boosts_owned() const override { return boosts; }
    std::string hero_class() const override { return hero; }
    void send_wear_skin(const std::string& skin_id) override { sent.push_back("wear skin " + skin_id); }
    void send_token_refresh(const std::string& fresh) override
    {
        sent.push_back("token refresh " + fresh);
        token = fresh;
    }

    std::string token = signed_in_token;
    std::vector<std::string> owned;
    std::string worn;
    std::vector<vessarine::net::boost> boosts;
    std::string hero = "warrior";
    std::vector<std::string> sent;
};

class fake_steam : public vessarine::store_steam {
public:
    bool running() const override { return on; }
    std::string game_language() const override { return "german"; }
    std::optional<vessarine::steam::purchase_answer> next_purchase_answer() override
    {
        if (answers.empty())
            return std::nullopt;
        const auto next = answers.front();
        answers.pop_front();
        return next;
    }

    bool on = true;
    std::deque<vessarine::steam::purchase_answer> answers;
};

template <class F>
bool eventually(F&& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A folder first on PATH with an xdg-open that writes its arguments, one a line
// after their count, to bin/xdg-open.argv.
struct fake_browser {
    zorl::test::temp_dir dir;
    vessarine::test::scoped_env path{
        "PATH", (dir.path() / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};

    fake_browser() : fake_browser("printf '%s\\n' \"$#\" \"$@\" > \"$0.argv.part\"\nmv \"$0.argv.part\" \"$0.argv\"\n")
    {
    }
    // An xdg-open that runs this shell script instead.
    explicit fake_browser(const std::string& script_body)
    {
        const auto script = dir.write("bin/xdg-open", "#!/bin/sh\n" + script_body);
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    std::filesystem::path argv_file() const { return dir.path() / "bin/xdg-open.argv"; }
    std::string argv() const
    {
        std::ifstream in(argv_file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace store_test
