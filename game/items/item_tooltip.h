// The item tooltip and the coloured item label every item window draws: the lines
// that make an item's rules visible (rarity, kind and value, grants and defence, what
// they mean for the wearer, hands, element, drink, requirements), built as plain
// records first so that they can be checked without drawing, then drawn into an
// ImGui tooltip. Two process-wide settings feed it: the icon source and the class
// of the player whose health the grants raise. Main thread only, inside a frame.
//
// Every text here that comes from a data file (names, ids) is drawn unformatted.
#pragma once

#include "game/items/item_def.h"
#include "game/world/attributes.h"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vessarine {

// An item id to the GL texture name of its icon, 0 for none.
using item_icon_source = std::function<std::uint32_t(const std::string& item_id)>;

// Replaces the icon source (empty until start-up installs one).
void set_item_icon_source(item_icon_source source);
// Replaces the class whose health per point the tooltip's health part uses.
void set_tooltip_class(const std::string& class_name);
const std::string& tooltip_class();

// What a line is, in the order they are shown.
enum class tooltip_line_kind : std::uint8_t {
    name,
    element,
    bound,
    kind_value,
    stats,
    class_line,
    hands,
    element_damage,
    drink,
    needs,
};

// Where a line's colour comes from: its own, or the style's text or dimmed text.
enum class tooltip_tint : std::uint8_t { own, text, dimmed };

struct tooltip_line {
    tooltip_line_kind kind = tooltip_line_kind::name;
    std::string text;
    tooltip_tint tint = tooltip_tint::own;
    ImVec4 colour{1, 1, 1, 1}; // used when tint is own
};

// The tooltip's lines for the definition at the level. wearer null: nobody known.
// bound: the bag slot is bound by itself. Needs no ImGui context.
std::vector<tooltip_line> item_tooltip_lines(const item_def& item, std::uint8_t level, const attributes* wearer,
                                             bool bound);

// Writes the lines, with the icon beside the first four when the source gives one,
// into an open tooltip.
void item_tooltip_body(const item_def& item, std::uint8_t level, const attributes* wearer, bool bound);

// The tooltip of the last drawn item while the pointer hovers it, disabled or not; an
// id without a definition gets the id and "nothing here knows what this is".
void show_item_tooltip(const std::string& item_id, std::uint8_t level, const attributes* wearer, bool bound);

// A small square, one text line high, in the item's colour.
void draw_rarity_swatch(const std::string& item_id);

// A coloured, selectable item line with its swatch and tooltip, and the suffix
// dimmed after it when not empty. True on the frame it is clicked.
bool draw_item_label(const std::string& item_id, std::uint8_t level, bool selected, const std::string& suffix,
                     const attributes* wearer);

} // namespace vessarine
