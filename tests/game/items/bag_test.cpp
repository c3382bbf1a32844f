/*
 * Exercises a 24-slot inventory with its worn gear and coins, checking stacking, wearing,
 * upgrading and restoring against exact slots and counts. The rules for an item come from a shared
 * definition table that the fixture refills before each test, so the numbers expected here depend
 * on the stack limits, kinds and grants set there. States are built either with the ordinary
 * calls, such as add and wear, which apply the game's checks, or with set_slots and set_worn,
 * which place a given state directly. Where an action must be refused, the whole bag is often
 * compared with a copy taken before, to show that nothing moved.
 */
#include "game/items/bag.h"
#include "game/items/item_defs.h"

#include <gtest/gtest.h>

namespace vessarine {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of bag_slot. The casts make level and binding print as numbers even if they are character-sized,
// and the order matches the braces used in the tests: id, count, level, bound.
void PrintTo(const bag_slot& s, std::ostream* out)
{
    *out << "{\"" << s.id << "\", " << s.count << ", " << int(s.level) << ", " << int(s.bound) << "}";
}
} // namespace vessarine

namespace {

using vessarine::attribute;
using vessarine::bag;
using vessarine::bag_slot;
using vessarine::item_def;
using vessarine::item_kind;
using vessarine::wear_result;
using vessarine::worn_slot;

// Builds a definition with only the fields that decide stacking and wearing. By default an item
// does not stack, so each copy takes a slot of its own.
item_def def(const char* id, item_kind kind, std::int32_t stack_max = 1)
{
    item_def item;
    item.id = id;
    item.kind = kind;
    item.stack_max = stack_max;
    return item;
}

// A small item table for the whole suite, put back empty afterwards.
struct bag_test : testing::Test {
    void SetUp() override
    {
        auto& table = vessarine::item_defs();
        table.clear();
        // The small limits of 3 and 5 make stacks overflow with few items: five arrows already
        // need two slots.
        table.push_back(def("arrow", item_kind::material, 3));
        table.push_back(def("ore", item_kind::material, 5));
        table.push_back(def("gem", item_kind::material));
        auto sword = def("sword", item_kind::sword);
        sword.upgradeable = true;
        table.push_back(sword);
        table.push_back(def("axe", item_kind::axe));
        auto great = def("greatsword", item_kind::sword);
        // It shares its kind with the plain sword, so only this flag can make it push out the off
        // hand.
        great.two_handed = true;
        table.push_back(great);
        table.push_back(def("shield", item_kind::shield));
        auto dagger = def("dagger", item_kind::dagger);
        dagger.grants.set(attribute::strength, 5);
        dagger.element = vessarine::element::fire;
        table.push_back(dagger);
        // Copied from the fire dagger so that the two differ only in id and element, and a
        // difference in totals can come only from the hand or the element.
        auto frost_dagger = dagger;
        frost_dagger.id = "frost_dagger";
        frost_dagger.element = vessarine::element::ice;
        table.push_back(frost_dagger);
        table.push_back(def("ring", item_kind::ring));
        table.push_back(def("ring2", item_kind::ring));
        // A ring that stacks to 2: wearing one leaves the other in its slot, so no space comes
        // free.
        table.push_back(def("band", item_kind::ring, 2));
        auto shard = def("shard", item_kind::material, 10);
        shard.upgradeable = true;
        table.push_back(shard);
        auto plate = def("plate", item_kind::armor);
        // The requirement is met at exactly 10 strength, which the wear test uses on both sides.
        plate.requires_.set(attribute::strength, 10);
        plate.defence = 4;
        table.push_back(plate);
        auto relic = def("relic", item_kind::material, 10);
        relic.bound = true;
        relic.upgradeable = true;
        table.push_back(relic);
    }
    void TearDown() override { vessarine::item_defs().clear(); }

