// The guild window and its election tab against the loopback game server: the
// client plays, the guild, side-leader and election states are fed to it as the
// server's messages, and what the window sends is read back from the server's log of
// requests, decoded and asserted.
#include "game/net/client.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"
#include "game/ui/election.h"
#include "game/ui/guild_panel.h"

#include "tests/support/imgui_frame.h"
#include "tests/support/test_game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace vessarine {
namespace {

using net::message_kind;
using zorl::test::bytes;
using zorl::test::squeezed;

using zorl::test::shows;

// The ranks are 0 for a plain member, 1 for an officer and 2 for the leader. Rows with about set
// make up the second number in "5 members, 3 about".
struct guild_row {
    const char* name;
    std::uint8_t rank;
    bool about;
};

// Builds the message that apply_body takes as if the server had sent it. The player's own rank is
// written apart from the rows, so a test can make the two disagree.
bytes guild_body(const std::string& name, std::uint8_t own_rank, const std::vector<guild_row>& rows)
{
    net::message_writer w(message_kind::guild_info);
    w.put_string(name);
    w.put_u8(own_rank);
    // The count goes ahead of the rows and comes from the same vector, so the two cannot differ
    // unless there are more than 65,535 rows.
    w.put_u16(static_cast<std::uint16_t>(rows.size()));
    for (const guild_row& r : rows) {
        w.put_string(r.name);
        w.put_string("warrior");
        w.put_u16(20);
        w.put_u64(300);
        w.put_u8(r.rank);
        w.put_u8(r.about ? 1 : 0);
    }
    return w.bytes();
}

// One humans' leader (empty name: none), election day when to_election is 0.
bytes warchiefs_body(const std::string& leader, std::uint64_t to_election, std::uint64_t to_close)
{
    net::message_writer w(message_kind::warchiefs);
    w.put_u8(1);
    for (const std::string& text : {std::string("humans"), leader, std::string("Ravens"), std::string("rogue"),
                                    std::string(""), std::string("")}) // side .. weapon
        w.put_string(text);
    w.put_u8(0);
    w.put_string("");
    w.put_u8(0);
    w.put_u8(1);
    w.put_u64(to_election);
    w.put_u64(to_close);
    w.put_u16(14);
    w.put_u8(0);
    return w.bytes();
}

// Makes an election with two fixed candidates, Gorm as 31 and Hild as 32. A voted_for of 0 means
// that no vote has been given, and 32 marks Hild's row as the player's choice.
bytes election_body(bool may_vote, bool standing, std::uint64_t voted_for)
{
    net::message_writer w(message_kind::election_info);
    w.put_u64(0);
    // The closing time shown in the window does not come from here: the vote test reads 1 h 30
    // min, which is the 5400 given to warchiefs_body.
    w.put_u64(3600);
    w.put_u8(may_vote ? 1 : 0);
    w.put_u8(standing ? 1 : 0);
    w.put_u64(voted_for);
    // This count must match the number of candidate() calls below, or the reader would stop early
    // or run past the end.
    w.put_u16(2);
    const auto candidate = [&](std::uint64_t id, const char* name, std::uint32_t votes) {
        w.put_u64(id);
        w.put_string(name);
        w.put_string("Wolves");
        w.put_string("warrior");
        w.put_u16(40);
        w.put_u64(0);
        w.put_u32(votes);
    };
    candidate(31, "Gorm", 12);
    candidate(32, "Hild", 7);
    return w.bytes();
}

struct social_guild : ::testing::Test {
    // Goes through connecting, login and entering the world, waiting for each to finish, since the
    // next one uses its result: characters()[0] exists only once the list has come. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        connection.connect("127.0.0.1", server.port());
        ASSERT_TRUE(pump_until([&] { return connection.state() == net::connection_state::connected; }));
        connection.send_login("ardo", "secret");
        ASSERT_TRUE(pump_until([&] { return !connection.characters().empty(); }));
        connection.send_enter_world(connection.characters()[0].id);
        ASSERT_TRUE(pump_until([&] { return connection.state() == net::connection_state::playing; }));
        // The world's own state (the guild among it) has arrived; what the tests feed
        // in after it holds.
        ASSERT_TRUE(pump_until([&] { return !connection.guild().name.empty(); }));
        panel.set_open(true);
    }
    // Runs even when SetUp failed half way, so the connection is stopped in that case too.
    void TearDown() override { connection.stop(); }

