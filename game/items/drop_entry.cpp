/*
 * Finds a drop's rarity by trying the junk group, then the other groups, then the item
 * definitions.
 */
#include "game/items/drop_entry.h"

#include "game/items/item_defs.h"

namespace vessarine {

bool drop_entry::is_group() const
{
    for (const char* name : item_group_names) {
        if (item == name)
            return true;
    }
    return false;
}

bool drop_entry::rarity(vessarine::rarity& out) const
{
    // Tested before is_group, which matches it too and would pass "junk" to the rarity parser.
    if (item == "@junk") {
        out = vessarine::rarity::common;
        return true;
    }
    if (is_group())
        return parse_rarity_name(item.substr(1), out);
    if (const item_def* def = find_item_def(item)) {
        out = def->rarity;
        return true;
    }
    return false;
}

} // namespace vessarine
