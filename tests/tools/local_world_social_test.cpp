// Parties and guilds with the local test server's figures: Hild and Gorm answer when
// named with "party" or "guild" and join when asked, a founded guild takes in heroes and
// figures, and its leader's seat passes on when the leader goes.
#include "tests/support/world_fixture.h"

#include <algorithm>
#include <optional>

namespace zorl::test {
namespace {

// Drives a local world through one or two signed-in clients: a test starts the world, enters
// heroes, sends a request, then waits with until for the client's state or a chat line to show the
// outcome. Plain checks follow a wait that should already have brought what they read. Steps
// within a test build on one another, since coins, ranks and rosters carry over, so reordering
// them changes what is proved. Guild ranks are 0 for a member, 1 for an officer and 2 for the
// leader.
struct local_world_social : world_fixture {
    // Hands back a copy of the first roster entry with that name, or nothing. Callers use -> on
    // the result without a check, so they must first have shown that the member is there.
    static std::optional<vessarine::net::guild_member> member(const world_player& p, const std::string& name)
    {
        for (const auto& m : p.c.guild().members) {
            if (m.name == name)
                return m;
        }
        return std::nullopt;
    }
};

TEST_F(local_world_social, hild_asks_a_human_into_a_party_when_asked_and_gorm_keeps_to_his_side)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    ann->c.send_chat(0, "Hild, a party?");
    // The invitation and the spoken line are separate results, so both have to be in before the
    // checks go on.
    ASSERT_TRUE(ann->until([&] { return ann->c.party_invitation().pending && ann->heard("Hild", "Come along"); }));
    EXPECT_EQ(ann->c.party_invitation().inviter_id, world_hild_unit);
    EXPECT_EQ(ann->c.party_invitation().inviter_name, "Hild");
    ann->c.send_party_answer(true);
    ASSERT_TRUE(ann->until([&] { return ann->c.party().size() == 2; }));
    // The one who asked stands first in the party and the one who joined second, so Hild is at 0
    // and Tess at 1.
    EXPECT_EQ(ann->c.party()[0].name, "Hild");
    EXPECT_EQ(ann->c.party()[0].class_name, "priest");
    EXPECT_EQ(ann->c.party()[0].max_health, ann->c.party()[0].health);
    EXPECT_EQ(ann->c.party()[1].unit_id, ann->c.own_unit_id());
    ann->c.send_chat(0, "Hild, party?");
    ASSERT_TRUE(ann->until([&] { return ann->heard("Hild", "We are together already."); }));

    // Gorm is a smorc: neither asked nor asking.
    ann->c.send_travel("wildmark", 0, 0, -64, 0);
    // Gorm coming into sight shows that the journey is over; only then is the nearby channel of
    // use to reach him.
    ASSERT_TRUE(ann->until([&] { return ann->player_named("Gorm"); }));
    ann->c.send_chat(1, "Gorm, a party?");
    ASSERT_TRUE(ann->until([&] { return ann->heard("Gorm", "I keep to my own side."); }));
    // Hild, back in the town, answers from there: a World line, not one said nearby.
    const std::size_t heard_before = ann->chat.size();
    // Hild has already said this same sentence in the town. The search therefore starts at the
    // count taken just before, so the old line cannot pass for the new answer.
    ann->c.send_chat(0, "Hild, party?");
    // Looks the line up afresh at each call. The pointer leads into the chat list, which may move
    // when more lines arrive, so it should not be kept across a wait.
    const auto from_afar = [&]() -> const vessarine::chat_line* {
        for (std::size_t i = heard_before; i < ann->chat.size(); ++i)
            if (ann->chat[i].sender == "Hild")
                return &ann->chat[i];
        return nullptr;
    };
    ASSERT_TRUE(ann->until([&] { return from_afar() != nullptr; }));
    EXPECT_EQ(from_afar()->text, "We are together already.");
    EXPECT_EQ(from_afar()->channel, 3);
    // The wait for Gorm's answer has shown that such a line exists, so this loop has at least one
    // to check.
    for (const auto& line : ann->chat) {
        if (line.text == "I keep to my own side.") {
            EXPECT_EQ(line.channel, 1); // Gorm stands by her
        }
    }
    // The refused invitation must leave the party as it was, with Hild and Tess in it.
    ann->c.send_party_invite(world_other_player);
    ASSERT_TRUE(ann->until([&] { return ann->refused("They are not of your side."); }));
    EXPECT_EQ(ann->c.party().size(), 2u);

