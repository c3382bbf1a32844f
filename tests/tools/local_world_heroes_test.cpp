// The local test server's world, signing in and heroes: which tokens sign in, new
// heroes and the names refused, what a hero finds on entering the town, skins and
// boosts, and a world kept in its file across a restart.
#include "tests/support/world_fixture.h"

#include "game/world/stats.h"

#include <ctime>

namespace zorl::test {
namespace {

using vessarine::net::connection_state;

// Each test starts its own world, sends one client request at a time through the fixture's players
// and pumps until() until the state it should change is seen, then compares exact values. start()
// has to come first, since connecting needs the server's port. sign_in stops at the list of
// heroes, where heroes are made, boosted and chosen, while enter goes on into the town with a
// hero. The last test stops and starts the server itself, to tell what the file keeps from what
// lives only in memory.
struct local_world_heroes : world_fixture {};

TEST_F(local_world_heroes, a_token_signs_in_while_the_site_lists_it_and_it_has_not_run_out)
{
    start();
    // Read once, so that both expiry times count from the same moment. Ten seconds past and an
    // hour ahead leave room for a slow run.
    const std::int64_t now = std::time(nullptr);
    const struct {
        std::string token;
        bool signs_in;
    } cases[] = {
        {token_of("ann"), true},
        {"token-nobody", false},
        {token_expiring("bob", now - 10), false},
        {token_expiring("cara", now + 3600), true},
    };
    // A new client for each token, so that the state or error left by one row cannot end the wait
    // of the next.
    for (const auto& k : cases) {
        world_player p;
        p.c.connect("127.0.0.1", server_->port());
        p.c.send_login_token(k.token);
        // Either outcome ends the wait, so a refused token is judged as soon as its error comes
        // instead of running into the timeout.
        ASSERT_TRUE(p.until([&] { return p.c.state() == connection_state::logged_in || !p.c.last_error().empty(); }))
            << k.token;
        EXPECT_EQ(p.c.state() == connection_state::logged_in, k.signs_in) << k.token;
        // An unknown token and an expired one get the same text, and a good one must leave no
        // error at all.
        EXPECT_EQ(p.c.last_error(), k.signs_in ? "" : "Your sign-in has run out. Please sign in again.") << k.token;
    }
}

TEST_F(local_world_heroes, a_password_is_sent_to_the_website_and_the_kinds_no_client_sends_are_answered_all_the_same)
{
    start();
    // False asks to sign in and true to make an account. Both are refused, each with its own text.
    for (const bool create : {false, true}) {
        world_player p;
        p.c.connect("127.0.0.1", server_->port());
        p.c.send_credentials(create, "ann", "secret");
        ASSERT_TRUE(p.until([&] { return !p.c.last_error().empty(); })) << create;
        EXPECT_EQ(p.c.last_error(),
                  create ? "Accounts are made on the website." : "Sign in on the website, then with its token.");
        EXPECT_NE(p.c.state(), connection_state::logged_in);
    }

    // The client never asks for the hero list or the letterbox; the world answers
    // both all the same (the list empties the client's letters, the box fills them).
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    // The version must stand above 0 here, or the wait below for it to fall to 0 would pass before
    // the list had been answered.
    ASSERT_GT(ann->c.letters_version(), 0u);
    // The message is queued by hand with its kind alone and nothing after it, as the client has no
    // call of its own for it.
    ann->c.queue(vessarine::net::message_writer(vessarine::net::message_kind::list_characters));
    ASSERT_TRUE(ann->until([&] { return ann->c.letters_version() == 0; }));
    ASSERT_EQ(ann->c.characters().size(), 1u);
    EXPECT_EQ(ann->c.characters()[0].name, "Tess");
    ann->c.queue(vessarine::net::message_writer(vessarine::net::message_kind::letter_box));
    ASSERT_TRUE(ann->until([&] { return ann->c.letters().size() == 1; }));
    EXPECT_EQ(ann->c.letters()[0].sender, world_starter_sender);
}

// The order of the rows matters: "TESS" is refused only because "Tess" was made in the row before,
// which shows that names are compared without regard to case. "Tess Two" has 8 characters, so its
// length is fine and the space is what spoils it.
TEST_F(local_world_heroes, a_new_hero_is_listed_with_its_calling_gear_and_coins_and_bad_names_are_refused)
{
    start();
    auto ann = sign_in("ann");
    ASSERT_TRUE(ann);
    const struct {
        const char* name;
        const char* calling;
        const char* refusal; // empty: made
    } cases[] = {
        {"Al", "priest", "A name is 3 to 12 letters or numbers, nothing else."},
        {"Tess Two", "priest", "A name is 3 to 12 letters or numbers, nothing else."},
        {"Hild", "priest", "That name is taken."}, // the town's own priest
        {"Tess", "cleric", "There is no such calling or side."},
        {"Tess", "priest", ""},
        {"TESS", "rogue", "That name is taken."},
    };
    for (const auto& k : cases) {
        // A hero made is seen by the list growing past this count, a refusal by its text.
        const std::size_t before = ann->c.characters().size();
        ann->c.send_create_character(k.name, "humans", k.calling);
        ASSERT_TRUE(ann->until([&] { return ann->c.characters().size() > before || ann->c.last_error() == k.refusal; }))
            << k.name << ": " << ann->c.last_error();
        // The first character of the refusal is zero only in the row without one, so that row
        // alone must make the list grow.
        EXPECT_EQ(ann->c.characters().size() > before, *k.refusal == 0) << k.name;
    }
    // Six requests, one hero: none of the refused rows left anything in the list.
    ASSERT_EQ(ann->c.characters().size(), 1u);
    const auto& tess = ann->c.characters()[0];
    EXPECT_EQ(tess.name, "Tess");
    EXPECT_EQ(tess.class_name, "priest");
    EXPECT_EQ(tess.side, "humans");
    EXPECT_EQ(tess.level_name, "dorazid");
    EXPECT_EQ(tess.level, 1u);
    EXPECT_EQ(tess.coins, std::uint64_t(world_starting_coins));
    EXPECT_EQ(tess.weapon, ""); // the tome is held in the off hand
    EXPECT_EQ(tess.offhand, "tome_novice");
    EXPECT_EQ(tess.armour, "vestments_1");
}

// Everything down to Hild is compared without a further wait, so enter must not return before the
// bag, letters, leaders and action bar have come.
TEST_F(local_world_heroes, a_hero_enters_the_town_with_points_to_spend_a_letter_and_the_leaders_known)
{
    start();
    auto ann = enter("ann", "Tess", "humans", "priest");
    ASSERT_TRUE(ann);
    const vessarine::net::client& c = ann->c;
    EXPECT_EQ(c.level_name(), "dorazid");
    EXPECT_TRUE(c.level_has_market());
    EXPECT_GE(c.own_unit_id(), world_first_hero_unit);

    // Level 1 with its point of each kind, the class's basics on the bar.
    EXPECT_EQ(c.level(), 1u);
    EXPECT_EQ(c.experience_needed(), 80u);
    EXPECT_EQ(c.stat_points(), 1u);
    EXPECT_EQ(c.skill_points(), 1u);
    EXPECT_EQ(c.action_bar().slots[0], "basic_smite");
    EXPECT_EQ(c.action_bar().slots[1], "basic_heal");
    // The expected health is worked out by the game's own rule, so a change of balance does not
    // break the test. Health equal to its maximum means a new hero arrives unhurt.
    const float top = vessarine::max_health_at_level_with("priest", 1, {});
    EXPECT_EQ(c.health(), top);
    EXPECT_EQ(c.max_health(), top);

    // The starting gear worn, the coins carried.
    EXPECT_EQ(c.inventory().coins(), world_starting_coins);
    EXPECT_EQ(c.inventory().worn(vessarine::worn_slot::offhand).id, "tome_novice");
    EXPECT_EQ(c.inventory().worn(vessarine::worn_slot::necklace).id, "pendant_scholar");
    EXPECT_EQ(c.inventory().worn(vessarine::worn_slot::armor).id, "vestments_1");

    // The letter of welcome, unread, with what it carries.
    ASSERT_EQ(c.letters().size(), 1u);
    EXPECT_EQ(c.letters()[0].sender, world_starter_sender);
    EXPECT_FALSE(c.letters()[0].read);
    ASSERT_EQ(c.letters()[0].items.size(), 1u);
    EXPECT_EQ(c.letters()[0].items[0].item, world_starter_item);
    EXPECT_EQ(c.letters()[0].items[0].count, world_starter_count);

    // No guild; the humans' Warchief and the day of the election.
    EXPECT_TRUE(c.guild().name.empty());
    const auto leaders = c.warchiefs();
    ASSERT_EQ(leaders.leaders.size(), 1u);
    EXPECT_EQ(leaders.leaders[0].side, "humans");
    EXPECT_EQ(leaders.leaders[0].name, "Aldric");
    EXPECT_EQ(leaders.leaders[0].guild, "Lanterns");
    // Two days and five hours are 172800 + 18000 = 190800 seconds. The 30 seconds either way allow
    // for the time that runs while the hero signs in and enters.
    EXPECT_NEAR(leaders.seconds_to_election_day, 2 * 86400 + 5 * 3600, 30);
    EXPECT_EQ(leaders.term_days, 14u);

    EXPECT_TRUE(c.level_access().empty()) << "both levels are open to a humans' priest of the first level";
    // Nothing here grants the skin or the boost: an account has them from the start, and the test
    // of skins and boosts below relies on both.
    EXPECT_EQ(c.skins_owned(), std::vector<std::string>{"emberguard"});
    ASSERT_EQ(c.boosts_owned().size(), 1u);
    EXPECT_EQ(c.boosts_owned()[0].target_level, 20u);

    // Hild stands in the square.
    ASSERT_TRUE(ann->until([&] { return ann->player_named("Hild") != nullptr; }));
    const auto* hild = ann->player_named("Hild");
    EXPECT_EQ(hild->id, world_hild_unit);
    EXPECT_EQ(hild->side, "humans");
    EXPECT_EQ(hild->class_name, "priest");
    EXPECT_EQ(hild->guild, "Lanterns");
}

// All but the last step happens at the list of heroes. A skin is worn without naming a hero, but a
// boost needs the hero's id, which is why Tess is made first.
TEST_F(local_world_heroes, an_owned_skin_is_worn_another_is_not_and_a_boost_raises_a_hero_once)
{
    start();
    auto ann = sign_in("ann");
    ASSERT_TRUE(ann);
    ann->c.send_create_character("Tess", "humans", "priest");
    ASSERT_TRUE(ann->until([&] { return ann->c.characters().size() == 1; }));
    const std::uint64_t tess = ann->c.characters()[0].id;

    ann->c.send_wear_skin("frostveil"); // not hers
    ann->c.send_wear_skin("emberguard");
    ASSERT_TRUE(ann->until([&] { return ann->c.skin_worn() == "emberguard"; }));
    ann->c.send_wear_skin("");
    ASSERT_TRUE(ann->until([&] { return ann->c.skin_worn().empty(); }));

    ann->c.send_redeem_boost("boost_20", tess);
    // The raised level and the used up boost are awaited together, since the test must not go on
    // while only one of them has shown.
    ASSERT_TRUE(ann->until([&] { return ann->c.characters()[0].level == 20 && ann->c.boosts_owned().empty(); }));
    // No answer to this is awaited. It goes ahead of the request to enter on the same connection,
    // so the level and points found on entering show that it added nothing.
    ann->c.send_redeem_boost("boost_20", tess); // used
    ann->c.send_enter_world(tess);
    ASSERT_TRUE(ann->until([&] { return ann->c.state() == connection_state::playing && ann->c.level() == 20; }));
    // One point for each level: a hero of level 1 has 1, one raised to 20 has 20.
    EXPECT_EQ(ann->c.stat_points(), 20u);
    // The bag carries a level 20 priest's attributes, not those she was made with.
    const vessarine::attributes twenty = vessarine::attributes_at_level("priest", 20, {});
    // If the two sets were equal, the wait below would pass even with the attributes of level 1
    // still in the bag.
    ASSERT_NE(twenty, vessarine::base_attributes("priest", 1));
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().wearer_attributes() == twenty; }))
        << vessarine::format_attributes(ann->c.inventory().wearer_attributes());
}

