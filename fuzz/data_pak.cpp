// data.pak as the game folder may hold it: loaded as start-up loads it, then every
// entry it installed read back by its name and the data manifest made from it, as the
// greeting to the server carries it.
#include "fuzz/support/input_file.h"
#include "game/data/asset_source.h"
#include "game/data/data_manifest.h"
#include "game/data/data_pack.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = fuzz::write_input("data.pak", data, size);
    if (!vessarine::load_data_pak(path))
        return 0;
    std::vector<std::string> names;
    {
        std::lock_guard lock(vessarine::data_mutex());
        for (const auto& [name, content] : vessarine::pack_state().contents)
            names.push_back(name);
    }
    for (const std::string& name : names)
        (void)vessarine::read_data_file(name);
    (void)vessarine::data_manifest(fuzz::input_folder() / "assets", fuzz::input_folder() / "levels");
    return 0;
}