    // Applies what has been received and then checks done, again and again, until it holds or 30 s
    // are over. The return value must be checked, because running out of time is reported only as
    // false.
    template <class F>
    bool pump_until(F done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // This comes before the check because the conditions read client state that changes
            // only once received messages are applied.
            connection.apply_received();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Every request the server logged, once a marker sent now has arrived.
    std::vector<bytes> requests_so_far()
    {
        // The number makes each marker different, so a marker left in the log by an earlier call
        // cannot end this wait too soon.
        const std::string marker = "marker" + std::to_string(++markers);
        // The marker goes out after everything the window has sent so far. Once it is in the log,
        // a request that is missing was not sent, which is what lets the tests assert that nothing
        // went out.
        connection.send_drink(marker);
        std::vector<bytes> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            seen = log->requests();
            for (const bytes& b : seen) {
                net::message_reader r(b);
                // The kind is checked first because other requests need not begin with a string,
                // and the && keeps get_string from being called on them.
                if (r.kind() == message_kind::drink && r.get_string() == marker)
                    return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Marks the test as failed without ending it, so the caller still gets the last log that
        // was read.
        ADD_FAILURE() << "the marker never arrived";
        return seen;
    }
    // The first byte of a message is its kind. The log is not emptied between calls, so a count
    // taken here covers the whole test and not just what followed the last press.
    std::vector<bytes> of_kind(message_kind kind)
    {
        std::vector<bytes> out;
        for (const bytes& b : requests_so_far())
            if (!b.empty() && message_kind(b[0]) == kind)
                out.push_back(b);
        return out;
    }

    // The returned function reads the fixture's members when it is called, so a new value in coins
    // or at_guild_master takes effect on the next frame drawn.
    std::function<void()> drawing()
    {
        return [this] { panel.draw(connection, at_guild_master, coins, "Ardo"); };
    }
    // Occurrences count from 0, so 1 means the second place where the text is drawn. A failed
    // ASSERT leaves only this helper, and the test goes on without the press.
    void click_text(const std::string& text, int occurrence = 0)
    {
        ui.step(drawing(), 4); // tables fit their columns over their first frames
        ImVec2 at;
        ASSERT_TRUE(ui.text_centre(text, at, occurrence)) << text << " in " << ui.drawn_text();
        ui.click(at, drawing());
        ui.step(drawing()); // what the press changed shows from the next frame
    }
    void election_tab()
    {
        panel.open_on_election();
        ui.step(drawing(), 4);
    }

    // The order of these members matters: the log must exist before the server that is built with
    // it, and on destruction the connection goes before the server it talks to.
    std::shared_ptr<zorl::test::session_log> log = std::make_shared<zorl::test::session_log>();
    zorl::test::test_game_server server{zorl::test::scripted_session(log, false)};
    net::client connection;
    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    guild_panel panel;
    bool at_guild_master = true;
    std::int64_t coins = 0;
    int markers = 0;
};

// Despite the name there are five rows, three of them about. Ardo, the player, comes first so that
// the tests can set his rank through rows[0].
const std::vector<guild_row> four = {
    {"Ardo", 0, true}, {"Bo", 2, true}, {"Cara", 1, false}, {"Dag", 0, true}, {"Eli", 0, false}};

// Moves on by one character after each find, so overlapping finds count as well: "aa" is in "aaa"
// twice. It looks for parts of words, so a longer word containing the one sought adds to the
// count.
int count_of(const std::string& drawn, const std::string& word)
{
    int n = 0;
    for (std::size_t at = drawn.find(word); at != std::string::npos; at = drawn.find(word, at + 1))
        ++n;
    return n;
}

TEST_F(social_guild, buttons_by_rank)
{
    const struct {
        std::uint8_t own_rank;
        // With the rows of this test, an officer may remove Dag and Eli. For the leader, Bo drops
        // to a plain member, so Bo, Dag and Eli can be promoted, Cara alone can be demoted, and
        // those four can be removed.
        int promote, demote, remove;
        bool asks_in;
    } cases[] = {
        {0, 0, 0, 0, false}, // a plain member: no action column, no asking in
        {1, 0, 0, 2, true},  // an officer removes plain members only
        {2, 3, 1, 4, true},  // the leader: everybody but the player
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.own_rank));
        // Works on a copy, so that the ranks changed for one case do not carry over into the next.
        std::vector<guild_row> rows = four;
        rows[0].rank = c.own_rank;
        if (c.own_rank == 2)
            rows[1].rank = 0; // one leader to a guild
        connection.apply_body(guild_body("Wolves", c.own_rank, rows));
        ui.step(drawing(), 4); // a table fits its columns over its first frames
        const std::string drawn = ui.drawn_text();
        EXPECT_EQ(count_of(drawn, "promote"), c.promote);
        EXPECT_EQ(count_of(drawn, "demote"), c.demote);
        EXPECT_EQ(count_of(drawn, "remove"), c.remove);
        EXPECT_EQ(shows(drawn, "Ask them in"), c.asks_in);
        EXPECT_TRUE(shows(drawn, "5 members, 3 about"));
    }
}

