// Letters in the local test server's world: the letter of welcome read, emptied and
// thrown away; a letter with a draught in it to another hero, there at once or when
// that hero comes back; and what a letter that cannot go is answered.
#include "tests/support/world_fixture.h"

#include "game/net/protocol_texts.h"

namespace zorl::test {
namespace {

using vessarine::net::letter_result_text;

// Heroes write, read, empty and delete letters, and each request is checked twice: by the result
// text the world answers with, and by the letters and bags that change. The answer and the changes
// are awaited separately, since one may be seen before the other. The counts build on the welcome
// letter, which every new hero has and which take_welcome empties into the bag.
struct local_world_letters : world_fixture {
    // Waits for one more letter result than there was at the call and compares it with the text
    // for the code. Call it straight after sending: a result that came in during an earlier
    // until() is already counted and would be missed.
    static bool answered(world_player& p, std::uint8_t code)
    {
        const std::size_t before = p.letter_results.size();
        return p.until([&] { return p.letter_results.size() > before; }) &&
            p.letter_results.back() == letter_result_text(code);
    }
};

TEST_F(local_world_letters, the_welcome_letter_is_read_emptied_into_the_bag_and_then_thrown_away)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    ASSERT_EQ(ann->c.letters().size(), 1u);
    // The id is kept because the requests at the end still name the letter after it has left the
    // list.
    const std::uint64_t welcome = ann->c.letters()[0].id;

    // Carrying something, it cannot go yet.
    ann->c.send_letter_delete(welcome);
    EXPECT_TRUE(answered(*ann, 11));
    ann->c.send_letter_read(welcome);
    // Reading is not checked by a letter result but by the letters' version moving on.
    const std::uint64_t version = ann->c.letters_version();
    ASSERT_TRUE(ann->until([&] { return ann->c.letters_version() != version; }));
    EXPECT_TRUE(ann->c.letters()[0].read);
    EXPECT_EQ(ann->c.unread_letters(), 0);

    ann->c.send_letter_take(welcome);
    EXPECT_TRUE(answered(*ann, 1));
    ASSERT_TRUE(
        ann->until([&] { return ann->c.inventory().count_of(world_starter_item, 0) == int(world_starter_count); }));
    ASSERT_TRUE(ann->until([&] { return ann->c.letters()[0].items.empty(); }));
    // An empty letter is still answered with code 1, so the count in the bag is what shows that
    // the draughts are not handed out twice.
    ann->c.send_letter_take(welcome); // nothing left in it
    EXPECT_TRUE(answered(*ann, 1));
    EXPECT_EQ(ann->c.inventory().count_of(world_starter_item, 0), int(world_starter_count));

    ann->c.send_letter_delete(welcome);
    EXPECT_TRUE(answered(*ann, 2));
    ASSERT_TRUE(ann->until([&] { return ann->c.letters().empty(); }));
    // Once the letter is gone, deleting it and taking from it both get code 12.
    ann->c.send_letter_delete(welcome);
    EXPECT_TRUE(answered(*ann, 12));
    ann->c.send_letter_take(welcome);
    EXPECT_TRUE(answered(*ann, 12));
}

TEST_F(local_world_letters, a_letter_carries_a_draught_to_a_hero_in_the_world_or_one_who_comes_back)
{
    start();
    auto ann = enter("ann", "Tess");
    auto bob = enter("bob", "Bram");
    ASSERT_TRUE(ann && bob);
    // Empties the welcome letter, which puts three draughts in her bag: one sent leaves the two
    // awaited below.
    ASSERT_TRUE(ann->take_welcome());

    ann->c.send_letter("Bram", "For the road", "Drink it before the ratlings.", {{world_starter_item, 1, 0, 0}});
    EXPECT_TRUE(answered(*ann, 0));
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of(world_starter_item, 0) == 2; }));
    // His own welcome letter and this one make two.
    ASSERT_TRUE(bob->until([&] { return bob->c.letters().size() == 2; }));
    // A copy, not a reference, as the client's letters change while the test goes on using the id.
    const vessarine::net::letter got = bob->c.letters()[0]; // the newest first
    EXPECT_EQ(got.sender, "Tess");
    EXPECT_EQ(got.subject, "For the road");
    EXPECT_EQ(got.text, "Drink it before the ratlings.");
    EXPECT_FALSE(got.read);
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_EQ(got.items[0].item, world_starter_item);
    EXPECT_EQ(got.items[0].count, 1u);
    // He has opened neither his welcome letter nor this one.
    EXPECT_EQ(bob->c.unread_letters(), 2);
    bob->c.send_letter_take(got.id);
    EXPECT_TRUE(answered(*bob, 1));
    ASSERT_TRUE(bob->until([&] { return bob->c.inventory().count_of(world_starter_item, 0) == 1; }));

    // Bram goes back to his heroes; the letter written meanwhile waits for him.
    const std::uint64_t bram = bob->c.own_character().id;
    bob->c.leave_world();
    // Once Tess no longer sees him the world has handled his leaving, so the next letter is really
    // written to an absent hero.
    ASSERT_TRUE(ann->until([&] { return !ann->player_named("Bram"); }));
    ann->c.send_letter("Bram", "", "Where did you go?", {});
    EXPECT_TRUE(answered(*ann, 0));
    bob->c.send_enter_world(bram);
    ASSERT_TRUE(bob->until([&] { return bob->c.letters().size() == 3; }));
    EXPECT_EQ(bob->c.letters()[0].text, "Where did you go?");
    // The newest letter is now at 0, so this is the one with the draught. No read request was sent
    // for it: taking what it carried marked it read.
    EXPECT_TRUE(bob->c.letters()[1].read) << "what was read stays read";
}

// Every row has an empty subject, so that alone stops no letter, while an empty text does. Each
// answer is awaited before the next letter goes, which keeps answers and rows in step.
TEST_F(local_world_letters, a_letter_that_cannot_go_is_answered_with_why)
{
    start();
    auto ann = enter("ann", "Tess");
    auto bob = enter("bob", "Bram");
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(ann->take_welcome());
    const struct {
        const char* to;
        const char* text;
        std::vector<vessarine::bag_slot> items;
        std::uint8_t code;
    } cases[] = {
        {"Nobody", "hello", {}, 3},
        {"Tess", "hello", {}, 4},
        {"Bram", "", {}, 5},
        {"Bram", "take this", {{"potion_swiftness", 1, 0, 0}}, 6},  // not in her bag
        {"Bram", "take these", {{world_starter_item, 5, 0, 0}}, 6}, // more than she has
        {"Hild", "Are you well?", {}, 0},                           // a figure has a letterbox too
    };
    for (const auto& one : cases) {
        ann->c.send_letter(one.to, "", one.text, one.items);
        EXPECT_TRUE(answered(*ann, one.code)) << one.to << ": " << one.text;
    }
    // Still the three from the welcome letter: a refused letter takes nothing out of the bag.
    EXPECT_EQ(ann->c.inventory().count_of(world_starter_item, 0), 3);
    // Bram has his welcome letter, so a second would be one of the refused. This wait is meant to
    // run out, hence the short time.
    EXPECT_FALSE(bob->until([&] { return bob->c.letters().size() > 1; }, std::chrono::milliseconds(300)))
        << "something reached Bram";
}

} // namespace
} // namespace zorl::test
