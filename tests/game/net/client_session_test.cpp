// A real client against the scripted loopback game server: sign-in, hero list,
// entering the world and a burst of every server kind; and every request checked
// against the bytes the server receives.
#include "game/net/client.h"
#include "game/net/protocol_texts.h"
#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <thread>

namespace vessarine::net {
namespace {

using zorl::test::bytes;
using zorl::test::scripted_session;
using zorl::test::session_log;
using zorl::test::test_game_server;

template <class F>
bool pump_until(client& c, F done, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        c.apply_received();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Signs in and enters the world through the scripted session; the log then holds
// "login" and "enter world".
void enter_world(client& c, const test_game_server& server, bool wait_for_burst)
{
    c.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pump_until(c, [&] { return c.state() == connection_state::connected; }));
    c.send_login("ardo", "secret");
    ASSERT_TRUE(pump_until(c, [&] { return c.characters().size() == 2; }));
    EXPECT_EQ(c.state(), connection_state::logged_in);
    c.send_enter_world(c.characters()[0].id);
    ASSERT_TRUE(pump_until(c, [&] { return c.state() == connection_state::playing; }));
    if (wait_for_burst) {
        ASSERT_TRUE(pump_until(c, [&] { return !c.gm_bosses().empty(); })); // the burst's last kind
    }
}

TEST(client_session, sign_in_hero_list_world_and_a_burst_of_every_kind)
{
    auto log = std::make_shared<session_log>();
    test_game_server server(scripted_session(log));
    client c;
    enter_world(c, server, true);

    // One look at each group.
    EXPECT_TRUE(c.is_game_master());
    EXPECT_EQ(c.own_unit_id(), zorl::test::own_unit);
    EXPECT_EQ(c.own_character().name, "Ardo");
    EXPECT_EQ(c.level_name(), "woods/edge"); // "travelled" came after "entered world"
    EXPECT_EQ(c.take_moved_to_level(), "woods/edge");
    ASSERT_EQ(c.players().size(), 2u); // Hild left, Ivo joined
    EXPECT_EQ(c.players()[0].class_name, "priest");
    EXPECT_EQ(c.players()[0].guild, "Bears");
    EXPECT_EQ(c.players()[0].movement_mode, 1);
    EXPECT_EQ(c.players()[1].movement_mode, 0); // mode 9
    EXPECT_EQ(c.health(), 55);
    EXPECT_EQ(c.own_statuses().list().size(), 2u);
    std::vector<vessarine::net::monster_event> monster_events;
    c.take_monster_events(monster_events);
    EXPECT_EQ(monster_events.size(), 8u);
    std::vector<vessarine::net::world_event_message> world_events;
    c.take_world_events(world_events);
    EXPECT_EQ(world_events.size(), 1u);
    EXPECT_EQ(c.take_loot_events().size(), 2u);
    EXPECT_EQ(c.inventory().coins(), 777);
    EXPECT_EQ(c.market_offers().size(), 2u);
    EXPECT_EQ(c.take_market_result(), "refused: " + std::string(refusal_text(3)));
    EXPECT_EQ(c.party().size(), 2u);
    EXPECT_EQ(c.guild().name, "Ravens");
    EXPECT_EQ(c.letters().size(), 2u);
    EXPECT_EQ(c.letters_version(), 2u);
    EXPECT_EQ(c.take_chat_lines().size(), 1u);
    EXPECT_TRUE(c.election().received);
    EXPECT_EQ(c.warchiefs().leaders.size(), 1u);
    EXPECT_EQ(c.own_guild_honour(), 4000u);
    EXPECT_EQ(c.skin_worn(), "skin_gold");
    EXPECT_EQ(c.level_access().size(), 2u);
    EXPECT_EQ(c.boosts_owned().size(), 1u);
    EXPECT_EQ(c.take_gm_replies().size(), 1u);
    EXPECT_EQ(c.take_placements().size(), 1u);

    // For review: the resulting state, and the stream the server sent after "enter
    // world" (tools/client_state_dump replays it).
    std::filesystem::create_directories(zorl::test::output_dir());
    std::ofstream(zorl::test::output_dir() / "client_session_state.txt") << c.dump_state();
    std::ofstream frames(zorl::test::output_dir() / "client_session.frames", std::ios::binary);
    for (const bytes& body : zorl::test::session_world_bodies()) {
        const bytes framed = zorl::test::frame_of(body);
        frames.write(reinterpret_cast<const char*>(framed.data()), std::streamsize(framed.size()));
    }

    const auto requests = log->requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0][0], std::uint8_t(message_kind::login));
    EXPECT_EQ(requests[1][0], std::uint8_t(message_kind::enter_world));
}

