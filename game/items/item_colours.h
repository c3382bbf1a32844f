// The colours and names under which items appear on screen: rarity and element
// colours, an item's colour, glow and sheen by upgrade level, and its display name.
// Every window that shows an item (bag, counter, market, letters, chat links, held
// weapons' glow) takes them from here. Stateless; main thread only.
#pragma once

#include "game/items/bag.h"
#include "game/items/item_enums.h"

#include <glm/vec3.hpp>
#include <imgui.h>

#include <cstdint>
#include <string>

namespace vessarine {

// RGB, each 0..1. A value without a colour of its own is white.
glm::vec3 rarity_colour(rarity value);
glm::vec3 element_colour(element value);

// The rarity colour of the item's definition with alpha 1; common for an unknown id.
// The level is not used.
ImVec4 item_colour(const std::string& item_id, std::uint8_t level);
// The element colour while the item glows at that level and has an element,
// otherwise its rarity colour (common for an unknown id).
glm::vec3 item_glow_colour(const std::string& item_id, std::uint8_t level);
// The item's element colour, or (0.92, 0.95, 1.0) for an unknown id or no element.
glm::vec3 item_element_colour(const std::string& item_id);
// 0 at level 0, 0.45 at 1, 0.95 at 2, 1.35 from 3 on.
float item_sheen_strength(std::uint8_t level);

// The definition's name (the slot's id without one), then " +level" when the
// level is not 0.
std::string item_display_name(const bag_slot& slot);

// An ImGui packed colour (alpha in the top byte) of 0..1 floats.
ImU32 pack_colour(const ImVec4& colour);

} // namespace vessarine
