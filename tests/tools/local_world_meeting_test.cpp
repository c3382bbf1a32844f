// Two heroes of the local test server's world in one level: each sees the other come,
// move and go, hears the other on the channels, and they party.
#include "tests/support/world_fixture.h"

#include <cmath>

namespace zorl::test {
namespace {

using vessarine::net::motion;

struct local_world_meeting : world_fixture {};

TEST_F(local_world_meeting, two_heroes_see_each_other_move_hear_each_other_and_party)
{
    start();
    auto ann = enter("ann", "Tess");
    auto bob = enter("bob", "Bram");
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(ann->until([&] { return ann->player_named("Bram"); })) << "Tess does not see Bram come";
    ASSERT_TRUE(bob->until([&] { return bob->player_named("Tess"); })) << "Bram does not see Tess there";
    const std::uint32_t bram = bob->c.own_unit_id(), tess = ann->c.own_unit_id();
    EXPECT_NE(bram, tess);
    EXPECT_EQ(ann->player_named("Bram")->id, bram);

    // Bram runs a few steps: Tess hears where to and how.
    bob->c.send_move(2, 0, 14, 90, motion::running, 0.2f);
    ASSERT_TRUE(ann->until([&] {
        const auto* p = ann->player_named("Bram");
        return p && std::abs(p->reported_x - 2) < 0.01f && p->movement_mode == 2;
    }));

    // The City channel reaches both, the speaker too; Party without a party, nobody.
    ann->c.send_chat(0, "well met");
    ASSERT_TRUE(ann->until([&] { return ann->heard("Tess", "well met"); }));
    ASSERT_TRUE(bob->until([&] { return bob->heard("Tess", "well met"); }));
    ann->c.send_chat(2, "anyone?");
    ASSERT_TRUE(ann->until([&] { return ann->heard("", "You are in no party."); }));

    // Tess asks Bram into a party; he joins, and both see the two of them.
    ann->c.send_party_invite(bram);
    ASSERT_TRUE(bob->until([&] { return bob->c.party_invitation().pending; }));
    EXPECT_EQ(bob->c.party_invitation().inviter_name, "Tess");
    EXPECT_EQ(bob->c.party_invitation().inviter_id, tess);
    bob->c.send_party_answer(true);
    for (world_player* p : {ann.get(), bob.get()}) {
        ASSERT_TRUE(p->until([&] { return p->c.party().size() == 2; }));
        EXPECT_EQ(p->c.party()[0].name, "Tess");
        EXPECT_EQ(p->c.party()[1].name, "Bram");
        EXPECT_EQ(p->c.party()[1].level_name, "dorazid");
    }
    bob->c.send_chat(2, "lead on");
    ASSERT_TRUE(ann->until([&] { return ann->heard("Bram", "lead on"); }));

    // Bram goes to the field: he leaves the town (and Tess's sight), the party says where he is.
    bob->c.send_travel("wildmark", 0, 0, -64, 0);
    ASSERT_TRUE(ann->until([&] {
        return !ann->player_named("Bram") && ann->c.party().size() == 2 && ann->c.party()[1].level_name == "wildmark";
    }));

    // He leaves the party: a party of one is none.
    bob->c.send_party_leave();
    ASSERT_TRUE(ann->until([&] { return ann->c.party().empty(); }));
    ASSERT_TRUE(bob->until([&] { return bob->c.party().empty(); }));
}

TEST_F(local_world_meeting, a_hero_who_signs_out_or_drops_the_connection_leaves_the_others_sight)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    for (const bool drops : {false, true}) {
        auto bob = enter("bob", drops ? "Bryn" : "Bram");
        ASSERT_TRUE(bob);
        const std::string name = bob->c.own_character().name;
        ASSERT_TRUE(ann->until([&] { return ann->player_named(name); }));
        if (drops)
            bob.reset();
        else
            bob->c.leave_world();
        ASSERT_TRUE(ann->until([&] { return !ann->player_named(name); })) << name << " is still in sight";
        if (!drops) {
            // Back on the hero list, which empties the letters.
            ASSERT_TRUE(bob->until([&] { return bob->c.letters_version() == 0 && bob->c.characters().size() == 1; }));
        }
    }
}

} // namespace
} // namespace zorl::test