// Expected bodies written byte by byte, independently of the writer.
struct expect {
    bytes b;
    expect(message_kind kind) { b.push_back(std::uint8_t(kind)); }
    expect& u8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    expect& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    expect& u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    expect& f(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    expect& str(const std::string& s)
    {
        u32(std::uint32_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

TEST(client_session, requests_go_out_as_these_bytes)
{
    auto log = std::make_shared<session_log>();
    test_game_server server(scripted_session(log, false));
    client c;
    enter_world(c, server, false);
    ASSERT_TRUE(pump_until(c, [&] { return c.letters().size() == 1; })); // the level's state is in

    std::vector<bytes> expected;
    auto sent = [&expected](const expect& e) { expected.push_back(e.b); };

    // "move": one at the first 0.1 s mark, then nothing while nothing changes; a
    // change of motion alone goes at the next mark.
    for (int i = 0; i < 6; ++i)
        c.send_move(1, 2, 3, 90, motion::running, 0.05f);
    sent(expect(message_kind::move).f(1).f(2).f(3).f(90).u8(2));
    c.send_move(1, 2, 3, 90, motion::walking, 0.05f);
    c.send_move(1.005f, 2, 3, 90.4f, motion::walking, 0.05f);
    sent(expect(message_kind::move).f(1.005f).f(2).f(3).f(90.4f).u8(1));
    c.send_move(1.005f, 2, 3, 91, motion::walking, 0.1f);
    sent(expect(message_kind::move).f(1.005f).f(2).f(3).f(91).u8(1));

    c.send_travel("", 0, 0, 0, 0); // nothing
    c.send_travel("woods/edge", 1, 2, 3, 45);
    sent(expect(message_kind::travel).str("woods/edge").f(1).f(2).f(3).f(45));

    // The four casts: only the ground one carries a point and the radius.
    c.send_cast_at_monster("fireball", 1u << 30, 40, 0, 4, 3);
    sent(expect(message_kind::cast).str("fireball").u8(0).u32(1u << 30).f(0).f(0).f(0).f(0).f(40).u8(0).u8(4).f(3));
    c.send_cast_at_point("blizzard", 5, 0, 6, 4.5f, 12, 0, 0, 0);
    sent(expect(message_kind::cast).str("blizzard").u8(1).u32(0).f(5).f(0).f(6).f(4.5f).f(12).u8(0).u8(0).f(0));
    c.send_cast_untargeted("shout", 0, 2, 1, 10);
    sent(expect(message_kind::cast).str("shout").u8(2).u32(0).f(0).f(0).f(0).f(0).f(0).u8(2).u8(1).f(10));
    c.send_cast_at_player("heal", 7, 30, 1, 0, 0);
    sent(expect(message_kind::cast).str("heal").u8(3).u32(7).f(0).f(0).f(0).f(0).f(30).u8(1).u8(0).f(0));
    c.send_casting("fireball", 1.5f);
    sent(expect(message_kind::casting).str("fireball").f(1.5f));

    // Chat: 300 letters go as 255; 255 two-byte characters go whole; empty goes not at all.
    c.send_chat(1, std::string(300, 'a'));
    sent(expect(message_kind::chat).u8(1).str(std::string(255, 'a')));
    std::string accents;
    for (int i = 0; i < 256; ++i)
        accents += "\xc3\xa9";
    c.send_chat(2, accents.substr(0, 510));
    sent(expect(message_kind::chat).u8(2).str(accents.substr(0, 510)));
    c.send_chat(2, accents);
    sent(expect(message_kind::chat).u8(2).str(accents.substr(0, 510)));
    c.send_chat(0, "");

    // Letters: 6 items go (a negative count as 0), 7 do not.
    std::vector<bag_slot> items(6, bag_slot{"herb", 2, 1, 0});
    items[5].count = -3;
    c.send_letter("Gorm", "Hi", "Text", items);
    expect letter(message_kind::letter_send);
    letter.str("Gorm").str("Hi").str("Text").u8(6);
    for (int i = 0; i < 5; ++i)
        letter.str("herb").u8(1).u32(2);
    letter.str("herb").u8(1).u32(0);
    sent(letter);
    items.push_back(items[0]);
    c.send_letter("Gorm", "Hi", "Text", items);

    // The market: an empty id or a count of 0 sends nothing.
    c.send_market_sell("", 0, 1, 10);
    c.send_market_sell("sword", 0, 0, 10);
    c.send_market_sell("sword", 2, 1, 99);
    sent(expect(message_kind::market_sell).str("sword").u8(2).u32(1).u64(99));
    c.send_trader_sell("Smith", "axe", 1, 3);
    sent(expect(message_kind::trader_sell).str("Smith").str("axe").u8(1).u32(3));

    // Progression and the rest.
    c.send_add_stat(attribute::strength);
    sent(expect(message_kind::spend_point).u8(0).str("strength"));
    c.send_reset_skills();
    sent(expect(message_kind::spend_point).u8(3).str(""));
    skill_bar bar;
    bar.set(1, "fireball");
    c.send_action_bar(bar);
    sent(expect(message_kind::set_action_bar).str("," + std::string("fireball") + std::string(30, ',')));
    c.send_guild_promote("Gorm", 1);
    sent(expect(message_kind::guild_promote).str("Gorm").u8(1));
    c.send_party_answer(true);
    sent(expect(message_kind::party_answer).u8(1));
    c.send_letter_read(900);
    sent(expect(message_kind::letter_read).u64(900));
    c.send_election_vote(31);
    sent(expect(message_kind::election_vote).u64(31));
    c.send_gm_command(5, "woods/edge");
    sent(expect(message_kind::gm_command).u8(5).str("woods/edge"));
    c.send_rest(true);
    sent(expect(message_kind::rest).u8(1));

    // Leaving the world: the message, then "logged in" without players or party; the
    // requests that need the world send nothing any more, the guild ones still go.
    c.leave_world();
    sent(expect(message_kind::leave_world));
    EXPECT_EQ(c.state(), connection_state::logged_in);
    EXPECT_TRUE(c.players().empty());
    EXPECT_TRUE(c.party().empty());
    c.send_respawn();
    c.send_chat(0, "hello");
    c.send_move(9, 9, 9, 0, motion::standing, 1);
    c.send_guild_leave();
    sent(expect(message_kind::guild_leave));
    c.send_login_token("a.b.c");
    sent(expect(message_kind::login_token).str("a.b.c"));
    EXPECT_EQ(c.web_token(), "a.b.c");

    ASSERT_TRUE(log->wait_requests(2 + expected.size()));
    c.stop();
    ASSERT_TRUE(server.wait_scripts(1));
    const auto requests = log->requests();
    ASSERT_GE(requests.size(), 2 + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[2 + i], expected[i]) << "request " << i << ", kind " << int(expected[i][0]);
    }
    // "logged in" and the hero list answered the token: nothing else came.
    EXPECT_EQ(requests.size(), 2 + expected.size());
}

TEST(client_session, requests_change_what_they_name_first)
{
    client c;
    // A party answer outside the world still drops the invitation.
    message_writer invite(message_kind::party_invited);
    invite.put_u32(8);
    invite.put_string("Hild");
    c.apply_body(invite.bytes());
    ASSERT_TRUE(c.party_invitation().pending);
    c.send_party_answer(false);
    EXPECT_FALSE(c.party_invitation().pending);
    EXPECT_EQ(c.party_invitation().inviter_id, 0u);

    // "login" forgets the kept token, the skins owned and the skin worn; the guild
    // answer forgets the invitation.
    c.send_login_token("t.o.k");
    for (const zorl::test::server_message& m : zorl::test::every_server_kind()) {
        if (m.kind == message_kind::skins_owned || m.kind == message_kind::skin_worn ||
            m.kind == message_kind::guild_invited) {
            c.apply_body(m.body);
        }
    }
    ASSERT_FALSE(c.skins_owned().empty());
    c.send_credentials(false, "ardo", "pw");
    EXPECT_EQ(c.web_token(), "");
    EXPECT_TRUE(c.skins_owned().empty());
    EXPECT_EQ(c.skin_worn(), "");
    ASSERT_EQ(c.guild_invitation().guild_name, "Bears");
    c.send_guild_answer(true);
    EXPECT_EQ(c.guild_invitation().guild_name, "");
    EXPECT_EQ(c.guild_invitation().inviter_name, "");
}

// Decoded bodies go back to the connection, whose later frames fill their storage:
// short lines after long ones (and long after short), one a pass or several, arrive
// exactly as sent.
TEST(client_session, frames_filling_reused_bodies_arrive_exactly)
{
    auto log = std::make_shared<session_log>();
    test_game_server server(zorl::test::live_session(log));
    client c;
    enter_world(c, server, false);
    const std::vector<std::vector<std::string>> rounds = {
        {std::string(250, 'x')}, {"hi"}, {std::string(200, 'y'), "a", std::string(120, 'z')}, {"b", "cd"},
        {std::string(240, 'w')}, {"e"}};
    for (const std::vector<std::string>& texts : rounds) {
        for (const std::string& text : texts)
            log->send(zorl::test::chat_body(1, "Gorm", text));
        std::vector<chat_line> lines;
        ASSERT_TRUE(pump_until(c, [&] {
            for (chat_line& line : c.take_chat_lines())
                lines.push_back(std::move(line));
            return lines.size() >= texts.size();
        }));
        ASSERT_EQ(lines.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(lines[i].sender, "Gorm");
            EXPECT_EQ(lines[i].text, texts[i]);
        }
    }
    c.stop();
}

TEST(client_session, a_new_connection_forgets_the_last_accounts_belongings)
{
    auto log = std::make_shared<session_log>();
    test_game_server server(scripted_session(log));
    client c;
    enter_world(c, server, true);
    ASSERT_FALSE(c.letters().empty());
    ASSERT_FALSE(c.skins_owned().empty());
    c.stop();

    // Whichever way the next account signs in, nothing of this one shows under it.
    c.connect("127.0.0.1", zorl::test::closed_port());
    EXPECT_TRUE(c.characters().empty());
    EXPECT_TRUE(c.players().empty());
    EXPECT_TRUE(c.party().empty());
    EXPECT_TRUE(c.letters().empty());
    EXPECT_TRUE(c.market_offers().empty());
    EXPECT_EQ(c.guild().name, "");
    EXPECT_TRUE(c.skins_owned().empty());
    EXPECT_TRUE(c.boosts_owned().empty());
    EXPECT_EQ(c.inventory().coins(), 0);
    EXPECT_EQ(c.level_name(), "");
    EXPECT_EQ(c.own_character().name, "");
    EXPECT_FALSE(c.take_entered_world());
    c.stop();
}

} // namespace
} // namespace vessarine::net
