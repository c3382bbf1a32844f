// Shared by the level tests: the fixture folder, a fixture's text, and an asset
// source that serves texts from memory so the reader runs through the game's own
// data-file layer.
#pragma once

#include "game/data/asset_source.h"
#include "tests/support/paths.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace vessarine::test {

inline std::filesystem::path level_fixtures() { return zorl::test::source_dir() / "tests/data/levels"; }

inline std::string level_fixture(const std::string& name)
{
    std::ifstream in(level_fixtures() / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class memory_source : public asset_source {
public:
    std::map<std::string, std::string> files;

    std::optional<std::string> read(const std::string& path) override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }
    bool exists(const std::string& path) override { return files.count(path) > 0; }
    std::vector<std::string> list(const std::string&) override { return {}; }
};

// Installs a memory source for the lifetime of the object.
struct memory_files {
    std::shared_ptr<memory_source> source = std::make_shared<memory_source>();
    memory_files() { set_asset_source(source); }
    ~memory_files() { set_asset_source(nullptr); }
    memory_files(const memory_files&) = delete;
    memory_files& operator=(const memory_files&) = delete;
    std::string& operator[](const std::string& path) { return source->files[path]; }
};

} // namespace vessarine::test
