/*
 * Holds the liquid table to one row per kind, each at the index of its enum value, and checks the
 * lookups and name conversions around it. Going from a value to a row or name, an unknown value
 * falls back to lake or circle. Going from a name to a value has no fallback: parsing reports
 * failure and changes nothing.
 */
#include "game/level/liquids.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using vessarine::area_shape;
using vessarine::liquid_kind;

TEST(liquids, the_table_holds_four_rows_in_kind_order)
{
    const auto& table = vessarine::liquids();
    EXPECT_EQ(&table, &vessarine::liquids()) << "one table for the whole run";
    const char* names[] = {"ice", "lake", "swamp", "lava"};
    for (std::size_t i = 0; i < 4; ++i) {
        // The row's index must equal its kind's number, so reordering either the enum or the table
        // alone fails here.
        EXPECT_EQ(static_cast<std::size_t>(table[i].kind), i);
        EXPECT_EQ(table[i].name, names[i]);
    }
    EXPECT_EQ(table[0].waves, 0.0f) << "ice is a still sheet";
    EXPECT_EQ(table[3].colour, (std::array<float, 4>{1.0f, 0.38f, 0.08f, 0.95f}));
}

TEST(liquids, an_unknown_kind_finds_the_lake)
{
    // 1 is the lake's own value and 4 the first one past the table.
    for (int value : {1, 4, 7, 255}) {
        const vessarine::liquid& row = vessarine::find_liquid(static_cast<liquid_kind>(value));
        EXPECT_EQ(row.name, "lake") << value;
        EXPECT_EQ(row.colour, (std::array<float, 4>{0.16f, 0.42f, 0.58f, 0.55f}));
        EXPECT_EQ(row.waves, 0.2f);
    }
    EXPECT_EQ(vessarine::find_liquid(liquid_kind::swamp).name, "swamp");
}

TEST(liquids, names_of_kinds_and_shapes)
{
    EXPECT_STREQ(vessarine::liquid_kind_name(liquid_kind::ice), "ice");
    EXPECT_STREQ(vessarine::liquid_kind_name(liquid_kind::lake), "lake");
    EXPECT_STREQ(vessarine::liquid_kind_name(static_cast<liquid_kind>(9)), "lake");
    // 0 is the circle itself; 2 is the first value past rectangle.
    for (int value : {0, 2, 255})
        EXPECT_STREQ(vessarine::area_shape_name(static_cast<area_shape>(value)), "circle");
    EXPECT_STREQ(vessarine::area_shape_name(area_shape::rectangle), "rectangle");
}

TEST(liquids, parsing_matches_names_exactly_and_leaves_the_output_alone_otherwise)
{
    for (const std::string text : {"Lava", "lava ", "", "LAKE"}) {
        // Starts as ice, not as the fallback lake, so a parser that wrote the fallback on failure
        // would be caught.
        liquid_kind kind = liquid_kind::ice;
        EXPECT_FALSE(vessarine::parse_liquid_kind(text, kind)) << text;
        EXPECT_EQ(kind, liquid_kind::ice);
    }
    for (const std::string text : {"rect", "", "Circle", "rectangle "}) {
        // Rectangle for the same reason: circle is the fallback here.
        area_shape shape = area_shape::rectangle;
        EXPECT_FALSE(vessarine::parse_area_shape(text, shape)) << text;
        EXPECT_EQ(shape, area_shape::rectangle);
    }
    // Every name given out parses back to its value.
    for (int value = 0; value < 4; ++value) {
        liquid_kind kind = liquid_kind::lake;
        ASSERT_TRUE(vessarine::parse_liquid_kind(vessarine::liquid_kind_name(static_cast<liquid_kind>(value)), kind));
        EXPECT_EQ(static_cast<int>(kind), value);
    }
    for (int value = 0; value < 2; ++value) {
        area_shape shape = area_shape::circle;
        ASSERT_TRUE(vessarine::parse_area_shape(vessarine::area_shape_name(static_cast<area_shape>(value)), shape));
        EXPECT_EQ(static_cast<int>(shape), value);
    }
}

} // namespace
