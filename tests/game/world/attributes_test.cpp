/*
 * Checks the attribute set from its storage to its text form, then capping, sums and requirement
 * checks, and at the end the names of the status kinds. Most sets are built through make, which
 * fills the value array directly and so can hold a negative number that set would store as 0. The
 * text cases go through a table for parse_attributes, a few outputs of format_attributes, both in
 * a round trip, and last the cut ends of one good text.
 */
#include "game/world/attributes.h"
#include "game/world/status_kind.h"

#include "tests/support/cuts.h"

#include <gtest/gtest.h>

namespace {

using vessarine::attribute;
using vessarine::attributes;

TEST(attributes, names_and_values)
{
    bool ok = true;
    EXPECT_EQ(vessarine::parse_attribute("dexterity", ok), attribute::dexterity);
    EXPECT_TRUE(ok);
    for (const char* wrong : {"Strength", " strength", "", "luck"}) {
        // A miss returns health, the same value a real "health" would give, so a caller has to
        // look at ok to tell them apart. Matching is exact: a capital letter or a leading space is
        // already a miss.
        EXPECT_EQ(vessarine::parse_attribute(wrong, ok), attribute::health) << wrong;
        EXPECT_FALSE(ok) << wrong;
    }
    EXPECT_STREQ(vessarine::attribute_name(attribute::intelligence), "intelligence");
    EXPECT_STREQ(vessarine::attribute_name(static_cast<attribute>(7)), "health");

    attributes a;
    EXPECT_TRUE(a.none());
    a.set(attribute::strength, -5);
    EXPECT_EQ(a.get(attribute::strength), 0);
    // Index 7 is past the four attributes: the write is dropped and the read gives 0. The none()
    // after it shows that no neighbouring value was touched.
    a.set(static_cast<attribute>(7), 9);
    EXPECT_EQ(a.get(static_cast<attribute>(7)), 0);
    EXPECT_TRUE(a.none());

    a.set(attribute::strength, 5);
    a.set(attribute::health, 3);
    attributes need;
    EXPECT_TRUE(a.meets(need));
    need.set(attribute::health, 4);
    EXPECT_FALSE(a.meets(need)) << "health is compared too";

    // 5 + INT32_MAX does not fit in 32 bits, so add has to stop at the maximum instead of wrapping
    // to a negative number.
    attributes b;
    b.set(attribute::strength, INT32_MAX);
    a.add(b);
    EXPECT_EQ(a.get(attribute::strength), INT32_MAX);
}

attributes make(std::int32_t health, std::int32_t strength, std::int32_t dexterity, std::int32_t intelligence)
{
    attributes a;
    // The order is health, strength, dexterity, intelligence. No clamping happens here, which the
    // make(-3, 0, 0, 1) case below relies on.
    a.values = {health, strength, dexterity, intelligence};
    return a;
}

TEST(attributes, server_text_form)
{
    struct fixture {
        const char* text;
        attributes expected;
    };
    // A bad item is dropped alone and its neighbours still count. A number is read up to the first
    // character that does not fit, so "5abc" gives 5. With a repeated name the last readable value
    // wins: "3" then "4" gives 4, but "3" then "x" keeps 3.
    const fixture cases[] = {
        {"strength:12,dexterity:x,intelligence:7", make(0, 12, 0, 7)},
        {"health:-5", make(0, 0, 0, 0)},
        {"health:+5", make(5, 0, 0, 0)},
        {"strength: 5", make(0, 5, 0, 0)},
        {"strength:\t 5", make(0, 5, 0, 0)},
        {"strength:5abc", make(0, 5, 0, 0)},
        {"strength:5:6", make(0, 5, 0, 0)},
        {"Strength:5", make(0, 0, 0, 0)},
        {" strength:5", make(0, 0, 0, 0)},
        {"strength :5", make(0, 0, 0, 0)},
        {",,strength:3,", make(0, 3, 0, 0)},
        {":4,strength,dexterity:2", make(0, 0, 2, 0)},
        {"strength:3,strength:4", make(0, 4, 0, 0)},
        {"strength:3,strength:x", make(0, 3, 0, 0)},
        {"intelligence:80", make(0, 0, 0, 80)},
        {"strength:2147483647", make(0, INT32_MAX, 0, 0)},
        {"strength:2147483648,dexterity:1", make(0, 0, 1, 0)},
        {"strength:-2147483649", make(0, 0, 0, 0)},
        {"strength:99999999999999999999999,health:2", make(2, 0, 0, 0)},
        {"strength:+", make(0, 0, 0, 0)},
        {"strength:", make(0, 0, 0, 0)},
        {"", make(0, 0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vessarine::parse_attributes(c.text), c.expected) << c.text;

    // Zero values are left out of the text. A negative one is written, yet parsing it gives 0, so
    // the round trip below uses no negative values.
    EXPECT_EQ(vessarine::format_attributes(make(0, 12, 0, 7)), "strength:12,intelligence:7");
    EXPECT_EQ(vessarine::format_attributes(make(0, 0, 0, 0)), "");
    EXPECT_EQ(vessarine::format_attributes(make(-3, 0, 0, 1)), "health:-3,intelligence:1");
    for (const attributes a : {make(1, 2, 3, 4), make(0, INT32_MAX, 0, 64), make(9, 0, 0, 0)}) {
        EXPECT_EQ(vessarine::parse_attributes(vessarine::format_attributes(a)), a);
    }

    // Every cut of a good text keeps the items it holds whole (and a number cut short).
    zorl::test::for_each_cut(std::string_view("health:12,strength:300,intelligence:7"), [](std::string_view cut) {
        const attributes a = vessarine::parse_attributes(cut);
        // "health:12" is 9 characters long. A cut at 8 leaves "health:1", which reads as 1, and a
        // shorter one has no digit at all.
        const bool health_whole = cut.size() >= 9;
        EXPECT_EQ(a.get(attribute::health), health_whole ? 12 : cut.size() == 8 ? 1 : 0) << cut;
        EXPECT_EQ(a.get(attribute::intelligence), 0) << cut;
    });
}

TEST(attributes, capping_sums_and_requirements)
{
    const attributes big = make(100, 64, 65, 3);
    EXPECT_EQ(big.capped(), make(64, 64, 64, 3));
    EXPECT_EQ(big, make(100, 64, 65, 3)) << "capped is a copy";

    attributes a = make(1, 2, 3, 4);
    EXPECT_EQ(a + make(10, 60, 0, 0), make(11, 62, 3, 4));
    EXPECT_EQ(a, make(1, 2, 3, 4)) << "+ leaves the operand alone";
    EXPECT_EQ(a + make(-5, 0, 0, 0), make(0, 2, 3, 4)) << "a negative sum is stored as 0";

    EXPECT_TRUE(make(0, 0, 0, 0).meets(make(0, 0, 0, 0)));
    EXPECT_FALSE(make(4, 50, 50, 50).meets(make(5, 1, 1, 1)));

    EXPECT_EQ(make(0, 5, 3, 0).first_short(make(0, 6, 9, 0)), attribute::strength);
    EXPECT_EQ(make(0, 6, 3, 0).first_short(make(0, 6, 9, 1)), attribute::dexterity);
    EXPECT_EQ(make(0, 6, 9, 0).first_short(make(0, 6, 9, 1)), attribute::intelligence);
    // Health is 1 of 5 here but the other three suffice, so health as the answer means that
    // nothing is short. meets, in contrast, does compare health.
    EXPECT_EQ(make(1, 6, 9, 1).first_short(make(5, 6, 9, 1)), attribute::health) << "health is not compared";
}

TEST(status_kind, names_both_ways)
{
    vessarine::status_kind kind = vessarine::status_kind::might;
    EXPECT_TRUE(vessarine::parse_status_kind("taunted", kind));
    EXPECT_EQ(kind, vessarine::status_kind::taunted);
    EXPECT_TRUE(vessarine::parse_status_kind("ward", kind));
    EXPECT_EQ(kind, vessarine::status_kind::ward);
    EXPECT_FALSE(vessarine::parse_status_kind("Stunned", kind));
    EXPECT_EQ(kind, vessarine::status_kind::ward) << "a miss leaves the value alone";
    EXPECT_STREQ(vessarine::status_kind_name(vessarine::status_kind::guarded), "guarded");
    EXPECT_STREQ(vessarine::status_kind_name(static_cast<vessarine::status_kind>(15)), "ward");
}

} // namespace
