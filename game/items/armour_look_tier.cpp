/*
 * Resolves an armour id to a tier, trying the definition's look before its rarity.
 */
#include "game/items/armour_look_tier.h"

#include "game/items/item_defs.h"

namespace vessarine {

rarity armour_look_tier(const std::string& armour_item_id)
{
    if (armour_item_id.empty())
        return rarity::common;
    const item_def* item = find_item_def(armour_item_id);
    if (!item)
        return rarity::common;
    rarity tier = rarity::common;
    // An unknown look name falls through to the rarity below.
    if (!item->look.empty() && parse_rarity_name(item->look, tier))
        return tier;
    return item->rarity;
}

} // namespace vessarine