TEST_F(social_guild, presses_send_at_once)
{
    // The player's own rank of 2 is what brings the leader's buttons, although Ardo's row still
    // says 0 and Bo's says 2.
    connection.apply_body(guild_body("Wolves", 2, four));
    click_text("promote"); // Cara is an officer: the first "promote" is Dag's
    click_text("remove");  // Bo leads: the first "remove" is Cara's
    std::strcpy(panel.ask_name, "Finn");
    click_text("Ask them in");
    // The field is emptied by the press itself, without waiting for the server to answer.
    EXPECT_EQ(panel.ask_name[0], '\0');

    const std::vector<bytes> promotes = of_kind(message_kind::guild_promote);
    ASSERT_EQ(promotes.size(), 1u);
    net::message_reader promote(promotes[0]);
    EXPECT_EQ(promote.get_string(), "Dag");
    EXPECT_EQ(promote.get_u8(), 1);
    const std::vector<bytes> kicks = of_kind(message_kind::guild_kick);
    ASSERT_EQ(kicks.size(), 1u);
    net::message_reader kick(kicks[0]);
    EXPECT_EQ(kick.get_string(), "Cara");
    const std::vector<bytes> invites = of_kind(message_kind::guild_invite);
    ASSERT_EQ(invites.size(), 1u);
    net::message_reader invite(invites[0]);
    EXPECT_EQ(invite.get_string(), "Finn");
}

