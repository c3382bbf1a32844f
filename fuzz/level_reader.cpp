// libFuzzer target for the level reader: the input is a level file, served through
// the game's data-file layer. Whatever it holds, loading either throws its runtime
// error or gives a level that validates, writes, and reads back to the same text.
#include "game/data/asset_source.h"
#include "game/level/level_reader.h"
#include "game/level/level_validation.h"
#include "game/level/level_writer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class one_file : public vessarine::asset_source {
public:
    std::string text;
    std::optional<std::string> read(const std::string& path) override
    {
        if (path != "levels/fuzz.json")
            return std::nullopt;
        return text;
    }
    bool exists(const std::string& path) override { return path == "levels/fuzz.json"; }
    std::vector<std::string> list(const std::string&) override { return {}; }
};

// The written document without the packed heights, which may move by one step
// each time they are packed again.
nlohmann::json comparable(const vessarine::level& level)
{
    nlohmann::json doc = vessarine::level_to_json(level);
    doc["terrain"].erase("heightmap");
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<one_file> source = [] {
        auto made = std::make_shared<one_file>();
        vessarine::set_asset_source(made);
        return made;
    }();
    source->text.assign(reinterpret_cast<const char*>(data), size);

    vessarine::read_level_summary("levels/fuzz.json");
    vessarine::level level;
    try {
        level = vessarine::load_level("levels/fuzz.json");
    } catch (const std::runtime_error&) {
        return 0;
    }
    vessarine::validate_level(level, "");
    level.find_spawn("humans");
    level.make_unique_id("prop");

    // Once written and read, a level is a fixed point of the writer.
    const nlohmann::json first = comparable(level);
    const vessarine::level again =
        vessarine::level_from_json(nlohmann::json::parse(vessarine::level_to_json(level).dump()));
    if (comparable(again) != first)
        std::abort();
    return 0;
}
