#include "game/items/item_colours.h"

#include "game/items/item_defs.h"
#include "game/items/item_rules.h"
#include "game/main/ui/ui_outside_text.h"

namespace vessarine {

glm::vec3 rarity_colour(rarity value)
{
    switch (value) {
    case rarity::common:
        return {0.92f, 0.92f, 0.90f};
    case rarity::rare:
        return {0.35f, 0.62f, 1.0f};
    case rarity::epic:
        return {0.75f, 0.45f, 0.95f};
    case rarity::legendary:
        return {1.0f, 0.62f, 0.18f};
    }
    return {1.0f, 1.0f, 1.0f};
}

glm::vec3 element_colour(element value)
{
    switch (value) {
    case element::none:
        return {1.0f, 1.0f, 1.0f};
    case element::ice:
        return {0.35f, 0.70f, 1.0f};
    case element::fire:
        return {1.0f, 0.55f, 0.15f};
    case element::lightning:
        return {0.30f, 0.45f, 1.0f};
    case element::holy:
        return {1.0f, 0.88f, 0.35f};
    case element::shadow:
        return {0.72f, 0.32f, 1.0f};
    }
    return {1.0f, 1.0f, 1.0f};
}

ImVec4 item_colour(const std::string& item_id, std::uint8_t)
{
    const item_def* def = find_item_def(item_id);
    const glm::vec3 c = rarity_colour(def ? def->rarity : rarity::common);
    return ImVec4(c.r, c.g, c.b, 1.0f);
}

glm::vec3 item_glow_colour(const std::string& item_id, std::uint8_t level)
{
    const item_def* def = find_item_def(item_id);
    if (def && item_glow_strength(def, level) > 0.0f && def->element != element::none)
        return element_colour(def->element);
    return rarity_colour(def ? def->rarity : rarity::common);
}

glm::vec3 item_element_colour(const std::string& item_id)
{
    const item_def* def = find_item_def(item_id);
    if (!def || def->element == element::none)
        return {0.92f, 0.95f, 1.0f};
    return element_colour(def->element);
}

float item_sheen_strength(std::uint8_t level)
{
    switch (level) {
    case 0:
        return 0.0f;
    case 1:
        return 0.45f;
    case 2:
        return 0.95f;
    default:
        return 1.35f;
    }
}

std::string item_display_name(const bag_slot& slot)
{
    const item_def* def = find_item_def(slot.id);
    // An id the table does not know came from the server as it is.
    std::string name = def ? def->name : ui::outside_line(slot.id, ui::name_characters);
    if (slot.level != 0)
        name += " +" + std::to_string(slot.level);
    return name;
}

ImU32 pack_colour(const ImVec4& colour) { return ImGui::ColorConvertFloat4ToU32(colour); }

} // namespace vessarine
