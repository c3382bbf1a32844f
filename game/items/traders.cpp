/*
 * Builds the two traders from fixed text and the item table, and prices their trades. find_trader
 * goes through traders(), which refreshes the list when needed. Both prices start from
 * shelf_price: buying multiplies it by a markup, selling keeps back a cut after takes() has agreed
 * to the item.
 */
#include "game/items/traders.h"

#include "game/items/item_defs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vessarine {

namespace {

bool in_outfitters_stock(const item_def& item)
{
    return !item.bound && !item.junk && !item.retired && worn_slot_of_kind(item.kind) != worn_slot::none &&
        (item.rarity == rarity::common || item.rarity == rarity::rare);
}

void build(std::vector<trader>& list)
{
    // On a rebuild the size is already 2, so the elements are overwritten where they stand.
    // Pointers to a trader survive, but references into its stock do not.
    list.resize(2);
    list[0] = trader{
        "merchant",
        "Merchant",
        "Draughts and arrows, and I will take anything you are done with.",
        {"potion_health_small", "potion_health", "potion_mana_small", "potion_mana", "potion_swiftness", "arrow"},
        0.2f,
        true,
        1.0f};
    trader outfitter{"outfitter",
                     "Outfitter",
                     "Common and rare, for every trade. Wear it, or feed it to the altar -- your coin either way.",
                     {},
                     0.2f,
                     true,
                     3.0f};
    for (const item_def& item : item_defs())
        if (in_outfitters_stock(item))
            outfitter.stock.push_back(item.id);
    list[1] = std::move(outfitter);
}

} // namespace

bool trader::stocks(const item_def& item) const
{
    return std::find(stock.begin(), stock.end(), item.id) != stock.end();
}

bool trader::takes(const item_def& item) const { return buys_anything || stocks(item); }

std::int64_t trader::buy_price(const item_def& item, std::uint8_t level) const
{
    // A markup below 1 counts as 1, so the player does not pay less than the shelf price. At the
    // outfitter a common item with shelf price 7 costs 10.5, rounded to 11, and a rare one at
    // markup 3 costs 21.
    double factor = std::max(static_cast<double>(markup), 1.0);
    if (id == "outfitter" && item.rarity == rarity::common)
        factor = 1.5;
    // std::round takes halves away from zero.
    const double price = std::round(static_cast<double>(shelf_price(item, level)) * factor);
    if (price < 1.0)
        return 1;
    // Converting a double beyond the 64-bit range is undefined, so prices near the limit become
    // the largest value.
    if (price >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(price);
}

std::int64_t trader::sell_price(const item_def& item, std::uint8_t level) const
{
    if (!takes(item))
        return 0;
    const float keep = 1.0f - std::clamp(cut, 0.0f, 1.0f);
    // With a cut of 0.2, a shelf price of 7 gives 5.6 and pays 5; a shelf price of 1 gives 0.8,
    // floors to 0 and is raised to 1 below.
    const float price = std::floor(static_cast<float>(shelf_price(item, level)) * keep);
    if (price < 1.0f)
        return 1;
    if (price >= 9.2e18f)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(price);
}

std::vector<trader>& traders()
{
    static std::vector<trader> list;
    // No real table has this size, so the first call builds the list.
    static std::size_t built_from = std::numeric_limits<std::size_t>::max();
    const std::size_t now = item_defs().size();
    if (built_from != now) {
        build(list);
        built_from = now;
    }
    return list;
}

const trader* find_trader(const std::string& name)
{
    for (const trader& t : traders())
        if (t.id == name)
            return &t;
    return nullptr;
}

std::int64_t shelf_price(const item_def& item, std::uint8_t level)
{
    return std::max<std::int64_t>(item.value_at(level), 1);
}

std::string format_thousands(std::int64_t n)
{
    // The magnitude in unsigned arithmetic, so that the smallest value has one too.
    const std::uint64_t magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits = std::to_string(magnitude);
    // Works from the right: "1234567" gets a comma at 4, then at 1, and stops at -2, which is why
    // the index is signed. Three digits start at 0 and get none.
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    // Added last, so the sign does not count as a digit in the grouping.
    if (n < 0)
        digits.insert(digits.begin(), '-');
    return digits;
}

} // namespace vessarine
