#include "game/world/attributes.h"
#include "game/world/status_kind.h"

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
        EXPECT_EQ(vessarine::parse_attribute(wrong, ok), attribute::health) << wrong;
        EXPECT_FALSE(ok) << wrong;
    }
    EXPECT_STREQ(vessarine::attribute_name(attribute::intelligence), "intelligence");
    EXPECT_STREQ(vessarine::attribute_name(static_cast<attribute>(7)), "health");

    attributes a;
    EXPECT_TRUE(a.none());
    a.set(attribute::strength, -5);
    EXPECT_EQ(a.get(attribute::strength), 0);
    a.set(static_cast<attribute>(7), 9);
    EXPECT_EQ(a.get(static_cast<attribute>(7)), 0);
    EXPECT_TRUE(a.none());

    a.set(attribute::strength, 5);
    a.set(attribute::health, 3);
    attributes need;
    EXPECT_TRUE(a.meets(need));
    need.set(attribute::health, 4);
    EXPECT_FALSE(a.meets(need)) << "health is compared too";

    attributes b;
    b.set(attribute::strength, INT32_MAX);
    a.add(b);
    EXPECT_EQ(a.get(attribute::strength), INT32_MAX);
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
