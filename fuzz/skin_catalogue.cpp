// skins/catalog.json as a data file may hold it: reading it, then looking every skin up
// by id, class and side, must not crash on any document.
#include "game/front/skin_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vessarine::skin_catalogue::tables out;
    std::string error;
    vessarine::skin_catalogue::read(std::string_view(reinterpret_cast<const char*>(data), size), "assets", out, error);
    std::size_t effects = 0;
    for (const auto& [key, worn] : out.sides)
        for (const vessarine::skin_effect& effect : worn.effects)
            effects += effect.model_path.size() + key.size();
    for (const vessarine::skin& record : out.skins)
        for (const auto& [side, path] : record.models)
            effects += side.size() + path.size();
    return effects == SIZE_MAX ? 1 : 0;
}
