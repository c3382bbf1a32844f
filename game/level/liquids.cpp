/*
 * Keeps one constant table of liquids and converts liquid kinds and area shapes to and from their
 * names. Parsing a kind compares the text with liquid_kind_name for the table's rows, so a name
 * written for one of them can be read back.
 */
#include "game/level/liquids.h"

namespace vessarine {

const std::array<liquid, 4>& liquids()
{
    static const std::array<liquid, 4> table{{
        {liquid_kind::ice, "ice", {0.62f, 0.82f, 0.95f, 0.72f}, 0.0f},
        {liquid_kind::lake, "lake", {0.16f, 0.42f, 0.58f, 0.55f}, 0.2f},
        {liquid_kind::swamp, "swamp", {0.18f, 0.28f, 0.14f, 0.82f}, 0.06f},
        {liquid_kind::lava, "lava", {1.0f, 0.38f, 0.08f, 0.95f}, 0.12f},
    }};
    return table;
}

const liquid& find_liquid(liquid_kind kind)
{
    for (const liquid& row : liquids()) {
        if (row.kind == kind)
            return row;
    }
    // Index 1 is the lake only while the rows keep their order; a row put before it would change
    // the fallback.
    return liquids()[1];
}

const char* liquid_kind_name(liquid_kind kind)
{
    switch (kind) {
    case liquid_kind::ice:
        return "ice";
    case liquid_kind::swamp:
        return "swamp";
    case liquid_kind::lava:
        return "lava";
    // lake has no case of its own: it shares the default with values outside the enum, the same
    // fallback as in find_liquid.
    default:
        return "lake";
    }
}

bool parse_liquid_kind(std::string_view text, liquid_kind& out)
{
    for (const liquid& row : liquids()) {
        if (text == liquid_kind_name(row.kind)) {
            out = row.kind;
            return true;
        }
    }
    return false;
}

const char* area_shape_name(area_shape shape) { return shape == area_shape::rectangle ? "rectangle" : "circle"; }

bool parse_area_shape(std::string_view text, area_shape& out)
{
    if (text == "circle") {
        out = area_shape::circle;
        return true;
    }
    if (text == "rectangle") {
        out = area_shape::rectangle;
        return true;
    }
    return false;
}

} // namespace vessarine
