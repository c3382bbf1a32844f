/*
 * Works out what an item's kind and upgrade level are worth and which class may use it, from the
 * arguments alone and without stored state. The scaling functions treat levels above 3 as 3, while
 * the upgrade chance drops to 0 there. Class checks run in steps: the item check asks the kind
 * check, which takes the slot and the class's weapon list, and then the item's own class list can
 * narrow the answer further.
 */
#include "game/items/item_rules.h"

#include <algorithm>

namespace vessarine {

float upgrade_chance(std::uint8_t level)
{
    switch (level) {
    case 1:
        return 0.7f;
    case 2:
        return 0.4f;
    case 3:
        return 0.2f;
    default:
        return 0.0f;
    }
}

bool is_held_kind(item_kind kind)
{
    const auto value = static_cast<std::uint8_t>(kind);
    // Relies on sword (1) to shield (8) being numbered without a gap; a kind inserted or moved
    // there changes the answer.
    return value >= 1 && value <= 8;
}

float item_glow_strength(const item_def* item, std::uint8_t level)
{
    if (item == nullptr || level == 0 || !is_held_kind(item->kind) || item->rarity == rarity::common)
        return 0.0f;
    return static_cast<float>(std::min<int>(level, 3)) / 3.0f;
}

float item_level_factor(std::uint8_t level) { return 1.0f + 0.5f * static_cast<float>(std::min<int>(level, 3)); }

// The whole-number form of item_level_factor: 7 at level 1 gives (7 x 3 + 1) / 2 = 11, from 10.5,
// and at level 0 gives 15 / 2 = 7, unchanged.
std::int32_t scale_by_item_level(std::int32_t value, std::uint8_t level)
{
    // Worked in 64 bits so a large value cannot overflow before the halving.
    const std::int64_t scaled = (std::int64_t(value) * (std::min<int>(level, 3) + 2) + 1) / 2;
    // Level 3 multiplies by 2.5, which can leave the 32-bit range; the result then stops at the
    // limit instead of wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
}

bool can_hold_in_off_hand(const std::string& class_name, const item_def& item)
{
    if (class_name == "rogue")
        return item.kind == item_kind::dagger && !item.two_handed;
    if (class_name == "warrior")
        return item.is_one_handed_weapon() && item.kind != item_kind::dagger;
    return false;
}

std::vector<item_kind> class_weapon_kinds(const std::string& class_name)
{
    if (class_name == "magician")
        return {item_kind::staff};
    if (class_name == "priest")
        return {item_kind::book};
    if (class_name == "rogue")
        return {item_kind::dagger, item_kind::bow};
    if (class_name == "warrior")
        return {item_kind::sword, item_kind::hammer, item_kind::axe, item_kind::shield};
    // An unknown class wields nothing, so class_may_use_kind refuses it all weapons and off-hand
    // items but still allows armor, rings and the rest.
    return {};
}

bool class_may_use_kind(const std::string& class_name, item_kind kind)
{
    const worn_slot slot = worn_slot_of_kind(kind);
    if (slot != worn_slot::weapon && slot != worn_slot::offhand)
        return true;
    const std::vector<item_kind> kinds = class_weapon_kinds(class_name);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool class_may_use_item(const std::string& class_name, const item_def& item)
{
    if (!class_may_use_kind(class_name, item.kind))
        return false;
    return item.classes.empty() ||
        std::find(item.classes.begin(), item.classes.end(), class_name) != item.classes.end();
}

} // namespace vessarine
