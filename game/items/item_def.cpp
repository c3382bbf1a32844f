#include "game/items/item_def.h"

#include "game/items/item_rules.h"

#include <algorithm>
#include <limits>

namespace vessarine {

attributes item_def::grants_at(std::uint8_t level) const
{
    if (level == 0)
        return grants;
    attributes scaled;
    for (attribute which : {attribute::health, attribute::strength, attribute::dexterity, attribute::intelligence}) {
        scaled.set(which, scale_by_item_level(grants.get(which), level));
    }
    return scaled;
}

std::int32_t item_def::defence_at(std::uint8_t level) const { return scale_by_item_level(defence, level); }

std::int64_t item_def::value_at(std::uint8_t level) const
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    std::int64_t result = value;
    for (std::uint8_t step = 0; step < level && result != 0; ++step) {
        if (result > most / 3)
            return most;
        if (result < least / 3)
            return least;
        result *= 3;
    }
    return result;
}

float item_def::element_bonus(const item_def* item, const std::string& school)
{
    if (item == nullptr || item->element == vessarine::element::none)
        return 1.0f;
    vessarine::element named;
    if (school == "fire") {
        named = vessarine::element::fire;
    } else if (school == "frost" || school == "ice") {
        named = vessarine::element::ice;
    } else if (school == "lightning" || school == "arcane") {
        named = vessarine::element::lightning;
    } else if (school == "holy") {
        named = vessarine::element::holy;
    } else if (school == "shadow") {
        named = vessarine::element::shadow;
    } else {
        // Schools that name no element (nature, physical, ...) gain from every element.
        return 1.25f;
    }
    return named == item->element ? 1.25f : 1.0f;
}

bool item_def::is_one_handed_weapon() const
{
    const bool blade_or_blunt =
        kind == item_kind::sword || kind == item_kind::axe || kind == item_kind::hammer || kind == item_kind::dagger;
    return blade_or_blunt && !two_handed;
}

bool item_def::is_two_handed() const { return two_handed || kind == item_kind::bow; }

bool item_def::fits_slot(worn_slot slot) const
{
    const worn_slot own = worn_slot_of_kind(kind);
    if (own == slot)
        return true;
    if (own == worn_slot::ring_left && slot == worn_slot::ring_right)
        return true;
    return slot == worn_slot::offhand && is_one_handed_weapon();
}

const item_hold& default_weapon_grip()
{
    static const item_hold fallback{{-0.021f, 0.1089f, 0.0015f}, {-7.19f, -2.14f, -0.27f}, 1.0f, 0.0f, {}};
    return fallback;
}

} // namespace vessarine
