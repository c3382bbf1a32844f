#include "game/items/item_colours.h"

#include "game/items/item_defs.h"

namespace vessarine {

glm::vec3 rarity_colour(vessarine::rarity value)
{
    switch (value) {
    case rarity::common: return {0.92f, 0.92f, 0.90f};
    case rarity::rare: return {0.35f, 0.62f, 1.0f};
    case rarity::epic: return {0.75f, 0.45f, 0.95f};
    case rarity::legendary: return {1.0f, 0.62f, 0.18f};
    }
    return {1.0f, 1.0f, 1.0f};
}

glm::vec3 element_colour(vessarine::element value)
{
    switch (value) {
    case element::none: return {1.0f, 1.0f, 1.0f};
    case element::ice: return {0.35f, 0.70f, 1.0f};
    case element::fire: return {1.0f, 0.55f, 0.15f};
    case element::lightning: return {0.30f, 0.45f, 1.0f};
    case element::holy: return {1.0f, 0.88f, 0.35f};
    case element::shadow: return {0.72f, 0.32f, 1.0f};
    }
    return {1.0f, 1.0f, 1.0f};
}

glm::vec3 item_element_colour(const std::string& item_id)
{
    const item_def* def = find_item_def(item_id);
    if (!def || def->element == element::none) return {0.92f, 0.95f, 1.0f};
    return element_colour(def->element);
}

float item_sheen_strength(std::uint8_t level)
{
    switch (level) {
    case 0: return 0.0f;
    case 1: return 0.45f;
    case 2: return 0.95f;
    default: return 1.35f;
    }
}

} // namespace vessarine
