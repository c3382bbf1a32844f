// The store's two outside documents, the skins catalogue (a data file) and the
// website's on-sale list, may hold anything: reading must not crash or throw, a
// class never comes with a level, and an applied list keeps the shown offers a
// subset of what the site named.
#include "game/front/store_panel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vessarine::store_panel store;
    store.offers = vessarine::read_store_offers(text);
    for (const auto& item : store.offers)
        if (!item.class_name.empty() && item.level != 0) // a class is read for skins only
            std::abort();
    store.selected = "anything";
    store.apply_on_sale(std::string(text));
    if (!store.selected.empty() && store.listed && !store.listed->contains(store.selected))
        std::abort();
    return 0;
}
