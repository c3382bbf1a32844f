// The liquids a level's water areas are made of, with the look of each, and the
// names under which liquid kinds and area shapes are stored in level files. The
// table is built into the program: built on first use, never changed, and its rows
// stay valid for the life of the process.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vessarine {

enum class liquid_kind : std::uint8_t { ice = 0, lake = 1, swamp = 2, lava = 3 };
enum class area_shape : std::uint8_t { circle = 0, rectangle = 1 };

struct liquid {
    liquid_kind kind = liquid_kind::lake;
    std::string name;
    // Red, green and blue colour the surface and tint the map picture; alpha is the
    // surface's opacity and the strength of that tint. Each 0..1.
    std::array<float, 4> colour{};
    float waves = 0; // wave amount of the surface; 0 is a still sheet
};

// The four rows, in kind order. Safe to call first from any thread.
const std::array<liquid, 4>& liquids();

// The row of the kind; the lake row for a value outside the table.
const liquid& find_liquid(liquid_kind kind);

// "ice", "swamp", "lava", and "lake" for 1 and every other value.
const char* liquid_kind_name(liquid_kind kind);

// On an exact match of a kind's name stores the kind and answers true; otherwise
// false, out untouched.
bool parse_liquid_kind(std::string_view text, liquid_kind& out);

// "rectangle" for 1, "circle" for every other value.
const char* area_shape_name(area_shape shape);

// Exactly "circle" or "rectangle" stores the shape and answers true; any other text
// answers false, out untouched.
bool parse_area_shape(std::string_view text, area_shape& out);

} // namespace vessarine
