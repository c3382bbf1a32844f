/*
 * Checks how a drop entry's item string yields a rarity: an "@" with an exact lower-case rarity
 * name is a group, and other strings are looked up as item ids in the shared definition table.
 */
#include "game/items/drop_entry.h"

#include "game/items/item_defs.h"

#include <gtest/gtest.h>

namespace {

using vessarine::drop_entry;
using vessarine::rarity;

TEST(drop_entry, groups_and_item_ids_tell_their_rarity)
{
    vessarine::item_def blade;
    blade.id = "blade";
    blade.rarity = rarity::epic;
    vessarine::item_defs() = {blade};
    struct row {
        const char* item;
        bool group;
        bool known;
        rarity expected;
    };
    const row rows[] = {
        {"@junk", true, true, rarity::common},         {"@rare", true, true, rarity::rare},
        {"@legendary", true, true, rarity::legendary}, {"@Rare", false, false, rarity::epic},
        {"@shiny", false, false, rarity::epic},        {"blade", false, true, rarity::epic},
        {"nothing", false, false, rarity::epic},
    };
    for (const row& r : rows) {
        const drop_entry d{r.item};
        // Starts as epic so that a failed lookup can be seen to leave it alone, while "@junk" must
        // turn it into common.
        rarity out = rarity::epic;
        EXPECT_EQ(d.is_group(), r.group) << r.item;
        EXPECT_EQ(d.rarity(out), r.known) << r.item;
        EXPECT_EQ(out, r.expected) << r.item << ": untouched when unknown";
    }
    vessarine::item_defs().clear();
}

} // namespace