    // Leaving Hild: a party of one is none.
    ann->c.send_party_leave();
    ASSERT_TRUE(ann->until([&] { return ann->c.party().empty(); }));
}

TEST_F(local_world_social, a_founded_guild_takes_in_a_figure_and_a_hero_and_its_lead_passes_to_the_officer)
{
    start();
    auto ann = enter("ann", "Tess");
    auto bob = enter("bob", "Bram");
    ASSERT_TRUE(ann && bob);

    ann->c.send_guild_create("Night Watch");
    ASSERT_TRUE(ann->until([&] { return ann->c.guild().name == "Night Watch"; }));
    EXPECT_EQ(ann->c.guild().own_rank, 2);
    // The price is waited for apart from the guild's name, as the purse may be brought up to date
    // later than the guild.
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().coins() == world_starting_coins - 100'000; }));
    ASSERT_TRUE(
        bob->until([&] { return bob->player_named("Tess") && bob->player_named("Tess")->guild == "Night Watch"; }));

    // Hild leaves the Lanterns for it at once; Bram is asked and says yes.
    ann->c.send_guild_invite("Hild");
    ASSERT_TRUE(ann->until([&] { return member(*ann, "Hild").has_value(); }));
    // Not waited for: her answer has to be there by the time the roster shows her.
    EXPECT_TRUE(ann->heard("Hild", "The Night Watch? Gladly."));
    EXPECT_EQ(member(*ann, "Hild")->class_name, "priest");
    EXPECT_EQ(member(*ann, "Hild")->level, 12u);
    ASSERT_TRUE(
        ann->until([&] { return ann->player_named("Hild") && ann->player_named("Hild")->guild == "Night Watch"; }));
    ann->c.send_guild_invite("Bram");
    ASSERT_TRUE(bob->until([&] { return bob->c.guild_invitation().guild_name == "Night Watch"; }));
    EXPECT_EQ(bob->c.guild_invitation().inviter_name, "Tess");
    bob->c.send_guild_answer(true);
    // Three are Tess, Hild and Bram. The newcomer gets the whole roster, not just his own entry.
    ASSERT_TRUE(bob->until([&] { return bob->c.guild().members.size() == 3; }));
    EXPECT_EQ(bob->c.guild().own_rank, 0);
    ASSERT_TRUE(ann->until(
        [&] { return std::find(ann->news.begin(), ann->news.end(), "Bram joined the guild.") != ann->news.end(); }));

    // A member asks nobody in; the leader makes Bram an officer, and on leaving he leads.
    bob->c.send_guild_invite("Wren");
    ASSERT_TRUE(bob->until([&] { return bob->refused("Only a guild's officers and leader ask people in."); }));
    ann->c.send_guild_promote("Bram", 1);
    // Rank 1 has to be seen before Tess leaves, because her leaving turns it into 2.
    ASSERT_TRUE(bob->until([&] { return bob->c.guild().own_rank == 1; }));
    ann->c.send_guild_leave();
    ASSERT_TRUE(ann->until([&] { return ann->c.guild().name.empty(); }));
    // Hild joined before Bram but is still of rank 0, so the seat goes by rank and not by who came
    // first. Two members remain, Hild and Bram.
    ASSERT_TRUE(bob->until([&] { return bob->c.guild().own_rank == 2 && bob->c.guild().members.size() == 2; }));
    EXPECT_EQ(member(*bob, "Hild")->rank, 0);

    // The leader sends Hild away; she is of no guild then.
    bob->c.send_guild_kick("Hild");
    ASSERT_TRUE(bob->until([&] { return bob->c.guild().members.size() == 1; }));
    // The roster and the guild shown on a hero in sight are separate state, so each gets its own
    // wait.
    ASSERT_TRUE(bob->until([&] { return bob->player_named("Hild") && bob->player_named("Hild")->guild.empty(); }));
}

TEST_F(local_world_social, founding_is_refused_to_a_member_a_bad_or_taken_name_and_a_short_purse)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    // An empty refusal marks a name that must succeed. The order counts: "Moth Lamp" has to be
    // founded before "Second" is tried, or there would be no guild to leave first.
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"No", "A guild's name is 3 to 24 letters, numbers, spaces or dashes."},
        {"Lanterns", "There is a guild of that name already."},
        {"wolves", "There is a guild of that name already."},
        {"Moth Lamp", ""},
        {"Second", "Leave your guild before you found one."},
    };
    for (const auto& one : cases) {
        ann->c.send_guild_create(one.name);
        if (*one.refusal == 0) {
            ASSERT_TRUE(ann->until([&] { return ann->c.guild().name == one.name; })) << one.name;
        } else {
            ASSERT_TRUE(ann->until([&] { return ann->refused(one.refusal); })) << one.name;
        }
    }
    // Without leaving, the next try would again be refused for membership. That refusal came while
    // the purse was already too short, so membership is looked at before coins.
    ann->c.send_guild_leave();
    ASSERT_TRUE(ann->until([&] { return ann->c.guild().name.empty(); }));
    ann->c.send_guild_create("Second");
    ASSERT_TRUE(ann->until([&] { return ann->refused("Founding a guild takes 100,000 coins."); }));
    // One founding has been paid for. The refused tries cost nothing, and leaving the guild gave
    // nothing back.
    EXPECT_EQ(ann->c.inventory().coins(), world_starting_coins - 100'000);
}

