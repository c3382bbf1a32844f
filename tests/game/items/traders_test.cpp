// The two built-in traders: their stock, the lookup by name, the three price rules and
// the coin text. The suites are named item_rules_* so that they run with the other
// item rule tables.
#include "game/items/traders.h"

#include "game/items/item_defs.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using vessarine::item_def;
using vessarine::item_kind;
using vessarine::rarity;

// Builds item definitions in memory and checks what the two built-in traders stock, ask and pay
// for them. The stock test fills the shared table behind item_defs(), and the fixture empties it
// after each of its tests, so rows do not carry over. The price tests hand their definitions
// straight to a trader and need no table rows. A trader put together by hand covers markups and
// cuts outside the normal range, and a last table checks the grouping of digits in coin text.
item_def item(const char* id, item_kind kind, rarity r, std::int64_t value = 10)
{
    item_def d;
    d.id = id;
    d.kind = kind;
    d.rarity = r;
    d.value = value;
    return d;
}

struct item_rules_traders : testing::Test {
    // Clearing here, not at the end of a test body, also covers a body that a failed ASSERT leaves
    // early.
    void TearDown() override { vessarine::item_defs().clear(); }
};

TEST_F(item_rules_traders, the_outfitter_stocks_wearable_common_and_rare_items_in_table_order)
{
    auto& table = vessarine::item_defs();
    // The empty stock expected below holds only if the rows pushed here are the whole table.
    table.clear();
    table.push_back(item("potion_health", item_kind::consumable, rarity::common)); // not worn
    // From here each row misses the filter for one reason only: epic, bound, junk or retired. If
    // one of these conditions were dropped, exactly that id would turn up in the stock.
    table.push_back(item("epic_blade", item_kind::sword, rarity::epic));
    auto bound = item("bound_ring", item_kind::ring, rarity::common);
    bound.bound = true;
    table.push_back(bound);
    auto junk = item("rusty_axe", item_kind::axe, rarity::common);
    junk.junk = true;
    table.push_back(junk);
    auto retired = item("old_bow", item_kind::bow, rarity::rare);
    retired.retired = true;
    table.push_back(retired);
    EXPECT_TRUE(vessarine::find_trader("outfitter")->stock.empty()) << "nothing passes the filter";
    const std::vector<std::string> six{"potion_health_small", "potion_health",    "potion_mana_small",
                                       "potion_mana",         "potion_swiftness", "arrow"};
    EXPECT_EQ(vessarine::find_trader("merchant")->stock, six) << "fixed, whatever the table holds";

    // Pointers taken before a reload still name the same traders afterwards.
    const vessarine::trader* merchant = vessarine::find_trader("merchant");
    const vessarine::trader* outfitter = vessarine::find_trader("outfitter");
    table.push_back(item("shield", item_kind::shield, rarity::rare));
    table.push_back(item("plate", item_kind::armor, rarity::common));
    table.push_back(item("necklace", item_kind::necklace, rarity::legendary));
    // This lookup comes before the stock is read through the old pointer, so the test does not
    // promise that a held pointer sees new rows without another find_trader call.
    EXPECT_EQ(vessarine::find_trader("outfitter"), outfitter);
    EXPECT_EQ(vessarine::find_trader("merchant"), merchant);
    EXPECT_EQ(outfitter->stock, (std::vector<std::string>{"shield", "plate"}));
    EXPECT_EQ(merchant->name, "Merchant");
    EXPECT_EQ(outfitter->name, "Outfitter");
    // Equal addresses show that the lookup hands out the element of the list itself, not a copy.
    EXPECT_EQ(&vessarine::traders()[0], merchant);
    EXPECT_EQ(vessarine::traders().size(), 2u);

    // An epic or legendary item is never stocked, but both traders take it.
    const item_def& necklace = table.back();
    EXPECT_FALSE(outfitter->stocks(necklace));
    EXPECT_TRUE(outfitter->takes(necklace));
    EXPECT_TRUE(merchant->takes(necklace));
}

TEST_F(item_rules_traders, find_trader_matches_the_id_exactly)
{
    struct row {
        // The name looked up, then the id expected back, or null where no trader may be found.
        const char* name;
        const char* found;
    };
    const row rows[] = {{"merchant", "merchant"}, {"outfitter", "outfitter"}, {"Merchant", nullptr}, {"", nullptr},
                        {"merchant ", nullptr},   {"Outfitter", nullptr}};
    for (const row& r : rows) {
        const vessarine::trader* t = vessarine::find_trader(r.name);
        if (r.found) {
            // ASSERT, because the next line dereferences the pointer.
            ASSERT_TRUE(t) << r.name;
            EXPECT_EQ(t->id, r.found);
        } else {
            EXPECT_FALSE(t) << r.name;
        }
    }
}

