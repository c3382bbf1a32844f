// items/items.json as a data file may hold it, loaded as start-up loads it (from the
// data folder, the item models standing in when it gives nothing), then every record
// looked up and its tooltip's lines made at the lowest and the highest level.
#include "fuzz/support/input_file.h"
#include "game/items/item_defs.h"
#include "game/items/item_tooltip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::write_input("data/items/items.json", data, size);
    const std::string folder = (fuzz::input_folder() / "data").string();
    vessarine::load_item_defs(folder);
    const vessarine::attributes wearer{};
    for (const vessarine::item_def& item : vessarine::item_defs()) {
        if (vessarine::find_item_def(item.id) == nullptr)
            __builtin_trap();
        (void)vessarine::item_def_or_empty(item.id);
        (void)vessarine::item_icon_path(folder, item);
        (void)vessarine::item_tooltip_lines(item, 0, nullptr, false);
        (void)vessarine::item_tooltip_lines(item, 255, &wearer, true);
    }
    return 0;
}