// The first pass has a save file and the second has none. The same options serve both starts of a
// pass, so the second start looks for the very file the first one used.
TEST_F(local_world_heroes, a_world_with_a_file_keeps_its_heroes_across_a_restart_and_one_without_forgets_them)
{
    for (const bool kept : {true, false}) {
        world_options options;
        if (kept)
            options.save_file = dir_ / "world.json";
        start(options);
        {
            // The block ends this player before the server stops, so only the new connection is
            // left to ask about the heroes.
            auto ann = enter("ann", kept ? "Tess" : "Wynn");
            ASSERT_TRUE(ann);
            ann->c.send_trader_buy("merchant", world_drink, 2);
            // The purchase must have gone through before stop(), or the world could be saved
            // without the drinks and the coins paid for them.
            ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of(world_drink, 0) == 2; }));
        }
        stop();
        start(options);
        auto again = sign_in("ann");
        ASSERT_TRUE(again);
        if (!kept) {
            EXPECT_TRUE(again->c.characters().empty());
            continue;
        }
        ASSERT_TRUE(again->until([&] { return again->c.characters().size() == 1; }));
        EXPECT_EQ(again->c.characters()[0].name, "Tess");
        EXPECT_EQ(again->c.characters()[0].coins, std::uint64_t(world_starting_coins - 2 * world_drink_price));
        again->c.send_enter_world(again->c.characters()[0].id);
        // The leaders are awaited besides the playing state, so that the bag and letters read
        // right after have come as well.
        ASSERT_TRUE(again->until(
            [&] { return again->c.state() == connection_state::playing && again->c.warchiefs().received; }));
        EXPECT_EQ(again->c.inventory().count_of(world_drink, 0), 2);
        EXPECT_EQ(again->c.letters().size(), 1u);
        // Nothing in this test puts the staff on: it was worn from the hero's making, so worn gear
        // is kept as well as the bag.
        EXPECT_EQ(again->c.inventory().worn(vessarine::worn_slot::weapon).id, "staff_oak");
        // The next pass starts a world of its own, so this one has to be down first.
        stop();
    }
}

} // namespace
} // namespace zorl::test