TEST_F(local_world_social, hild_asked_about_a_guild_brings_a_human_into_the_lanterns)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    // This is said on channel 1, nearby, and leads to a guild invitation where the word "party"
    // led to a party one.
    ann->c.send_chat(1, "Hild, is there a guild for me?");
    ASSERT_TRUE(ann->until([&] { return ann->c.guild_invitation().guild_name == "Lanterns"; }));
    EXPECT_EQ(ann->c.guild_invitation().inviter_name, "Hild");
    ann->c.send_guild_answer(true);
    ASSERT_TRUE(ann->until([&] { return ann->c.guild().name == "Lanterns"; }));
    EXPECT_EQ(ann->c.guild().own_rank, 0);
    // Shows that all three are on the roster before the checks below reach into their entries.
    ASSERT_TRUE(member(*ann, "Aldric") && member(*ann, "Hild") && member(*ann, "Tess"));
    EXPECT_EQ(member(*ann, "Aldric")->rank, 2);
    // The leader is offline, yet he is listed and keeps his rank. Hild, an officer at rank 1,
    // could ask Tess in without him.
    EXPECT_FALSE(member(*ann, "Aldric")->online);
    EXPECT_EQ(member(*ann, "Hild")->rank, 1);
    EXPECT_TRUE(member(*ann, "Hild")->online);
    EXPECT_TRUE(member(*ann, "Tess")->online);
    ASSERT_TRUE(ann->until(
        [&] { return std::find(ann->news.begin(), ann->news.end(), "Tess joined the guild.") != ann->news.end(); }));
    // Now that Tess has a guild, the same kind of question gets a spoken answer in place of an
    // invitation.
    ann->c.send_chat(1, "Hild, another guild?");
    ASSERT_TRUE(ann->until([&] { return ann->heard("Hild", "You have a guild already."); }));
}

} // namespace
} // namespace zorl::test
