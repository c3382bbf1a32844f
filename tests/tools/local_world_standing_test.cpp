// A hero's standing in the local test server's world: points spent and reset, the
// action bar kept, the honour board, and the Warchief's election (asked about,
// stood in and voted in by a veteran written into the world's file).
#include "tests/support/world_fixture.h"

#include "game/world/stats.h"

#include <algorithm>
#include <fstream>

namespace zorl::test {
namespace {

using vessarine::attribute;

// Checks what the world keeps about a hero by sending requests and reading the client's state once
// the answer is in. Requests that change points or the bar go through answered, which uses the
// arrival of an action bar as the sign of a fresh standing; the others wait on the value itself or
// on a refusal. Two tests go through a second entry to show what outlasts a session, and the last
// also edits the save file between two runs of the world.
struct local_world_standing : world_fixture {
    // Sends the request and waits for the standing it is answered with.
    static bool answered(world_player& p, const std::function<void()>& request)
    {
        // Takes any mark left by the entry or an earlier request. Left in place, it would end the
        // wait below before this request was answered.
        p.c.take_action_bar_received();
        request();
        return p.until([&] { return p.c.take_action_bar_received(); });
    }
};

TEST_F(local_world_standing, points_go_where_the_class_may_put_them_and_come_back_on_a_reset)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    vessarine::net::client& c = ann->c;
    // Health before any point is spent, the base for both the gain and the reset below.
    const float top = c.max_health();

    // The bag carries the hero's attributes as they stand: its level's and its points'.
    const vessarine::attributes made = vessarine::base_attributes("magician", 1);
    ASSERT_EQ(c.inventory().wearer_attributes(), made);
    // The first number picks the action: 0 puts a stat point into an attribute, 1 a skill point
    // into a school, 2 takes the stat points back and 3 the skill points. The resets need no name.
    ASSERT_TRUE(answered(*ann, [&] { c.send_spend_point(0, "health"); }));
    EXPECT_EQ(c.stat_points(), 0u);
    EXPECT_EQ(c.attributes().get(attribute::health), 1);
    // One point in health is worth 6 maximum health. Maximum health and the bag's attributes are
    // waited for one by one, as the standing alone does not show that they have come.
    ASSERT_TRUE(ann->until([&] { return c.max_health() == top + 6; }));
    ASSERT_TRUE(ann->until(
        [&] { return c.inventory().wearer_attributes().get(attribute::health) == made.get(attribute::health) + 1; }));
    EXPECT_EQ(c.health(), top + 6) << "the new health is had at once";
    c.send_spend_point(0, "strength");
    ASSERT_TRUE(ann->until([&] { return ann->refused("No stat point can go there."); }));
    ASSERT_TRUE(answered(*ann, [&] { c.send_spend_point(2, ""); }));
    // The single point is back, so a new hero has one stat point to spend.
    EXPECT_EQ(c.stat_points(), 1u);
    EXPECT_EQ(c.attributes().get(attribute::health), 0);
    ASSERT_TRUE(ann->until([&] { return c.max_health() == top; }));
    ASSERT_TRUE(ann->until([&] { return c.inventory().wearer_attributes() == made; }));