TEST_F(item_rules_traders, buy_and_sell_prices)
{
    struct row {
        std::int64_t value;
        rarity r;
        std::uint8_t level;
        // One column serves for both sell prices, since the two traders pay the same.
        std::int64_t shelf, merchant_asks, outfitter_asks, both_pay;
    };
    // Each level triples the value: 5 at level 2 is 5 x 3 x 3 = 45. The outfitter asks 1.5 times
    // that for a common item, 67.5 rounded to 68, and 3 times for rare or epic. Both pay 0.8 of
    // the shelf price rounded down, 36 here, but at least 1: a shelf price of 1 gives 0.8, which
    // is raised to 1.
    const row rows[] = {
        {10, rarity::common, 0, 10, 10, 15, 8}, {40, rarity::rare, 0, 40, 40, 120, 32},
        {1, rarity::common, 0, 1, 1, 2, 1}, // 1.5 rounds half away from zero
        {0, rarity::common, 0, 1, 1, 2, 1}, // a shop value of 0 is priced as 1
        {0, rarity::rare, 0, 1, 1, 3, 1},       {-5, rarity::rare, 0, 1, 1, 3, 1},
        {7, rarity::common, 0, 7, 7, 11, 5},                                       // 10.5 up to 11; 5.6 down to 5
        {5, rarity::common, 2, 45, 45, 68, 36}, {3, rarity::epic, 1, 9, 9, 27, 7}, // an epic item at the outfitter: x3
    };
    const vessarine::trader& merchant = *vessarine::find_trader("merchant");
    const vessarine::trader& outfitter = *vessarine::find_trader("outfitter");
    for (const row& r : rows) {
        const item_def d = item("thing", item_kind::sword, r.r, r.value);
        EXPECT_EQ(vessarine::shelf_price(d, r.level), r.shelf) << r.value;
        EXPECT_EQ(merchant.buy_price(d, r.level), r.merchant_asks) << r.value;
        EXPECT_EQ(outfitter.buy_price(d, r.level), r.outfitter_asks) << r.value;
        EXPECT_EQ(merchant.sell_price(d, r.level), r.both_pay) << r.value;
        EXPECT_EQ(outfitter.sell_price(d, r.level), r.both_pay) << r.value;
    }
}

TEST_F(item_rules_traders, a_trader_that_takes_only_its_stock_and_cuts_out_of_range)
{
    const item_def arrow = item("arrow", item_kind::material, rarity::common, 10);
    const item_def sword = item("sword", item_kind::sword, rarity::common, 10);
    // Markup and cut are both 0.5, and the flag is false, so only ids in the stock list are taken.
    vessarine::trader picky{"picky", "Picky", "", {"arrow"}, 0.5f, false, 0.5f};
    // 0 means refused; a purchase pays at least 1, so the two cannot be confused.
    EXPECT_EQ(picky.sell_price(sword, 0), 0) << "not taken";
    EXPECT_EQ(picky.sell_price(arrow, 0), 5);
    EXPECT_EQ(picky.buy_price(arrow, 0), 10) << "a markup below 1 counts as 1";
    // Used as it stands, a cut of -1 would pay 10 x 2 = 20, more than the shelf price.
    picky.cut = -1;
    EXPECT_EQ(picky.sell_price(arrow, 0), 10) << "a negative cut keeps everything";
    picky.cut = 2;
    EXPECT_EQ(picky.sell_price(arrow, 0), 1) << "a cut above 1 keeps nothing, and 1 is the least";
    // A shelf price past what a double holds exactly still gives a sane price.
    const item_def treasure =
        item("treasure", item_kind::sword, rarity::rare, std::numeric_limits<std::int64_t>::max());
    // Both the factor 27 for level 3 and the factor 3 for a rare item would overflow, so the price
    // has to stop at the largest value.
    EXPECT_EQ(vessarine::find_trader("outfitter")->buy_price(treasure, 3), std::numeric_limits<std::int64_t>::max());
    EXPECT_GT(vessarine::find_trader("merchant")->sell_price(treasure, 3), 0);
}

TEST(item_rules_format_thousands, groups_of_three)
{
    struct row {
        std::int64_t n;
        const char* text;
    };
    // The sign is no digit, so -999 gets no comma, and a full leading group as in 100,000 gets
    // none in front. The smallest value has no positive counterpart in 64 bits, so it cannot
    // simply be negated first.
    const row rows[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {-999, "-999"},
        {100000, "100,000"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const row& r : rows)
        EXPECT_EQ(vessarine::format_thousands(r.n), r.text) << r.n;
}

} // namespace