    // Fills every bag slot from index `from` with gems.
    static void fill_from(bag& b, unsigned from)
    {
        // Adds 24 - from gems, each taking one slot because gems do not stack. They go to the
        // first free slots, so the range named above is filled only if the slots before it are
        // taken. In an empty bag, from = 2 fills slots 0 to 21 and leaves the last two free.
        for (unsigned i = from; i < bag::slot_count; ++i)
            b.add("gem", 1);
    }
};

// New items top up matching stacks first and then open the next free slot. A stack matches only if
// id, level and binding all agree.
TEST_F(bag_test, adding_stacks_and_fills_in_slot_order)
{
    bag b;
    EXPECT_EQ(b.add("arrow", 5), 5);
    EXPECT_EQ(b.slot(0), (bag_slot{"arrow", 3, 0, 0}));
    EXPECT_EQ(b.slot(1), (bag_slot{"arrow", 2, 0, 0}));
    // One arrow completes slot 1 at its limit of 3 and the other opens slot 2.
    EXPECT_EQ(b.add("arrow", 2), 2);
    EXPECT_EQ(b.slot(1).count, 3);
    EXPECT_EQ(b.slot(2).count, 1);

    // Other levels and bindings never share a slot.
    EXPECT_EQ(b.add("arrow", 1, 1), 1);
    EXPECT_EQ(b.add("arrow", 1, 0, 1), 1);
    // Slot 2 had space for two more arrows, yet neither the level 1 arrow nor the bound one went
    // there.
    EXPECT_EQ(b.slot(2).count, 1);
    EXPECT_EQ(b.slot(3), (bag_slot{"arrow", 1, 1, 0}));
    EXPECT_EQ(b.slot(4), (bag_slot{"arrow", 1, 0, 1}));
    // Level 0 holds 3 + 3 + 1 unbound and 1 bound arrow, which makes 8. Leaving out the bound one
    // gives 7, and counting the level 1 arrow as well gives 9.
    EXPECT_EQ(b.count_of("arrow", 0), 8);
    EXPECT_EQ(b.count_unbound("arrow", 0), 7);
    EXPECT_EQ(b.count_any_level("arrow"), 9);

    // Items bound by their definition bind when added with 0.
    EXPECT_EQ(b.add("relic", 2), 2);
    EXPECT_EQ(b.slot(5).bound, 1);
    EXPECT_EQ(b.count_unbound("relic", 0), 0);

    // Items without a definition stack to 1; with 2 slots left, 5 asked gives 2.
    bag small;
    // The 22 gems occupy slots 0 to 21, so just 22 and 23 remain for the unknown item.
    fill_from(small, 2);
    EXPECT_EQ(small.add("mystery", 5), 2);
    EXPECT_EQ(small.slot(22), (bag_slot{"mystery", 1, 0, 0}));
    EXPECT_EQ(small.slot(23), (bag_slot{"mystery", 1, 0, 0}));
    EXPECT_EQ(small.used_slots(), 24);
    // An empty id or a negative count adds nothing and reports 0.
    EXPECT_EQ(small.add("", 1), 0);
    EXPECT_EQ(small.add("gem", -1), 0);
    EXPECT_FALSE(small.has_room({"gem", 1, 0, 0}));
    // Zero items fit even into a full bag.
    EXPECT_TRUE(small.has_room({"gem", 0, 0, 0}));
}

// Taking uses up bound copies before unbound ones and can report how many of those taken were
// bound. The unbound variant leaves bound copies alone.
TEST_F(bag_test, taking_bound_and_small_stacks_first)
{
    bag b;
    b.add("ore", 5);
    b.add("ore", 2, 0, 1);
    // Joins the two bound ones in slot 1, making 3 there beside 5 unbound in slot 0. Slot 2 is
    // never used.
    b.add("ore", 1, 0, 1);
    // Starts at a value that can never be a count, so a missing write would show.
    std::int32_t bound = -1;
    // The 3 bound ores go first and the fourth comes from slot 0, which drops from 5 to 4. Asking
    // for more than there is gives what there is, as the next take shows.
    EXPECT_EQ(b.take("ore", 4, 0, false, &bound), 4);
    EXPECT_EQ(bound, 3);
    EXPECT_EQ(b.slot(0).count, 4);
    EXPECT_FALSE(b.slot(1).filled());
    EXPECT_FALSE(b.slot(2).filled());

    b.add("ore", 2, 0, 1);
    EXPECT_EQ(b.take_unbound("ore", 10, 0), 4);
    EXPECT_EQ(b.count_of("ore", 0), 2) << "bound copies were skipped";
    EXPECT_EQ(b.take("ore", 10, 1), 0) << "another level is another item";
    EXPECT_EQ(b.take("ore", 0, 0, false, &bound), 0);
    // The count is written even when nothing is taken, so the 3 from the earlier call does not
    // linger.
    EXPECT_EQ(bound, 0);
}

// Moving onto a stack of the same item fills it to its limit and leaves the rest behind; with
// anything else the two slots change places.
TEST_F(bag_test, moving_merges_matching_stacks_and_swaps_the_rest)
{
    bag b;
    b.add("ore", 3);
    b.add("gem", 1);
    std::vector<bag_slot> list(24);
    list[0] = {"ore", 3, 0, 0};
    list[1] = {"ore", 4, 0, 0};
    list[2] = {"gem", 1, 0, 0};
    // Replaces the whole content. Two partial ore stacks side by side could not be made with add,
    // which would have merged them.
    b.set_slots(list);
    // Slot 1 holds 4 of at most 5, so it takes one ore and 2 of the 3 stay in slot 0.
    b.move_slot(0, 1);
    EXPECT_EQ(b.slot(0).count, 2);
    EXPECT_EQ(b.slot(1).count, 5);
    b.move_slot(0, 2);
    EXPECT_EQ(b.slot(0).id, "gem");
    EXPECT_EQ(b.slot(2), (bag_slot{"ore", 2, 0, 0}));
    b.move_slot(5, 0);
    EXPECT_FALSE(b.slot(0).filled()) << "an empty source swaps too";
    EXPECT_EQ(b.slot(5).id, "gem");
    const bag before = b;
    // Index 24 is one past the last slot. That move and a move onto itself must both leave the bag
    // as it was.
    b.move_slot(5, 24);
    b.move_slot(5, 5);
    EXPECT_EQ(b, before);

    EXPECT_EQ(b.take_slot(5), (bag_slot{"gem", 1, 0, 0}));
    EXPECT_FALSE(b.slot(5).filled());
    // Reading or taking from an index outside the bag gives an empty slot.
    EXPECT_EQ(b.take_slot(99), bag_slot{});
    EXPECT_EQ(b.slot(99), bag_slot{});
}

// Several reasons can apply at once, and the answer is the first in a fixed order: wearable kind,
// carried, allowed for the class, strong enough. The early checks below fail on two counts so that
// the order shows.
TEST_F(bag_test, wear_checks_come_in_order)
{
    bag b;
    b.set_wearer("priest", {});
    EXPECT_EQ(b.wear("arrow", 0), wear_result::not_wearable) << "checked before carrying";
    EXPECT_EQ(b.wear("sword", 0), wear_result::not_carrying) << "checked before class";
    b.add("sword", 1);
    EXPECT_EQ(b.wear("sword", 0), wear_result::wrong_kind);
    b.set_wearer("warrior", {});
    b.add("plate", 1);
    EXPECT_EQ(b.wear("plate", 0), wear_result::too_weak);
    EXPECT_STREQ(vessarine::wear_result_text(wear_result::too_weak), "you are not strong enough yet");
    // A value outside the known results still gets a text.
    EXPECT_STREQ(vessarine::wear_result_text(wear_result(9)), "no");

    vessarine::attributes strong;
    strong.set(attribute::strength, 10);
    b.set_wearer("warrior", strong);
    // Strength 10 against a requirement of 10 is enough. The plate leaves the bag and its defence
    // of 4 counts at once.
    EXPECT_EQ(b.wear("plate", 0), wear_result::worn_ok);
    EXPECT_EQ(b.worn(worn_slot::armor), (bag_slot{"plate", 1, 0, 0}));
    EXPECT_EQ(b.count_of("plate", 0), 0);
    EXPECT_EQ(b.worn_defence(), 4.0f);
}

// Covers items that can go in either of two places: rings fill both fingers before replacing one,
// and one-handed weapons fill both hands before replacing the main one.
TEST_F(bag_test, rings_and_the_off_hand)
{
    bag b;
    b.set_wearer("warrior", {});
    b.add("ring", 2);
    b.add("ring2", 1);
    EXPECT_EQ(b.wear("ring", 0), wear_result::worn_ok);
    EXPECT_EQ(b.wear("ring", 0), wear_result::worn_ok);
    EXPECT_EQ(b.worn(worn_slot::ring_right).id, "ring");
    EXPECT_EQ(b.free_ring_slot(), worn_slot::none);
    // With both fingers taken, the left ring is the one replaced.
    EXPECT_EQ(b.wear("ring2", 0), wear_result::worn_ok);
    EXPECT_EQ(b.worn(worn_slot::ring_left).id, "ring2");
    EXPECT_EQ(b.count_of("ring", 0), 1) << "the left ring went back into the bag";

    // A second one-handed weapon goes to the empty off hand.
    b.add("axe", 1);
    b.add("sword", 2);
    EXPECT_EQ(b.wear("axe", 0), wear_result::worn_ok);
    EXPECT_EQ(b.wear("sword", 0), wear_result::worn_ok);
    EXPECT_EQ(b.worn(worn_slot::weapon).id, "axe");
    EXPECT_EQ(b.worn(worn_slot::offhand).id, "sword");
    EXPECT_TRUE(b.dual_wields());
    // With the off hand full, a third replaces the weapon.
    EXPECT_EQ(b.wear("sword", 0), wear_result::worn_ok);
    EXPECT_EQ(b.worn(worn_slot::weapon).id, "sword");
    EXPECT_EQ(b.count_of("axe", 0), 1);
    EXPECT_TRUE(b.wields_kind("sword"));
    EXPECT_FALSE(b.wields_kind("axe"));
    // An empty kind stands for no demand and is met by whatever is held.
    EXPECT_TRUE(b.wields_kind(""));
}

// Wearing something may force other items off, and those need room in the bag. If there is none,
// the whole change is refused and nothing moves.
TEST_F(bag_test, two_handed_weapons_and_no_room)
{
    bag b;
    b.set_wearer("warrior", {});
    b.add("shield", 1);
    b.add("greatsword", 1);
    ASSERT_EQ(b.wear("shield", 0), wear_result::worn_ok);
    // Wearing the shield emptied slot 0, so the 23 gems and the greatsword fill all 24 slots.
    fill_from(b, 1);
    const bag full = b;
    // The shield would have to come off. The slot that the greatsword itself would leave does not
    // count as room for it, so one more slot must be free.
    EXPECT_EQ(b.wear("greatsword", 0), wear_result::no_room);
    EXPECT_EQ(b, full) << "nothing changed";

    b.take("gem", 1, 0);
    EXPECT_EQ(b.wear("greatsword", 0), wear_result::worn_ok);
    EXPECT_FALSE(b.is_worn(worn_slot::offhand));
    EXPECT_EQ(b.count_of("shield", 0), 1);
    // And the shield back takes the two-handed weapon off.
    EXPECT_EQ(b.wear("shield", 0), wear_result::worn_ok);
    EXPECT_FALSE(b.is_worn(worn_slot::weapon));
    EXPECT_EQ(b.count_of("greatsword", 0), 1);

    // Wearing from a stack of 2 with every slot filled: what comes off cannot go back.
    bag c;
    c.set_wearer("warrior", {});
    // Placed directly on both fingers, so the bag stays empty for the stack of bands.
    c.set_worn(worn_slot::ring_left, {"ring2", 1, 0, 0});
    c.set_worn(worn_slot::ring_right, {"ring2", 1, 1, 0});
    c.add("band", 2);
    fill_from(c, 1);
    const bag before = c;
    // One band would remain in slot 0 and the gems hold the other 23 slots, which leaves no place
    // for the ring that comes off.
    EXPECT_EQ(c.wear("band", 0), wear_result::no_room);
    EXPECT_EQ(c, before);
}

// Removing a worn item moves it into the bag with its level and binding intact. It fails if
// nothing is worn there or if the bag is full.
TEST_F(bag_test, take_off_needs_room)
{
    bag b;
    b.set_worn(worn_slot::weapon, {"sword", 1, 2, 1});
    EXPECT_FALSE(b.take_off(worn_slot::offhand));
    EXPECT_FALSE(b.take_off(worn_slot(7)));
    fill_from(b, 0);
    EXPECT_FALSE(b.take_off(worn_slot::weapon));
    // Makes slot 3 the only free one, so the sword has to land there.
    b.take_slot(3);
    EXPECT_TRUE(b.take_off(worn_slot::weapon));
    EXPECT_EQ(b.slot(3), (bag_slot{"sword", 1, 2, 1}));
    EXPECT_FALSE(b.is_worn(worn_slot::weapon));
}

// The off hand gives half of what the main hand gives, both in granted attributes and in element
// bonus.
TEST_F(bag_test, worn_totals_when_dual_wielding)
{
    bag b;
    vessarine::attributes own;
    own.set(attribute::strength, 10);
    own.set(attribute::intelligence, 12);
    b.set_wearer("rogue", own);
    b.set_worn(worn_slot::weapon, {"dagger", 1, 0, 0});
    EXPECT_EQ(b.element_bonus("fire"), 1.25f);
    b.set_worn(worn_slot::offhand, {"frost_dagger", 1, 0, 0});
    ASSERT_TRUE(b.dual_wields());
    // The own 10, plus 5 from the main dagger, plus half of 5 from the other: 2.5 becomes 3.
    EXPECT_EQ(b.worn_attributes().get(attribute::strength), 10 + 5 + 3) << "the off hand grants half, rounded up";
    EXPECT_EQ(b.worn_attack(), 18.0f);
    EXPECT_EQ(b.element_bonus("fire"), 1.25f);
    EXPECT_EQ(b.element_bonus("frost"), 1.125f);
    // Both daggers raise nature: 1 + 0.25 from the main hand + 0.125 from the off hand. Fire and
    // frost each get only the share of their own dagger.
    EXPECT_EQ(b.element_bonus("nature"), 1.375f);
    // With nothing worn the factor is a neutral 1.
    EXPECT_EQ(bag().element_bonus("fire"), 1.0f);
}

// Three equal copies are turned into one of the next level. The answer is 2 for success, 1 for a
// failed roll that costs one copy, and 0 if the attempt could not be made. Passing the roll in
// keeps the result fixed.
TEST_F(bag_test, combining_three)
{
    struct fixture {
        const char* what;
        const char* id;
        std::int32_t bound_copies;
        float roll;
        int answer;
        std::int32_t left_at_0, left_bound_at_0, made_at_1;
    };
    const fixture cases[] = {
        {"success", "sword", 0, 0.1f, 2, 0, 0, 1},
        {"failure loses one", "sword", 0, 0.7f, 1, 2, 0, 0},
        {"failure loses a bound one first", "sword", 1, 0.9f, 1, 2, 0, 0},
        {"three bound copies fail to two bound", "relic", 3, 0.9f, 1, 2, 2, 0},
    };
    for (const auto& c : cases) {
        bag b;
        const std::string id = c.id;
        if (id == "relic") {
            // Relics bind by definition, so all three become bound without asking for it.
            b.add(id, 3);
        } else {
            b.add(id, 3 - c.bound_copies);
            // With no bound copies in the row this adds zero items and changes nothing.
            b.add(id, c.bound_copies, 0, 1);
        }
        EXPECT_EQ(b.combine_three_with_roll(id, 0, c.roll), c.answer) << c.what;
        EXPECT_EQ(b.count_of(id, 0), c.left_at_0) << c.what;
        // The bound copies are what remains after taking the unbound ones from the total at this
        // level.
        EXPECT_EQ(b.count_of(id, 0) - b.count_unbound(id, 0), c.left_bound_at_0) << c.what;
        EXPECT_EQ(b.count_of(id, 1), c.made_at_1) << c.what;
    }

    bag b;
    b.add("sword", 3, 3);
    // Level 3 is the highest, so three copies there have nothing to become.
    EXPECT_FALSE(b.can_combine("sword", 3));
    b.add("gem", 3);
    EXPECT_FALSE(b.can_combine("gem", 0)) << "not upgradeable";
    b.add("sword", 2, 1);
    EXPECT_FALSE(b.can_combine("sword", 1));
    const bag before = b;
    // Two copies are too few, so the answer is 0 whatever the random roll would have been.
    EXPECT_EQ(b.combine_three("sword", 1), 0);
    EXPECT_EQ(b, before);

    // With no room for the new one, the three go back.
    bag full;
    // Taking three of the five shards leaves two in the slot, so nothing comes free, and a level 1
    // shard cannot join a level 0 stack. The roll of 0 would otherwise succeed.
    full.add("shard", 5);
    fill_from(full, 1);
    const bag packed = full;
    EXPECT_EQ(full.combine_three_with_roll("shard", 0, 0.0f), 0);
    EXPECT_EQ(full, packed);
}

// The balance stays between 0 and the largest 64-bit value, and a refused payment changes nothing.
TEST_F(bag_test, coins_never_go_negative)
{
    bag b;
    b.set_coins(-5);
    EXPECT_EQ(b.coins(), 0);
    b.add_coins(-5);
    EXPECT_EQ(b.coins(), 0);
    b.add_coins(30);
    EXPECT_FALSE(b.spend_coins(31));
    EXPECT_FALSE(b.spend_coins(-1));
    // Paying exactly 30 and ending at 0 also proves that the two refused payments left the balance
    // alone.
    EXPECT_TRUE(b.spend_coins(30));
    EXPECT_EQ(b.coins(), 0);
    b.set_coins(INT64_MAX - 1);
    // The plain sum would pass the largest signed value, which is undefined behaviour in C++, so
    // adding must stop at the limit.
    b.add_coins(10);
    EXPECT_EQ(b.coins(), INT64_MAX);
}

// Covers the calls that load a complete state. They trim what does not fit the rules instead of
// refusing it.
TEST_F(bag_test, snapshot_setters)
{
    bag b;
    // Too many entries and too high a level on purpose: 30 are cut to 24, and level 7 is lowered
    // to 3.
    std::vector<bag_slot> list(30, bag_slot{"gem", 1, 7, 0});
    list[1] = {"gem", 0, 0, 0};
    b.set_slots(list);
    EXPECT_EQ(b.used_slots(), 23) << "cut at 24, the empty entry left empty";
    EXPECT_EQ(b.slot(0).level, 3);

    // The return value is the number of items sent to the bag instead, so 0 here means none were.
    // Level 9 is lowered to 3 as well.
    EXPECT_EQ(b.set_worn(worn_slot::weapon, {"sword", 1, 9, 1}), 0);
    EXPECT_EQ(b.worn(worn_slot::weapon), (bag_slot{"sword", 1, 3, 1}));
    EXPECT_EQ(b.set_worn(worn_slot::ring_right, {"ring", 1, 0, 0}), 0);
    EXPECT_EQ(b.worn(worn_slot::ring_right).id, "ring");
    // An id without a definition is not worn, and nothing is reported as moved to the bag.
    EXPECT_EQ(b.set_worn(worn_slot::armor, {"nothing known", 1, 0, 0}), 0);
    EXPECT_FALSE(b.is_worn(worn_slot::armor));
    // Makes certain there is one free slot, at index 1, for the item that will not fit.
    b.take_slot(1);
    EXPECT_EQ(b.set_worn(worn_slot::armor, {"shield", 1, 0, 0}), 1) << "does not fit: into the bag";
    EXPECT_EQ(b.slot(1).id, "shield");
    // An empty entry clears the worn place.
    EXPECT_EQ(b.set_worn(worn_slot::weapon, {}), 0);
    EXPECT_FALSE(b.is_worn(worn_slot::weapon));
    EXPECT_EQ(b.worn(worn_slot(0)), bag_slot{});
    EXPECT_EQ(b.worn(worn_slot(200)), bag_slot{});

    b.set_coins(9);
    b.set_wearer("rogue", {});
    b.clear();
    EXPECT_EQ(b.used_slots(), 0);
    EXPECT_FALSE(b.is_worn(worn_slot::ring_right));
    EXPECT_EQ(b.coins(), 0);
    // Clearing removes items, worn gear and coins, but the wearer stays set.
    EXPECT_EQ(b.wearer_class(), "rogue");
}

} // namespace