TEST_F(social_guild, the_three_leave_questions)
{
    const struct {
        std::uint8_t own_rank;
        std::size_t members;
        const char* question;
    } cases[] = {
        {2, 1, "Leave? With nobody left, the guild is gone."},
        {2, 3, "Leave? The guild passes to its most honoured officer."},
        {1, 3, "Leave the guild?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        // Takes the first rows of the list: one row is Ardo alone, three are Ardo, Bo and the
        // officer Cara.
        std::vector<guild_row> rows(four.begin(), four.begin() + static_cast<std::ptrdiff_t>(c.members));
        rows[0].rank = c.own_rank;
        connection.apply_body(guild_body("Wolves", c.own_rank, rows));
        // Closes a question that an earlier case may have left open, so the press below starts
        // from the same state each time.
        panel.confirm_leave = false;
        click_text("Leave the guild");
        EXPECT_TRUE(shows(ui.drawn_text(), c.question));
        click_text("Stay");
    }
    // Three questions were opened and each was answered with "Stay", so neither opening nor
    // declining one may send anything.
    EXPECT_TRUE(of_kind(message_kind::guild_leave).empty());
    click_text("Leave the guild");
    click_text("Yes, leave");
    EXPECT_EQ(of_kind(message_kind::guild_leave).size(), 1u);
    EXPECT_FALSE(panel.confirm_leave);
}

TEST_F(social_guild, founding_takes_100000_coins)
{
    // An empty name means no guild. It replaces the guild that SetUp waited for, and only then
    // does the window offer to found one.
    connection.apply_body(guild_body("", 0, {}));
    std::strcpy(panel.found_name, "Owls");
    // One coin short: the press below must send nothing and must leave the typed name in place for
    // another try.
    coins = 99'999;
    ui.step(drawing(), 2);
    EXPECT_TRUE(shows(ui.drawn_text(), "You are carrying 99,999."));
    click_text("Found it -- 100,000 coins");
    EXPECT_TRUE(of_kind(message_kind::guild_create).empty());
    EXPECT_STREQ(panel.found_name, "Owls");

    coins = 100'000;
    click_text("Found it -- 100,000 coins");
    const std::vector<bytes> creates = of_kind(message_kind::guild_create);
    ASSERT_EQ(creates.size(), 1u);
    net::message_reader create(creates[0]);
    EXPECT_EQ(create.get_string(), "Owls");
    EXPECT_EQ(panel.found_name[0], '\0');
    // The line about the coins carried belongs to the shortage and goes once the price is covered.
    EXPECT_FALSE(shows(ui.drawn_text(), "You are carrying"));

    at_guild_master = false;
    EXPECT_TRUE(shows(ui.text_of(drawing()), "Guilds are founded at a guild master."));
}

TEST_F(social_guild, invitation_answers_and_outside_names)
{
    net::message_writer w(message_kind::guild_invited);
    w.put_string("%s%n##x");
    w.put_string("Hild");
    connection.apply_body(w.bytes());
    // The same awkward name is used for a member and for the inviting guild, so it has to be drawn
    // twice in one frame, once by each window.
    connection.apply_body(guild_body("Wolves", 2, {{"Ardo", 2, true}, {"%s%n##x", 0, true}}));
    const auto both = [&] {
        drawing()();
        panel.draw_invitation(connection);
    };
    ui.step(both, 4);
    const std::string drawn = ui.drawn_text();
    EXPECT_TRUE(shows(drawn, "Hild asks you to join"));
    EXPECT_EQ(count_of(drawn, "%s%n##x"), 2) << drawn;
    ImVec2 at;
    ASSERT_TRUE(ui.text_centre("No thanks", at));
    ui.click(at, both);
    const std::vector<bytes> answers = of_kind(message_kind::guild_answer);
    ASSERT_EQ(answers.size(), 1u);
    // Byte 0 is the message kind and byte 1 the answer, with 0 for a refusal.
    EXPECT_EQ(answers[0].at(1), 0);
    // The test applies no message after the press, so the invitation goes away without waiting for
    // the server.
    EXPECT_TRUE(connection.guild_invitation().inviter_name.empty());
}

TEST(social_election_duration, minutes_rounded_up)
{
    // Seconds are rounded up to whole minutes before they are split, with 1 min as the least. So
    // 86341 s becomes 1440 min, which is 1 day 0 h and not 23 h 60 min. From a day on the minutes
    // are dropped: 200000 s is 3334 min, or 2 days 7 h and 34 min left unsaid.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{90, "2 min"},          {3600, "1 h 0 min"},  {86400, "1 day 0 h"},  {200000, "2 days 7 h"},
                 {0, "1 min"},           {-50, "1 min"},       {1, "1 min"},          {3601, "1 h 1 min"},
                 {86340, "23 h 59 min"}, {86341, "1 day 0 h"}, {172800, "2 days 0 h"}};
    for (const auto& c : cases)
        EXPECT_EQ(format_duration(c.seconds), c.text) << c.seconds;
}

TEST_F(social_guild, the_election_is_asked_for_every_3_seconds_while_shown)
{
    election_tab();
    ui.step(drawing(), 60 * 7); // 7 s of frames: asks past 3 s and past 6 s
    EXPECT_EQ(of_kind(message_kind::election_ask).size(), 2u);
    panel.set_open(false);
    // Four more seconds would be enough for another ask, so the unchanged total of 2 shows that a
    // closed window stays quiet.
    ui.step(drawing(), 60 * 4);
    EXPECT_EQ(of_kind(message_kind::election_ask).size(), 2u);
}

