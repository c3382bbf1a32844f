/*
 * Checks the rules that work on a single item definition: enum names, growth by level, glow,
 * element bonus, slots and class limits. The tests build their items in memory and pass them
 * straight to the rules, with no JSON and no shared item table, so they can run in any order.
 * Where a rule takes a level or an enum, values beyond the normal range are tried as well, because
 * the answer must then be a fallback or a cap.
 */
#include "game/items/item_rules.h"

#include <gtest/gtest.h>

namespace {

using vessarine::item_def;
using vessarine::item_kind;
using vessarine::worn_slot;

// Fields not given here keep their defaults, so such an item has no element, no class list and no
// grants unless the test adds them.
item_def make(item_kind kind, vessarine::rarity rarity = vessarine::rarity::common, bool two_handed = false)
{
    item_def item;
    item.kind = kind;
    item.rarity = rarity;
    item.two_handed = two_handed;
    return item;
}

TEST(item_enums, names_both_ways)
{
    EXPECT_STREQ(vessarine::item_kind_name(item_kind::material), "material");
    // The casts here make values that no enumerator has. They must come back as a fallback name
    // instead of reading past the end of a name table.
    EXPECT_STREQ(vessarine::item_kind_name(static_cast<item_kind>(14)), "misc");
    EXPECT_STREQ(vessarine::rarity_name(static_cast<vessarine::rarity>(4)), "common");
    EXPECT_STREQ(vessarine::worn_slot_name(worn_slot::ring_right), "ring_right");
    EXPECT_STREQ(vessarine::worn_slot_name(static_cast<worn_slot>(7)), "none");
    EXPECT_STREQ(vessarine::element_name(static_cast<vessarine::element>(6)), "none");
    // Going from kind to name and back catches a missing name and also two kinds that share one,
    // since the second of those would come back as the first.
    for (std::uint8_t k = 0; k <= 13; ++k) {
        const auto kind = static_cast<item_kind>(k);
        EXPECT_EQ(vessarine::item_kind_from_string(vessarine::item_kind_name(kind)), kind);
    }
    EXPECT_EQ(vessarine::worn_slot_from_string("necklace"), worn_slot::necklace);
    EXPECT_EQ(vessarine::worn_slot_from_string("Weapon"), worn_slot::none);
    EXPECT_EQ(vessarine::element_from_string("lightning"), vessarine::element::lightning);

    // The value starts as epic so that a miss which wrote common into it would be noticed.
    vessarine::rarity out = vessarine::rarity::epic;
    EXPECT_FALSE(vessarine::parse_rarity_name("junk", out));
    EXPECT_EQ(out, vessarine::rarity::epic) << "a miss leaves the value alone";
    EXPECT_TRUE(vessarine::parse_rarity_name("common", out));
    EXPECT_EQ(out, vessarine::rarity::common);

    EXPECT_EQ(vessarine::worn_slot_order(),
              (std::vector<worn_slot>{worn_slot::weapon, worn_slot::offhand, worn_slot::armor, worn_slot::necklace,
                                      worn_slot::ring_left, worn_slot::ring_right}));
    EXPECT_EQ(vessarine::worn_slot_of_kind(item_kind::staff), worn_slot::weapon);
    EXPECT_EQ(vessarine::worn_slot_of_kind(item_kind::book), worn_slot::offhand);
    // A ring fits both ring slots, but this function has a single answer and gives the left one.
    EXPECT_EQ(vessarine::worn_slot_of_kind(item_kind::ring), worn_slot::ring_left);
    EXPECT_EQ(vessarine::worn_slot_of_kind(item_kind::consumable), worn_slot::none);
    EXPECT_EQ(vessarine::worn_slot_of_kind(static_cast<item_kind>(200)), worn_slot::none);
}

TEST(item_rules, scaling_by_level)
{
    // The factors are 1, 1.5, 2 and 2.5 for levels 0 to 3, and halves round up: 5 * 1.5 = 7.5
    // gives 8, and 5 * 2.5 = 12.5 gives 13. Higher levels count as level 3.
    const std::int32_t scaled[] = {5, 8, 10, 13};
    for (std::uint8_t level = 0; level < 4; ++level)
        EXPECT_EQ(vessarine::scale_by_item_level(5, level), scaled[level]);
    EXPECT_EQ(vessarine::scale_by_item_level(5, 7), 13);
    EXPECT_EQ(vessarine::scale_by_item_level(INT32_MAX, 3), INT32_MAX) << "saturates rather than overflowing";
    EXPECT_FLOAT_EQ(vessarine::item_level_factor(2), 2.0f);
    EXPECT_FLOAT_EQ(vessarine::item_level_factor(9), 2.5f);

    item_def item;
    item.value = 10;
    // The value triples with each level, so level 2 gives 10 * 3 * 3 = 90. Unlike the factor above
    // it does not stop at level 3, and level 4 gives 810.
    const std::int64_t values[] = {10, 30, 90, 270, 810};
    for (std::uint8_t level = 0; level < 5; ++level)
        EXPECT_EQ(item.value_at(level), values[level]);
    // 3 to the power of 255 is far beyond 64 bits, so the result stops at the largest value
    // instead of wrapping. A negative value is tripled like any other.
    EXPECT_EQ(item.value_at(255), INT64_MAX);
    item.value = -4;
    EXPECT_EQ(item.value_at(1), -12);

    item.defence = 5;
    item.grants.set(vessarine::attribute::strength, 4);
    EXPECT_EQ(item.defence_at(2), 10);
    EXPECT_EQ(item.grants_at(0), item.grants);
    // Each grant is scaled by the same factor as defence, 4 * 1.5 = 6, and an attribute with no
    // grant stays at 0.
    EXPECT_EQ(item.grants_at(1).get(vessarine::attribute::strength), 6);
    EXPECT_EQ(item.grants_at(1).get(vessarine::attribute::health), 0);

    // The chance falls from 0.7 to 0.2 over levels 1 to 3, and it is 0 on both sides of that
    // range.
    const float chances[] = {0, 0.7f, 0.4f, 0.2f, 0};
    for (std::uint8_t level = 0; level < 5; ++level)
        EXPECT_FLOAT_EQ(vessarine::upgrade_chance(level), chances[level]);
}

// For the epic staff the glow is the level divided by 3 and capped at 1, so level 1 gives a third
// and level 5 gives 1. The common sword and the rare ring stay dark even at a raised level, and a
// null item gives 0.
TEST(item_rules, glow_strength)
{
    using vessarine::rarity;
    const item_def common_sword = make(item_kind::sword);
    const item_def rare_ring = make(item_kind::ring, rarity::rare);
    const item_def epic_staff = make(item_kind::staff, rarity::epic);
    EXPECT_EQ(vessarine::item_glow_strength(&common_sword, 3), 0);
    EXPECT_EQ(vessarine::item_glow_strength(&rare_ring, 2), 0);
    EXPECT_EQ(vessarine::item_glow_strength(&epic_staff, 5), 1);
    EXPECT_FLOAT_EQ(vessarine::item_glow_strength(&epic_staff, 1), 1.0f / 3.0f);
    EXPECT_EQ(vessarine::item_glow_strength(&epic_staff, 0), 0);
    EXPECT_EQ(vessarine::item_glow_strength(nullptr, 3), 0);
}

TEST(item_rules, element_bonus)
{
    item_def fire_sword = make(item_kind::sword);
    fire_sword.element = vessarine::element::fire;
    const item_def plain_sword = make(item_kind::sword);
    // A fire weapon loses its bonus when the school belongs to another element, as with frost, ice
    // and arcane. Schools tied to no element keep it, and so does "Fire", whose capital letter
    // makes it no known school.
    const std::pair<const char*, float> fire_cases[] = {{"fire", 1.25f},     {"frost", 1.0f},   {"ice", 1.0f},
                                                        {"physical", 1.25f}, {"nature", 1.25f}, {"", 1.25f},
                                                        {"Fire", 1.25f},     {"arcane", 1.0f}};
    for (const auto& [school, bonus] : fire_cases) {
        EXPECT_FLOAT_EQ(item_def::element_bonus(&fire_sword, school), bonus) << school;
        EXPECT_FLOAT_EQ(item_def::element_bonus(&plain_sword, school), 1.0f) << school;
        EXPECT_FLOAT_EQ(item_def::element_bonus(nullptr, school), 1.0f) << school;
    }
    // arcane goes with lightning, which is also why it gave the fire sword nothing above.
    item_def storm = make(item_kind::staff);
    storm.element = vessarine::element::lightning;
    EXPECT_FLOAT_EQ(item_def::element_bonus(&storm, "arcane"), 1.25f);
}

TEST(item_rules, slots_and_hands)
{
    struct slot_case {
        const char* what;
        item_def item;
        // Lists the accepted slots. An item that cannot be worn has none here, because fits_slot
        // answers true for that value.
        std::vector<worn_slot> fits;
    };
    const slot_case cases[] = {
        {"ring", make(item_kind::ring), {worn_slot::ring_left, worn_slot::ring_right}},
        {"one-handed axe", make(item_kind::axe), {worn_slot::weapon, worn_slot::offhand}},
        {"two-handed axe", make(item_kind::axe, vessarine::rarity::common, true), {worn_slot::weapon}},
        {"bow", make(item_kind::bow), {worn_slot::weapon}},
        {"shield", make(item_kind::shield), {worn_slot::offhand}},
        {"staff", make(item_kind::staff), {worn_slot::weapon}},
        {"apple", make(item_kind::consumable), {worn_slot::none}},
    };
    for (const slot_case& c : cases) {
        // Slot values 0 to 6 are all asked about, so a slot accepted by mistake fails just as a
        // refused one does.
        for (std::uint8_t s = 0; s <= 6; ++s) {
            const auto slot = static_cast<worn_slot>(s);
            const bool expected = std::find(c.fits.begin(), c.fits.end(), slot) != c.fits.end();
            EXPECT_EQ(c.item.fits_slot(slot), expected) << c.what << " in " << vessarine::worn_slot_name(slot);
        }
    }
    // A bow needs both hands by its kind alone. The two_handed flag is false here.
    EXPECT_TRUE(make(item_kind::bow).is_two_handed());
    EXPECT_FALSE(make(item_kind::bow).is_one_handed_weapon());
    EXPECT_TRUE(make(item_kind::hammer).is_one_handed_weapon());

    // The class rule is narrower than fits_slot: a rogue may hold a dagger in the off hand, a
    // warrior a sword but no dagger, and a priest no dagger either. For the warrior's axe the
    // two_handed flag is set, so it is refused.
    EXPECT_TRUE(vessarine::can_hold_in_off_hand("rogue", make(item_kind::dagger)));
    EXPECT_FALSE(vessarine::can_hold_in_off_hand("rogue", make(item_kind::bow)));
    EXPECT_FALSE(vessarine::can_hold_in_off_hand("rogue", make(item_kind::sword)));
    EXPECT_TRUE(vessarine::can_hold_in_off_hand("warrior", make(item_kind::sword)));
    EXPECT_FALSE(vessarine::can_hold_in_off_hand("warrior", make(item_kind::dagger)));
    EXPECT_FALSE(vessarine::can_hold_in_off_hand("warrior", make(item_kind::axe, vessarine::rarity::common, true)));
    EXPECT_FALSE(vessarine::can_hold_in_off_hand("priest", make(item_kind::dagger)));
}

TEST(item_rules, which_class_may_use_what)
{
    // A class list on the item narrows what the kind allows: a priest may wear plain armor but not
    // this piece.
    item_def warrior_plate = make(item_kind::armor);
    warrior_plate.classes = {"warrior"};
    struct use_case {
        const char* class_name;
        item_def item;
        bool may;
    };
    // Class names are compared with their exact case, so "Warrior" is an unknown class and may not
    // use a sword. A consumable is open even to a class name the game does not have.
    const use_case cases[] = {
        {"warrior", make(item_kind::staff), false}, {"magician", make(item_kind::staff), true},
        {"priest", make(item_kind::armor), true},   {"rogue", make(item_kind::armor), true},
        {"priest", warrior_plate, false},           {"warrior", warrior_plate, true},
        {"rogue", make(item_kind::bow), true},      {"warrior", make(item_kind::shield), true},
        {"priest", make(item_kind::book), true},    {"magician", make(item_kind::book), false},
        {"Warrior", make(item_kind::sword), false}, {"anyone", make(item_kind::consumable), true},
    };
    for (const use_case& c : cases) {
        EXPECT_EQ(vessarine::class_may_use_item(c.class_name, c.item), c.may)
            << c.class_name << " with " << vessarine::item_kind_name(c.item.kind);
    }
    // Shields are listed among the weapon kinds, so this list also decides who may carry one.
    EXPECT_EQ(vessarine::class_weapon_kinds("warrior"),
              (std::vector<item_kind>{item_kind::sword, item_kind::hammer, item_kind::axe, item_kind::shield}));
    EXPECT_TRUE(vessarine::class_weapon_kinds("").empty());
}

TEST(item_rules, default_weapon_grip)
{
    const vessarine::item_hold& grip = vessarine::default_weapon_grip();
    // glm compares each component exactly. That works because both sides come from the same
    // decimal literals with no arithmetic in between.
    EXPECT_EQ(grip.offset, glm::vec3(-0.021f, 0.1089f, 0.0015f));
    EXPECT_EQ(grip.rotation, glm::vec3(-7.19f, -2.14f, -0.27f));
    EXPECT_EQ(grip.scale, 1);
    EXPECT_EQ(grip.tip, 0);
    EXPECT_TRUE(grip.body.empty());
}

} // namespace
