// Prints the item table of a data folder as the game sorts it, each trader's stock,
// and what each trader asks and pays for every item at levels 0 and 3, so that the
// price rules can be checked by eye.
//
//   item_dump ASSETS        (the data folder holding items/items.json)
#include "engine/console.h"
#include "game/items/item_defs.h"
#include "game/items/traders.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Text from the data files, without its control characters.
std::string clean(const std::string& text) { return zorl::console_clean(text); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: item_dump ASSETS\n");
        return 2;
    }
    vessarine::load_item_defs(argv[1]);
    const auto& table = vessarine::item_defs();
    std::printf("%zu items in display order\n", table.size());
    std::printf("%-24s %-28s %-10s %-9s %-9s %10s\n", "id", "name", "kind", "rarity", "element", "value");
    for (const vessarine::item_def& item : table) {
        std::printf("%-24s %-28s %-10s %-9s %-9s %10" PRId64 "\n", clean(item.id).c_str(), clean(item.name).c_str(),
                    vessarine::item_kind_name(item.kind), vessarine::rarity_name(item.rarity),
                    vessarine::element_name(item.element), item.value);
    }
    for (const vessarine::trader& trader : vessarine::traders()) {
        std::printf("\n%s (%s): cut %d%%, markup %.2f, %s\n", trader.name.c_str(), trader.id.c_str(),
                    static_cast<int>(trader.cut * 100 + 0.5f), trader.markup,
                    trader.buys_anything ? "takes anything" : "takes its stock only");
        std::printf("  stock:");
        for (const std::string& id : trader.stock)
            std::printf(" %s", clean(id).c_str());
        std::printf("\n  %-24s %12s %12s %12s %12s\n", "item", "asks +0", "pays +0", "asks +3", "pays +3");
        for (const vessarine::item_def& item : table) {
            std::printf("  %-24s %12s %12s %12s %12s\n", clean(item.id).c_str(),
                        vessarine::format_thousands(trader.buy_price(item, 0)).c_str(),
                        vessarine::format_thousands(trader.sell_price(item, 0)).c_str(),
                        vessarine::format_thousands(trader.buy_price(item, 3)).c_str(),
                        vessarine::format_thousands(trader.sell_price(item, 3)).c_str());
        }
    }
    return 0;
}
