/*
 * Drives real clients against a loopback world server from the test's own thread. Waiting goes
 * through until(), which decodes what was received, moves it into the player's own lists and tests
 * a condition until it holds or time runs out. enter() and enter_kept() both begin with sign_in()
 * and end in go_in(), passing the one player along by unique_ptr and giving null when a needed
 * step fails. start() has to come before them, since sign_in() reads the port from server_; the
 * accounts file is there already, written by the constructor.
 */
#include "tests/support/world_fixture.h"

#include "game/data/base64.h"
#include "game/items/item_defs.h"
#include "game/world/skills.h"

#include <fstream>
#include <thread>

namespace zorl::test {

namespace {

// The unpadded base64 form that the parts of a JWT use: '+' turns into '-', '/' into '_', and the
// '=' at the end go. The one letter "a" encodes to "YQ==" and comes out as "YQ"; empty text stays
// empty.
std::string base64url(const std::string& text)
{
    std::string out =
        vessarine::encode_base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    for (char& c : out)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    return out;
}

} // namespace

bool world_player::until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<vessarine::net::monster_event> monster_scratch;
    std::vector<vessarine::net::world_event_message> event_scratch;
    for (;;) {
        c.apply_received();
        for (auto& line : c.take_chat_lines())
            chat.push_back(std::move(line));
        for (auto& line : c.take_guild_news())
            news.push_back(std::move(line));
        for (auto& line : c.take_gm_replies())
            gm_replies.push_back(std::move(line));
        c.take_monster_events(monster_scratch);
        for (auto& e : monster_scratch)
            monsters.push_back(std::move(e));
        for (auto& e : c.take_loot_events())
            loot.push_back(std::move(e));
        c.take_world_events(event_scratch);
        for (auto& e : event_scratch)
            events.push_back(std::move(e));
        // An empty string means no answer is waiting, so the lists hold only real ones.
        if (std::string result = c.take_letter_result(); !result.empty())
            letter_results.push_back(std::move(result));
        if (std::string result = c.take_market_result(); !result.empty())
            market_results.push_back(std::move(result));
        if (std::string text = c.take_refusal(); !text.empty())
            refusals.push_back(std::move(text));
        // The call needs a place for its second figure, which is not kept. The gains add up over
        // every until() of this player.
        std::uint64_t second = 0;
        experience_gained += c.take_experience_gained(second);
        // Tested after the lists are filled and before the clock is read, so even a limit of zero
        // gives the condition one try on fresh data.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Searches only what earlier until() calls collected and does not wait. The sender must match
// whole; an empty text matches any line of that sender.
bool world_player::heard(const std::string& sender, const std::string& text) const
{
    for (const auto& line : chat) {
        if (line.sender == sender && line.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Needs the whole text, unlike heard(). Refusals are not removed, so an older one with the same
// text also counts.
bool world_player::refused(const std::string& text) const
{
    return std::find(refusals.begin(), refusals.end(), text) != refusals.end();
}

// Null when nobody has that name. Look the player up again after another until(), which may change
// the list the pointer leads into.
const vessarine::net::player_entry* world_player::player_named(const std::string& name) const
{
    for (const auto& p : c.players()) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// Does not wait for a letter: with none there it gives false at once. It takes the last one
// listed, and the bag must then hold exactly the starter count, so call it before the hero gets
// more of that item.
bool world_player::take_welcome()
{
    if (c.letters().empty())
        return false;
    c.send_letter_take(c.letters().back().id);
    return until([&] { return c.inventory().count_of(world_starter_item, 0) == int(world_starter_count); });
}

void world_fixture::SetUpTestSuite()
{
    vessarine::load_item_defs(data_dir() / "assets");
    vessarine::load_skills(data_dir() / "assets");
}

world_fixture::world_fixture()
{
    for (const char* account : {"ann", "bob", "cara", "gail"})
        kept_["tokens"][token_of(account)] = account;
    kept_["skins"]["ann"] = {"emberguard"};
    // The nested braces make an array of one object, not a bare object.
    kept_["boosts"]["ann"] = {{{"name", "boost_20"}, {"level", 20}}};
    accounts_ = dir_.write("accounts.json", kept_.dump());
}

std::string world_fixture::token_expiring(const std::string& account, std::int64_t expiry)
{
    // The issue time lies one hour before the expiry: 7200 gives 3600. An expiry in the past makes
    // a token that has already run out.
    const nlohmann::json claims = {{"sub", account}, {"exp", expiry}, {"iat", expiry - 3600}};
    const std::string token = base64url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64url(claims.dump()) + ".c2ln";
    kept_["tokens"][token] = account;
    // Writes all of kept_ again, so the tokens listed earlier stay valid entries.
    dir_.write("accounts.json", kept_.dump());
    return token;
}

void world_fixture::start(world_options options)
{
    options.accounts_file = accounts_;
    if (options.levels_folder.empty())
        options.levels_folder = data_dir() / "levels";
    // The new session is made before emplace() destroys a server still held, so call stop() first
    // when restarting.
    server_.emplace(world_session(log_, std::move(options)), true);
}

void world_fixture::stop() { server_.reset(); }

std::unique_ptr<world_player> world_fixture::sign_in(const std::string& account)
{
    auto p = std::make_unique<world_player>();
    p->c.connect("127.0.0.1", server_->port());
    p->c.send_login_token(token_of(account));
    // EXPECT rather than ASSERT, which GoogleTest allows only in functions returning void; the
    // state is therefore checked once more to return null.
    EXPECT_TRUE(p->until([&] { return p->c.state() == vessarine::net::connection_state::logged_in; }))
        << account << " is not signed in: " << p->c.last_error();
    if (p->c.state() != vessarine::net::connection_state::logged_in)
        return nullptr;
    return p;
}

std::unique_ptr<world_player> world_fixture::enter(const std::string& account, const std::string& hero,
                                                   const std::string& side, const std::string& calling)
{
    auto p = sign_in(account);
    if (!p)
        return nullptr;
    p->c.send_create_character(hero, side, calling);
    // The list the sign-in brought may come after the sign-in itself: the new hero is
    // the one of that name.
    std::uint64_t made = 0;
    EXPECT_TRUE(p->until([&] {
        for (const auto& one : p->c.characters()) {
            if (one.name == hero)
                made = one.id;
        }
        return made != 0;
    })) << hero
        << " was not made: " << p->c.last_error();
    if (made == 0)
        return nullptr;
    return go_in(std::move(p), made);
}

std::unique_ptr<world_player> world_fixture::enter_kept(const std::string& account)
{
    auto p = sign_in(account);
    if (!p)
        return nullptr;
    // The hero list follows the sign-in, maybe a moment later.
    EXPECT_TRUE(p->until([&] { return !p->c.characters().empty(); })) << account << " has no hero";
    if (p->c.characters().empty())
        return nullptr;
    // Read before the move: inside one call the order of the arguments is not fixed, and p could
    // already be empty.
    const std::uint64_t first = p->c.characters().front().id;
    return go_in(std::move(p), first);
}

std::unique_ptr<world_player> world_fixture::go_in(std::unique_ptr<world_player> p, std::uint64_t hero_id)
{
    p->c.send_enter_world(hero_id);
    // The warchiefs come last of the hero's own state, the level's people after them.
    EXPECT_TRUE(p->until([&] {
        return (p->c.state() == vessarine::net::connection_state::playing) && p->c.warchiefs().received;
    })) << "hero "
        << hero_id << " did not enter";
    if (!(p->c.state() == vessarine::net::connection_state::playing))
        return nullptr;
    return p;
}

} // namespace zorl::test