    ASSERT_TRUE(answered(*ann, [&] { c.send_spend_point(1, "fire"); }));
    EXPECT_EQ(c.skill_points(), 0u);
    EXPECT_EQ(c.school_points().at("fire"), 1);
    ASSERT_TRUE(answered(*ann, [&] { c.send_spend_point(3, ""); }));
    EXPECT_EQ(c.skill_points(), 1u);
    EXPECT_TRUE(c.school_points().empty());
    for (const char* school : {"holy", "no_school"}) {
        // Both schools get the same refusal text. Without emptying the chat, the line for "holy"
        // would also satisfy the wait for "no_school".
        ann->chat.clear();
        c.send_spend_point(1, school);
        ASSERT_TRUE(ann->until([&] { return ann->refused("No skill point can go there."); })) << school;
    }
    // The reset had given the point back before these tries, so they were refused for the school
    // and not for want of a point, and neither used it up.
    EXPECT_EQ(c.skill_points(), 1u);
}

TEST_F(local_world_standing, the_action_bar_sent_comes_back_and_is_kept_for_the_next_entry)
{
    start();
    {
        // The client goes away at the end of this block, so the bar read afterwards comes from
        // what the world kept and not from this session.
        auto ann = enter("ann", "Tess");
        ASSERT_TRUE(ann);
        EXPECT_EQ(ann->c.action_bar().slots[0], "fire_staff");
        vessarine::skill_bar bar = ann->c.action_bar();
        // The staff moves from slot 0 to slot 9, and slot 3 gets the potion; these are the two
        // slots looked at after the second entry.
        bar.swap(0, 9);
        bar.set(3, "potion_health_small");
        ASSERT_TRUE(answered(*ann, [&] { ann->c.send_action_bar(bar); }));
        EXPECT_EQ(ann->c.action_bar().to_text(), bar.to_text());
    }
    // Takes just the account, since the hero already exists; enter is given a hero's name as well.
    auto again = enter_kept("ann");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->c.action_bar().slots[9], "fire_staff");
    EXPECT_EQ(again->c.action_bar().slots[3], "potion_health_small");
}

TEST_F(local_world_standing, the_board_ranks_by_honour_with_the_heros_own_place_and_guild)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    // Founded before the board is asked for, so that the guild ladder has Tess's guild to rank.
    ann->c.send_guild_create("Night Watch");
    ASSERT_TRUE(ann->until([&] { return ann->c.guild().name == "Night Watch"; }));
    ann->c.send_ask_board();
    ASSERT_TRUE(ann->until([&] { return !ann->c.honour_ladder().empty(); }));
    // A copy, so the iterators below belong to one unchanging list.
    const auto heroes = ann->c.honour_ladder();
    EXPECT_EQ(heroes[0].name, "Aldric");
    EXPECT_EQ(heroes[0].honour, 5200u);
    EXPECT_TRUE(
        std::is_sorted(heroes.begin(), heroes.end(), [](const auto& a, const auto& b) { return a.honour > b.honour; }));
    const auto tess = std::find_if(heroes.begin(), heroes.end(), [](const auto& r) { return r.name == "Tess"; });
    // A hero who has just come into the world is listed too, not just those with honour to show.
    ASSERT_NE(tess, heroes.end());
    EXPECT_EQ(ann->c.own_guild_name(), "Night Watch");
    EXPECT_EQ(ann->c.own_guild_honour(), 0u);
    const auto guilds = ann->c.guild_ladder();
    ASSERT_EQ(guilds.size(), 3u);
    EXPECT_EQ(guilds[0].guild, "Lanterns");
    // Places count from 1: with three guilds and no honour of its own, Night Watch is third, at
    // index 2 of the ladder.
    EXPECT_EQ(ann->c.own_guild_place(), 3u);
}

TEST_F(local_world_standing, before_election_day_the_side_has_its_candidates_and_no_vote_or_stand_is_taken)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    ann->c.send_election_ask();
    ASSERT_TRUE(ann->until([&] { return ann->c.election().received; }));
    const auto e = ann->c.election();
    // Seconds still to go: 53 hours are 190,800 and 77 hours are 277,200, so the day lasts 24
    // hours. The margin of 60 allows for time spent since the world started.
    EXPECT_NEAR(e.first_seconds, 53 * 3600, 60);
    EXPECT_NEAR(e.second_seconds, 77 * 3600, 60); // the day's end
    EXPECT_FALSE(e.may_vote);
    EXPECT_FALSE(e.standing);
    ASSERT_EQ(e.candidates.size(), 2u) << "the humans' own";
    EXPECT_EQ(e.candidates[0].name, "Aldric");
    EXPECT_EQ(e.candidates[0].guild, "Lanterns");
    EXPECT_EQ(e.candidates[0].votes, 12u);
    EXPECT_EQ(e.candidates[1].name, "Wren");

    // The candidate is a real one of her own side, so the refusal is about the day and not about
    // the choice.
    ann->c.send_election_vote(e.candidates[0].id);
    ASSERT_TRUE(ann->until([&] { return ann->refused("Votes are given on election day."); }));
    ann->c.send_election_stand();
    ASSERT_TRUE(ann->until([&] { return ann->refused("Only the leader of a guild may stand."); }));
    ann->c.send_guild_create("Night Watch");
    // Sent without waiting for the guild. The wait below ends on the refusal about coins, which
    // differs from the one about leading a guild and so shows that the founding was handled first.
    ann->c.send_election_stand();
    ASSERT_TRUE(ann->until([&] { return ann->refused("Standing takes 500,000 coins."); }));
    EXPECT_EQ(ann->c.election().candidates.size(), 2u);
}

