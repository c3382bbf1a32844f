// The decoding pass: every server kind applied whole and cut at every length, and
// the rules of the single kinds.
#include "game/net/client.h"
#include "game/net/message_reader.h"
#include "game/net/protocol_texts.h"
#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/server_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace vessarine::net {
namespace {

using zorl::test::server_message;
using bytes = std::vector<std::uint8_t>;

void apply_all(client& c, const std::vector<server_message>& messages)
{
    for (const server_message& m : messages)
        c.apply_body(m.body);
}

// A client signed in, in the world, with players, party, letters, guild, skins and a
// market page, so a cut body that wrongly empties or overwrites something shows.
std::unique_ptr<client> set_up_client()
{
    auto c = std::make_unique<client>();
    apply_all(*c, zorl::test::sign_in_messages());
    c->apply_body(zorl::test::entered_world_message().body);
    apply_all(*c, zorl::test::world_setup_messages());
    // As after the game update took what entering asks of it.
    float x = 0, y = 0, z = 0;
    c->take_entered_world();
    c->take_spawn_position(x, y, z);
    c->take_party_changed();
    c->take_market_page_received();
    return c;
}

const std::vector<std::uint8_t>& body_of(message_kind kind)
{
    static const std::vector<server_message> all = zorl::test::every_server_kind();
    for (const server_message& m : all) {
        if (m.kind == kind)
            return m.body;
    }
    throw std::logic_error("no sample body");
}

// The dump with the lines a kind may change even when short taken out.
std::string without(const std::string& dump, std::initializer_list<std::string_view> keys)
{
    std::string out;
    std::size_t start = 0;
    while (start < dump.size()) {
        const std::size_t end = dump.find('\n', start);
        const std::string_view line(dump.data() + start, (end == std::string::npos ? dump.size() : end) - start);
        bool keep = true;
        for (std::string_view key : keys) {
            if (line.substr(0, key.size()) == key)
                keep = false;
        }
        if (keep) {
            out += line;
            out += '\n';
        }
        start = end == std::string::npos ? dump.size() : end + 1;
    }
    return out;
}

// What a cut of a kind may change: the state line for the two that always set it;
// the statuses that "entered world", "travelled" and the hero list clear first; the
// fields read before the cut for the three that apply as they read.
std::function<std::string(const std::string&)> allowed_change(message_kind kind)
{
    switch (kind) {
    case message_kind::welcome:
    case message_kind::logged_in:
        return [](const std::string& d) { return without(d, {"state:", "game master:"}); };
    case message_kind::travelled:
        return [](const std::string& d) { return without(d, {"  statuses:", "    status:"}); };
    default:
        return nullptr;
    }
}

TEST(client_decoding, every_kind_applies_whole_and_a_cut_changes_nothing_it_may_not)
{
    // Each client's clock offset depends on when it was made up, so it is left out.
    auto dump_of = [](const client& c) { return without(c.dump_state(), {"server time:"}); };
    const std::string before = dump_of(*set_up_client());
    for (const server_message& m : zorl::test::every_server_kind()) {
        SCOPED_TRACE(message_kind_name(m.kind));
        auto whole = set_up_client();
        whole->apply_body(m.body);
        const std::string applied = dump_of(*whole);
        EXPECT_NE(applied, before) << "a whole body changed nothing";

        const auto allowed = allowed_change(m.kind);
        zorl::test::for_each_cut(std::span<const std::uint8_t>(m.body), [&](std::span<const std::uint8_t> cut) {
            auto c = set_up_client();
            c->apply_body(cut);
            const std::string after = dump_of(*c);
            SCOPED_TRACE("cut at " + std::to_string(cut.size()));
            switch (cut.empty() ? message_kind::pong : m.kind) { // an empty body has no kind
            case message_kind::character_list:
                // Cleared first, then every hero read whole: the list is a prefix of the whole list.
                EXPECT_EQ(c->characters().size() <= whole->characters().size(), true);
                for (std::size_t i = 0; i < c->characters().size(); ++i)
                    EXPECT_EQ(c->characters()[i].name, whole->characters()[i].name);
                EXPECT_TRUE(c->letters().empty());
                break;
            case message_kind::entered_world:
                // Fields before the cut may be stored; state, flag and players stay.
                EXPECT_EQ(c->state(), connection_state::playing);
                EXPECT_FALSE(c->take_entered_world());
                EXPECT_EQ(c->players().size(), 2u);
                EXPECT_FALSE(c->own_character().name.empty());
                break;
            case message_kind::players_moved:
            case message_kind::monsters_moved:
                // The whole entries before the cut apply; nothing else moves.
                EXPECT_EQ(without(after, {"  player:", "  monster event:", "monster events:", "    statuses:"}),
                          without(before, {"  player:", "  monster event:", "monster events:", "    statuses:"}));
                break;
            case message_kind::raise_offer:
            case message_kind::drink_result:
                // A name read whole is taken even from a short body.
                EXPECT_EQ(without(after, {"raise offer:", "drink result:"}),
                          without(before, {"raise offer:", "drink result:"}));
                break;
            default:
                if (allowed)
                    EXPECT_EQ(allowed(after), allowed(before));
                else
                    EXPECT_EQ(after, before);
            }
        });
    }
}

TEST(client_decoding, ignored_kinds_change_nothing_and_the_next_body_still_applies)
{
    auto c = set_up_client();
    const std::string before = c->dump_state();
    for (std::uint8_t kind : {73, 95, 96, 97, 200, 0, 63, 117, 255}) {
        const bytes body{kind, 1, 2, 3};
        c->apply_body(body);
    }
    c->apply_body(bytes{});
    EXPECT_EQ(c->dump_state(), before);
    c->apply_body(zorl::test::player_moved_body(zorl::test::other_player, 50, 60, 1));
    EXPECT_EQ(c->players()[0].reported_x, 50);
}

TEST(client_decoding, bodies_of_one_frame_apply_in_order)
{
    client c;
    c.apply_body(zorl::test::player_joined_body(7, "A", 1, 1));
    message_writer left(message_kind::player_left);
    left.put_u32(7);
    c.apply_body(left.bytes());
    EXPECT_TRUE(c.players().empty());

    // A second "player joined" replaces the first whole, statuses and shown place too.
    c.apply_body(zorl::test::player_joined_body(7, "A", 1, 1));
    message_writer statuses(message_kind::player_statuses);
    statuses.put_u32(7);
    statuses.put_u8(1);
    zorl::test::put_status(statuses, 3, "renew", 5);
    c.apply_body(statuses.bytes());
    ASSERT_EQ(c.players()[0].statuses.list().size(), 1u);
    c.apply_body(zorl::test::player_joined_body(7, "B", 30, 40));
    ASSERT_EQ(c.players().size(), 1u);
    EXPECT_EQ(c.players()[0].name, "B");
    EXPECT_TRUE(c.players()[0].statuses.empty());
    EXPECT_EQ(c.players()[0].shown_x, 30);
}

TEST(client_decoding, signing_in_sets_the_state_and_the_clock)
{
    client c;
    std::int64_t seconds = -1;
    c.apply_body(bytes{std::uint8_t(message_kind::welcome)});
    EXPECT_EQ(c.state(), connection_state::connected);
    EXPECT_FALSE(c.server_time(seconds));
    EXPECT_EQ(seconds, -1);

    apply_all(c, zorl::test::sign_in_messages()); // server clock 1,000,000 ms, shift 2 minutes
    ASSERT_TRUE(c.server_time(seconds));
    const auto now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::int64_t expected = (1'000'000 + 999) / 1000 + 120; // the offset cancels the clock
    EXPECT_NEAR(double(seconds), double(expected), 1.0) << now_ms;
    EXPECT_EQ(c.state(), connection_state::logged_in);
    EXPECT_TRUE(c.is_game_master());
    ASSERT_EQ(c.characters().size(), 2u);
    EXPECT_EQ(c.characters()[1].name, "Brisk");
    EXPECT_EQ(c.characters()[1].level, 12u);

    // A clock and shift at the top of their range are held, not wrapped.
    message_writer far(message_kind::welcome);
    far.put_u32(0);
    far.put_u64(UINT64_MAX);
    far.put_u64(UINT64_MAX);
    c.apply_body(far.bytes());
    ASSERT_TRUE(c.server_time(seconds));
    EXPECT_EQ(seconds, INT64_MAX);
    c.apply_body(zorl::test::sign_in_messages()[0].body);

    // A short "logged in" still logs in, without the game-master flag.
    c.apply_body(bytes{std::uint8_t(message_kind::logged_in), 1});
    EXPECT_FALSE(c.is_game_master());

    // "refused" keeps its own text and leaves the state; a short one keeps the last text.
    message_writer refused(message_kind::refused);
    refused.put_u8(2);
    refused.put_string("No\x1b[31m such hero");
    c.apply_body(refused.bytes());
    EXPECT_EQ(c.last_error(), "No\x1b[31m such hero");
    EXPECT_EQ(c.state(), connection_state::logged_in);
    c.apply_body(bytes{std::uint8_t(message_kind::refused), 2});
    EXPECT_EQ(c.last_error(), "No\x1b[31m such hero");
    // The world's log takes each refusal once, in the order they came, however many
    // came before it looked; past the limit the oldest go.
    message_writer second(message_kind::refused);
    second.put_u8(3);
    second.put_string("That name is taken.");
    c.apply_body(second.bytes());
    EXPECT_EQ(c.take_refusal(), "No\x1b[31m such hero");
    EXPECT_EQ(c.take_refusal(), "That name is taken.");
    EXPECT_EQ(c.take_refusal(), "");
    for (int i = 0; i < 20; ++i) {
        message_writer many(message_kind::refused);
        many.put_u8(6);
        many.put_string(std::to_string(i));
        c.apply_body(many.bytes());
    }
    for (int i = 4; i < 20; ++i)
        EXPECT_EQ(c.take_refusal(), std::to_string(i));
    EXPECT_EQ(c.take_refusal(), "");
}

TEST(client_decoding, entering_the_world_and_travelling)
{
    struct spawn_case {
        float x, y, z;
        bool set;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const spawn_case& s : {spawn_case{0, 50, 0, false}, spawn_case{0, 0, 3, true}, spawn_case{nan, 0, 0, false},
                                spawn_case{2, nan, 0, false}}) {
        client c;
        message_writer w(message_kind::entered_world);
        w.put_u32(5);
        w.put_u64(1);
        w.put_string("Ardo");
        w.put_string("humans");
        w.put_string("rogue");
        w.put_string("town");
        w.put_vec3(s.x, s.y, s.z);
        w.put_u8(0);
        w.put_u8(1);
        c.apply_body(w.bytes());
        float x = 0, y = 0, z = 0;
        EXPECT_EQ(c.take_spawn_position(x, y, z), s.set) << s.x << " " << s.y << " " << s.z;
        EXPECT_FALSE(c.take_spawn_position(x, y, z));
        EXPECT_EQ(c.state(), connection_state::playing);
        EXPECT_TRUE(c.take_entered_world());
        EXPECT_FALSE(c.take_entered_world());
    }

    auto c = set_up_client();
    message_writer travel(message_kind::travelled);
    travel.put_string("woods/edge");
    travel.put_u8(1);
    travel.put_u8(0);
    travel.put_u8(0); // no load
    c->apply_body(travel.bytes());
    EXPECT_EQ(c->level_name(), "woods/edge");
    EXPECT_EQ(c->own_character().level_name, "woods/edge");
    EXPECT_FALSE(c->level_has_market());
    EXPECT_EQ(c->take_moved_to_level(), "");
}

TEST(client_decoding, a_level_name_from_the_server_is_used_only_after_the_shared_check)
{
    zorl::test::console_capture console;
    auto c = set_up_client();
    for (const char* name : {"../../etc/passwd", "/abs", "a\\b", "town/../x", ""}) {
        message_writer travel(message_kind::travelled);
        travel.put_string(name);
        travel.put_u8(0);
        travel.put_u8(0);
        travel.put_u8(1);
        c->apply_body(travel.bytes());
        EXPECT_EQ(c->level_name(), "town/square") << name;
        EXPECT_EQ(c->take_moved_to_level(), "") << name;
    }
    message_writer access(message_kind::level_access);
    access.put_u16(3);
    access.put_string("town/square");
    access.put_string("../secret");
    access.put_string("woods");
    c->apply_body(access.bytes());
    EXPECT_EQ(c->level_access(), (std::vector<std::string>{"town/square", "woods"}));

    client fresh;
    message_writer enter(message_kind::entered_world);
    enter.put_u32(5);
    enter.put_u64(1);
    enter.put_string("Ardo");
    enter.put_string("humans");
    enter.put_string("rogue");
    enter.put_string("../x\x1b]0;title\x07");
    enter.put_vec3(1, 0, 1);
    enter.put_u8(0);
    enter.put_u8(0);
    fresh.apply_body(enter.bytes());
    EXPECT_EQ(fresh.level_name(), "");
    EXPECT_EQ(fresh.state(), connection_state::playing);
    // A name as long as a string may be is quoted, not printed whole.
    message_writer huge(message_kind::travelled);
    huge.put_string(std::string(4095, 'x') + "/");
    huge.put_u8(0);
    huge.put_u8(0);
    huge.put_u8(1);
    c->apply_body(huge.bytes());
    EXPECT_EQ(c->level_name(), "town/square");
    const std::string out = console.text();
    EXPECT_NE(out.find("could not load the level the server named"), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos); // control characters never reach the terminal
    EXPECT_NE(out.find(std::string(200, 'x') + "..."), std::string::npos);
    EXPECT_EQ(out.find(std::string(201, 'x')), std::string::npos);
}

TEST(client_decoding, short_bodies_that_used_to_do_harm_do_none)
{
    auto c = set_up_client();
    const character_entry hero = c->own_character();
    // A "player left" without its id once removed the players of id 0.
    c->apply_body(zorl::test::player_joined_body(0, "Zero", 1, 1));
    ASSERT_EQ(c->players().size(), 3u);
    c->apply_body(bytes{std::uint8_t(message_kind::player_left), 0, 0});
    EXPECT_EQ(c->players().size(), 3u);

    // A cut "entered world" keeps the hero's fields after the cut.
    message_writer enter(message_kind::entered_world);
    enter.put_u32(6);
    enter.put_u64(202);
    enter.put_string("Other");
    c->apply_body(std::span(enter.bytes()).first(enter.bytes().size() - 2));
    EXPECT_EQ(c->own_unit_id(), 6u);
    EXPECT_EQ(c->own_character().id, 202u);
    EXPECT_EQ(c->own_character().name, hero.name);
    EXPECT_EQ(c->own_character().side, hero.side);
    EXPECT_EQ(c->level_name(), "town/square");

    // A hero list whose last hero is cut keeps only the whole ones.
    const bytes list = zorl::test::sign_in_messages()[2].body;
    c->apply_body(std::span(list).first(list.size() - 1));
    ASSERT_EQ(c->characters().size(), 1u);
    EXPECT_EQ(c->characters()[0].name, "Ardo");

    // A placement at NaN is no placement.
    message_writer place(message_kind::place_player);
    place.put_vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    place.put_f32(0);
    c->apply_body(place.bytes());
    EXPECT_TRUE(c->take_placements().empty());
}

TEST(client_decoding, players_health_statuses_and_moves)
{
    auto c = set_up_client();
    // Own unit id that is also a player and a party member: all three change.
    c->apply_body(zorl::test::player_joined_body(zorl::test::own_unit, "Me", 0, 0));
    message_writer roster(message_kind::party_roster);
    roster.put_u8(1);
    roster.put_u32(zorl::test::own_unit);
    roster.put_string("Me");
    roster.put_string("rogue");
    roster.put_f32(1);
    roster.put_f32(2);
    roster.put_vec3(0, 0, 0);
    roster.put_string("");
    c->apply_body(roster.bytes());
    message_writer health(message_kind::player_health);
    health.put_u32(zorl::test::own_unit);
    health.put_f32(44);
    health.put_f32(88);
    c->apply_body(health.bytes());
    EXPECT_EQ(c->health(), 44);
    EXPECT_EQ(c->max_health(), 88);
    EXPECT_EQ(c->players().back().health, 44);
    EXPECT_EQ(c->party()[0].max_health, 88);

    // A status of kind 20 between two good ones is skipped.
    message_writer statuses(message_kind::player_statuses);
    statuses.put_u32(zorl::test::own_unit);
    statuses.put_u8(3);
    zorl::test::put_status(statuses, 0, "a", 5);
    zorl::test::put_status(statuses, 20, "b", 5);
    zorl::test::put_status(statuses, 14, "c", 5);
    c->apply_body(statuses.bytes());
    ASSERT_EQ(c->own_statuses().list().size(), 2u);
    EXPECT_EQ(c->own_statuses().list()[1].id, "c");
    EXPECT_EQ(c->own_statuses().list()[1].cause, "caster");
    EXPECT_EQ(c->players().back().statuses.list().size(), 2u);

    // Mode 9 is stored as 0; an unknown id changes nothing.
    c->apply_body(zorl::test::player_moved_body(zorl::test::other_player, 1, 2, 9));
    EXPECT_EQ(c->players()[0].movement_mode, 0);
    EXPECT_EQ(c->players()[0].reported_x, 1);
    EXPECT_EQ(c->players()[0].shown_x, 10); // the shown place follows in advance
    c->set_player_motion(zorl::test::other_player, 3, 3, 3, 5, 0);
    EXPECT_EQ(c->players()[0].movement_mode, 5);
    const std::string before = c->dump_state();
    c->apply_body(zorl::test::player_moved_body(4242, 1, 2, 1));
    EXPECT_EQ(c->dump_state(), before);

    // "monsters moved" of 3 whose third entry is cut queues two.
    message_writer moved(message_kind::monsters_moved);
    moved.put_u16(3);
    for (int i = 0; i < 3; ++i) {
        moved.put_u32(zorl::test::some_monster + std::uint32_t(i));
        moved.put_vec3(1, 0, 1);
        moved.put_f32(0);
    }
    c->apply_body(std::span(moved.bytes()).first(moved.bytes().size() - 1));
    std::vector<vessarine::net::monster_event> events;
    c->take_monster_events(events);
    EXPECT_EQ(events.size(), 2u);

    // A spawn without its own look ends after the look byte; with one it needs the rest.
    message_writer spawn(message_kind::monster_spawned);
    spawn.put_u32(zorl::test::some_monster);
    spawn.put_string("wolf");
    spawn.put_vec3(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        spawn.put_f32(1);
    spawn.put_string("");
    spawn.put_u16(3);
    spawn.put_u8(0);
    bytes plain = spawn.bytes();
    plain.push_back(0);
    c->apply_body(plain);
    bytes own = spawn.bytes();
    own.push_back(1);
    c->apply_body(own);
    c->take_monster_events(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].own_look);

    // World events of kind 6 and above are dropped.
    for (std::uint8_t kind : {5, 6}) {
        message_writer e(message_kind::world_event);
        e.put_u8(kind);
        for (int i = 0; i < 2; ++i)
            e.put_u32(1);
        e.put_f32(1);
        e.put_string("x");
        e.put_vec3(0, 0, 0);
        e.put_f32(0);
        c->apply_body(e.bytes());
    }
    std::vector<vessarine::net::world_event_message> world_events;
    c->take_world_events(world_events);
    EXPECT_EQ(world_events.size(), 1u);
}

TEST(client_decoding, goods_and_progress)
{
    auto c = set_up_client();
    // "experience gained" twice in one frame adds the gains and keeps the rest of the last.
    const bytes& xp = body_of(message_kind::experience_gained);
    c->apply_body(xp);
    c->apply_body(xp);
    std::uint64_t second = 0;
    EXPECT_EQ(c->take_experience_gained(second), 50u);
    EXPECT_EQ(second, 3u);
    EXPECT_EQ(c->take_experience_gained(second), 0u);
    EXPECT_EQ(second, 3u);
    EXPECT_EQ(c->level(), 13u);
    EXPECT_EQ(c->attributes().get(attribute::strength), 9);
    EXPECT_EQ(c->school_points().at("fire"), 12);
    EXPECT_EQ(c->action_bar().slots[2], "heal");
    EXPECT_TRUE(c->take_action_bar_received());

    // Market: an empty page read whole empties; a refusal turns into its text.
    message_writer page(message_kind::market_page);
    page.put_u8(1);
    page.put_u16(0);
    c->apply_body(page.bytes());
    EXPECT_TRUE(c->market_offers().empty());
    EXPECT_TRUE(c->market_page_is_own());
    EXPECT_TRUE(c->take_market_page_received());
    for (auto [success, reason, text] : {std::tuple{1, 3, "done"}, std::tuple{0, 3, ""}, std::tuple{0, 40, ""}}) {
        message_writer result(message_kind::market_result);
        result.put_u8(std::uint8_t(success));
        result.put_u8(std::uint8_t(reason));
        result.put_u64(0);
        c->apply_body(result.bytes());
        const std::string expected = success ? text : std::string("refused: ") + refusal_text(std::uint8_t(reason));
        EXPECT_EQ(c->take_market_result(), expected);
    }

    // The drink result: an empty id keeps the last one.
    message_writer drink(message_kind::drink_result);
    drink.put_string("red_potion");
    drink.put_f32(70);
    c->apply_body(drink.bytes());
    message_writer empty_drink(message_kind::drink_result);
    empty_drink.put_string("");
    empty_drink.put_f32(10);
    c->apply_body(empty_drink.bytes());
    float health = 0;
    EXPECT_EQ(c->take_drink_result(health), "red_potion");
    EXPECT_EQ(health, 70);
    EXPECT_EQ(c->take_drink_result(health), "");
    EXPECT_EQ(health, 0);

    // The bag: coins of the own hero follow it.
    c->apply_body(body_of(message_kind::inventory));
    EXPECT_TRUE(c->take_inventory_received());
    EXPECT_EQ(c->inventory().coins(), 777);
    EXPECT_EQ(c->own_character().coins, 777u);

    // The copies are independent of the client's lists.
    auto skins = c->skins_owned();
    skins.clear();
    EXPECT_EQ(c->skins_owned().size(), 1u);
}

TEST(client_decoding, social_rules)
{
    auto c = set_up_client();
    // Chat: channel 5 dropped; the queue takes lines up to 512.
    auto chat = [](std::uint8_t channel) {
        message_writer w(message_kind::chat);
        w.put_u8(channel);
        w.put_string("a");
        w.put_string("hi");
        w.put_u8(0);
        return w.bytes();
    };
    c->apply_body(chat(5));
    EXPECT_TRUE(c->take_chat_lines().empty());
    for (int i = 0; i < 511; ++i)
        c->apply_body(chat(4));
    c->apply_body(chat(0));
    c->apply_body(chat(0));
    EXPECT_EQ(c->take_chat_lines().size(), 512u);

    // Guild ranks above 2 are leaders.
    message_writer guild(message_kind::guild_info);
    guild.put_string("G");
    guild.put_u8(7);
    guild.put_u16(1);
    guild.put_string("m");
    guild.put_string("rogue");
    guild.put_u16(1);
    guild.put_u64(1);
    guild.put_u8(200);
    guild.put_u8(1);
    c->apply_body(guild.bytes());
    EXPECT_EQ(c->guild().own_rank, 2);
    EXPECT_EQ(c->guild().members[0].rank, 2);

    // Letter results: 0 is the one success, 14 is dropped.
    for (std::uint8_t code : {0, 14}) {
        message_writer w(message_kind::letter_result);
        w.put_u8(code);
        w.put_u64(0);
        c->apply_body(w.bytes());
    }
    bool ok = false;
    EXPECT_EQ(c->take_letter_result(&ok), "Your letter is on its way.");
    EXPECT_TRUE(ok);
    EXPECT_EQ(c->take_letter_result(&ok), "");
    EXPECT_FALSE(ok);

    // "warchiefs" with no leaders still counts; the copy ages the durations.
    message_writer chiefs(message_kind::warchiefs);
    chiefs.put_u8(0);
    chiefs.put_u64(100);
    chiefs.put_u64(0);
    chiefs.put_u16(7);
    chiefs.put_u8(0);
    c->apply_body(chiefs.bytes());
    c->apply_body(chiefs.bytes());
    const warchief_state w = c->warchiefs();
    EXPECT_TRUE(w.received);
    EXPECT_EQ(w.message_count, 2u);
    EXPECT_EQ(w.term_days, 7u);
    EXPECT_LE(w.seconds_to_election_day, 100.0);
    EXPECT_GT(w.seconds_to_election_day, 90.0);
    EXPECT_EQ(w.seconds_to_voting_close, 0.0);

    // Reading a letter lowers the unread count at once.
    EXPECT_EQ(c->unread_letters(), 1);
    c->send_letter_read(900);
    EXPECT_EQ(c->unread_letters(), 0);
    EXPECT_EQ(c->letters_version(), 1u);
    c->apply_body(zorl::test::sign_in_messages()[2].body); // a hero list clears the letters
    EXPECT_TRUE(c->letters().empty());
    EXPECT_EQ(c->letters_version(), 0u);
}

TEST(client_decoding, advance_runs_the_clocks)
{
    auto c = set_up_client();
    // Shown at (10, 1, 20), reported at (20, 2, 30): every axis eases, the height too.
    c->apply_body(zorl::test::player_moved_body(zorl::test::other_player, 20, 30, 1));
    message_writer invite(message_kind::party_invited);
    invite.put_u32(8);
    invite.put_string("Hild");
    c->apply_body(invite.bytes());
    EXPECT_TRUE(c->party_invitation().pending);
    EXPECT_FLOAT_EQ(c->party_invitation().seconds_left, 30);

    c->advance(0.05f); // 60 % of the way
    EXPECT_FLOAT_EQ(c->players()[0].shown_x, 16);
    EXPECT_FLOAT_EQ(c->players()[0].shown_y, 1.6f);
    EXPECT_FLOAT_EQ(c->players()[0].shown_z, 26);
    c->advance(0.1f); // all the way
    EXPECT_FLOAT_EQ(c->players()[0].shown_x, 20);
    EXPECT_FLOAT_EQ(c->players()[0].shown_y, 2);
    EXPECT_FLOAT_EQ(c->players()[0].shown_z, 30);

    // 350 toward 10 at f = 0.5 turns through 360 to 0.
    c->players()[0].shown_facing = 350;
    c->players()[0].reported_facing = 10;
    c->advance(0.5f / 12);
    EXPECT_NEAR(std::fmod(c->players()[0].shown_facing, 360.0f), 0, 1e-3);

    c->apply_body(invite.bytes());
    c->advance(29.98f);
    EXPECT_TRUE(c->party_invitation().pending);
    c->advance(0.05f);
    EXPECT_FALSE(c->party_invitation().pending);
    EXPECT_EQ(c->party_invitation().inviter_name, "");

    message_writer raise(message_kind::raise_offer);
    raise.put_string("Gorm");
    raise.put_f32(1);
    c->apply_body(raise.bytes());
    c->advance(0.25f);
    EXPECT_FLOAT_EQ(c->raise_time_left(), 0.75f);
    c->advance(5);
    EXPECT_EQ(c->raise_time_left(), 0);
    message_writer no_name(message_kind::raise_offer);
    no_name.put_string("");
    no_name.put_f32(10);
    c->apply_body(no_name.bytes());
    EXPECT_EQ(c->raiser_name(), "Gorm");
    c->clear_raise_offer();
    EXPECT_EQ(c->raiser_name(), "");
}

} // namespace
} // namespace vessarine::net
