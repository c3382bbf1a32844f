// The colours every part of the game shows items in: the colour of a rarity and of
// an element, the element colour of an item by id, and the sheen strength of an
// upgrade level. Colours are red, green, blue floats 0..1.
#pragma once

#include "game/items/item_enums.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine {

// A value without its own colour gives white.
glm::vec3 rarity_colour(vessarine::rarity value);
glm::vec3 element_colour(vessarine::element value);

// The element colour of the item's element; a pale blue-white (0.92, 0.95, 1.0) for
// an id without a definition or an item without an element.
glm::vec3 item_element_colour(const std::string& item_id);

// 0 at level 0, 0.45 at 1, 0.95 at 2, 1.35 at 3 and above.
float item_sheen_strength(std::uint8_t level);

} // namespace vessarine