TEST_F(social_guild, an_election_day_vote_goes_once)
{
    // An election 0 s away is election day, and 5400 s to the close are the 1 h 30 min expected
    // below.
    connection.apply_body(warchiefs_body("Ardo", 0, 5400));
    connection.apply_body(election_body(true, false, 0));
    election_tab();
    std::string drawn = ui.drawn_text();
    EXPECT_TRUE(shows(drawn, "Today is election day."));
    EXPECT_TRUE(shows(drawn, "Voting closes in 1 h 30 min."));
    EXPECT_TRUE(shows(drawn, "You have a vote: one, and it cannot be taken back."));
    // Asks also go out by the clock while the tab is shown, so the test compares with the count
    // before the press and does not expect a fixed number.
    const std::size_t asks_before = of_kind(message_kind::election_ask).size();
    click_text("Vote", 1); // Hild's
    EXPECT_EQ(panel.last_election_ask > 0, true) << "asked again on the frame after the vote";
    const std::vector<bytes> votes = of_kind(message_kind::election_vote);
    ASSERT_EQ(votes.size(), 1u);
    net::message_reader vote(votes[0]);
    EXPECT_EQ(vote.get_u64(), 32u);
    EXPECT_GT(of_kind(message_kind::election_ask).size(), asks_before);

    // The server's answer: the vote is given, and no button is left.
    connection.apply_body(election_body(true, false, 32));
    ui.step(drawing(), 4);
    drawn = ui.drawn_text();
    // The search minds capitals: the button's "Vote" must be gone, while "your vote" and "Your
    // vote is given." are on the screen.
    EXPECT_FALSE(shows(drawn, "Vote"));
    EXPECT_TRUE(shows(drawn, "your vote"));
    EXPECT_TRUE(shows(drawn, "Your vote is given."));
}

TEST_F(social_guild, no_vote_before_election_day_or_away_from_a_guild_master)
{
    connection.apply_body(election_body(true, false, 0));
    // 90 s are rounded up to 2 min, and the empty leader name gives the line about having no
    // Warchief.
    connection.apply_body(warchiefs_body("", 90, 0));
    election_tab();
    std::string drawn = ui.drawn_text();
    EXPECT_TRUE(shows(drawn, "Election day is in 2 min."));
    EXPECT_TRUE(shows(drawn, "The humans have no Warchief."));
    EXPECT_TRUE(shows(drawn, "You have a vote. It is given on election day, at a guild master."));
    EXPECT_FALSE(shows(drawn, "Vote"));

    // It is election day now, so being away from a guild master is all that still holds the button
    // back.
    connection.apply_body(warchiefs_body("Ardo", 0, 600));
    at_guild_master = false;
    drawn = ui.text_of(drawing());
    EXPECT_TRUE(shows(drawn, "You have a vote. Give it at a guild master."));
    EXPECT_FALSE(shows(drawn, "Vote"));
    EXPECT_TRUE(shows(drawn, "Ardo of Ravens is Warchief of the humans"));
}

TEST_F(social_guild, standing_is_confirmed_first)
{
    connection.apply_body(guild_body("Wolves", 2, {{"Ardo", 2, true}}));
    connection.apply_body(warchiefs_body("", 0, 600));
    connection.apply_body(election_body(false, false, 0));
    // One coin short of the price, with every other condition for standing already met.
    coins = 499'999;
    election_tab();
    EXPECT_TRUE(shows(ui.drawn_text(), "You are carrying 499,999."));
    click_text("Stand for Warchief -- 500,000 coins");
    EXPECT_FALSE(panel.confirm_stand) << "disabled while short of coins";

    coins = 500'000;
    click_text("Stand for Warchief -- 500,000 coins");
    EXPECT_TRUE(panel.confirm_stand);
    EXPECT_TRUE(shows(ui.drawn_text(), "Stand? The 500,000 coins are not given back, win or lose."));
    // The first press only opens the question, and the request waits for "Yes, stand".
    EXPECT_TRUE(of_kind(message_kind::election_stand).empty());
    click_text("Not now");
    EXPECT_FALSE(panel.confirm_stand);
    click_text("Stand for Warchief -- 500,000 coins");
    click_text("Yes, stand");
    // The total is 1 although the question was opened twice, so "Not now" sent nothing.
    EXPECT_EQ(of_kind(message_kind::election_stand).size(), 1u);
    EXPECT_FALSE(panel.confirm_stand);

    // Anybody but a guild's leader is told who may stand.
    connection.apply_body(guild_body("Wolves", 1, {{"Ardo", 1, true}}));
    // The coins still cover the price here, so the rank of officer alone brings up this line.
    EXPECT_TRUE(shows(ui.text_of(drawing()), "Only the leader of a guild may stand, for 500,000 coins."));
}

} // namespace
} // namespace vessarine