TEST_F(local_world_standing, on_election_day_a_veteran_guild_leader_stands_and_votes_once_for_its_own_side)
{
    world_options options;
    options.save_file = dir_ / "world.json";
    // No time is left until the first election, so the day has begun when the world starts.
    options.first_election = std::chrono::seconds(0);
    start(options);
    {
        auto ann = enter("ann", "Tess");
        ASSERT_TRUE(ann);
        ann->c.send_guild_create("Night Watch");
        ASSERT_TRUE(ann->until([&] { return ann->c.guild().name == "Night Watch"; }));
    }
    // The world is stopped before its file is changed and started again afterwards, so that it
    // reads the edited hero.
    stop();
    // Tess has fought long: level 35, honour and coins to spare.
    nlohmann::json kept = nlohmann::json::parse(std::ifstream(options.save_file));
    // Tess is the first hero because nobody else has entered this world yet. This is a reference,
    // so the edits below go straight into the document that is written back.
    nlohmann::json& tess = kept["heroes"][0];
    tess["experience"] = vessarine::experience_to_reach(35);
    tess["honour"] = 2000;
    // Enough to stand: 600,000 less the 500,000 it takes leaves the 100,000 checked below.
    tess["bag"]["coins"] = 600'000;
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the world reads it.
    std::ofstream(options.save_file) << kept.dump();
    start(options);

    auto ann = enter_kept("ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->c.level(), 35u);
    ann->c.send_election_ask();
    ASSERT_TRUE(ann->until([&] { return ann->c.election().received; }));
    EXPECT_EQ(ann->c.election().first_seconds, 0);
    EXPECT_TRUE(ann->c.election().may_vote);

    ann->c.send_election_stand();
    ASSERT_TRUE(ann->until([&] { return ann->c.election().standing; }));
    ASSERT_EQ(ann->c.election().candidates.size(), 3u);
    // A new candidate goes to the end, after the side's two own, which leaves Wren at index 1.
    EXPECT_EQ(ann->c.election().candidates[2].name, "Tess");
    EXPECT_EQ(ann->c.election().candidates[2].guild, "Night Watch");
    EXPECT_EQ(ann->c.election().candidates[2].level, 35u);
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().coins() == 100'000; }));

    ann->c.send_election_vote(33); // Urzog, of the smorcs
    ASSERT_TRUE(ann->until([&] { return ann->refused("Nobody of your side stands by that name."); }));
    // The refused vote for the other side did not use up Tess's vote, so this one still counts.
    const std::uint64_t wren = ann->c.election().candidates[1].id;
    ann->c.send_election_vote(wren);
    ASSERT_TRUE(ann->until([&] { return ann->c.election().voted_for == wren; }));
    EXPECT_EQ(ann->c.election().candidates[1].votes, 4u);
    ann->c.send_election_vote(wren);
    ASSERT_TRUE(ann->until([&] { return ann->refused("Your vote is given."); }));
    // Still 4: the second vote was refused and added nothing.
    EXPECT_EQ(ann->c.election().candidates[1].votes, 4u);

    // A newcomer may not vote.
    auto bob = enter("bob", "Bram");
    ASSERT_TRUE(bob);
    bob->c.send_election_vote(wren);
    ASSERT_TRUE(bob->until([&] { return bob->refused("A vote takes level 35 and 1,000 honour."); }));
}

} // namespace
} // namespace zorl::test
