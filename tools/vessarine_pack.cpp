// Packs game files into the client's containers:
//
//   vessarine_pack pak GAME_FOLDER OUTPUT
//       a data pack of every .json below GAME_FOLDER/assets and GAME_FOLDER/levels,
//       named "assets/..." and "levels/..." as the game asks for them;
//   vessarine_pack bundle [--compress] ASSETS_FOLDER OUTPUT
//       one asset bundle of every file below ASSETS_FOLDER, named by the folder's own
//       name and the path below it ("assets/ui/login.png"); bundles lying directly
//       in the folder are left out.
//
// The output is written beside itself and renamed into place.
#include "engine/console.h"
#include "game/data/container_writer.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage()
{
    zorl::console_red({"vessarine_pack: usage: vessarine_pack pak GAME_FOLDER OUTPUT",
                       " or vessarine_pack bundle [--compress] ASSETS_FOLDER OUTPUT"});
    return 2;
}

void write_replacing(const fs::path& output, const std::string& bytes)
{
    const fs::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush())
            throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, output);
}

std::vector<vessarine::container_entry> pack_entries(const fs::path& game)
{
    std::vector<vessarine::container_entry> entries;
    for (const char* folder : {"assets", "levels"}) {
        for (auto& entry : vessarine::gather_folder(game / folder, std::string(folder) + "/")) {
            if (fs::path(entry.name).extension() == ".json")
                entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::vector<vessarine::container_entry> bundle_entries(const fs::path& assets)
{
    const std::string name = assets.lexically_normal().filename().empty()
        ? assets.lexically_normal().parent_path().filename().string()
        : assets.lexically_normal().filename().string();
    std::vector<vessarine::container_entry> entries;
    for (auto& entry : vessarine::gather_folder(assets, name + "/")) {
        const fs::path below(entry.name.substr(name.size() + 1));
        if (below.parent_path().empty() && below.extension() == ".vsa")
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "pak") {
            const auto entries = pack_entries(args[1]);
            write_replacing(args[2], vessarine::write_data_pack(entries));
            zorl::console_green({"vessarine_pack: " + args[2], std::to_string(entries.size()) + " files"});
            return 0;
        }
        if ((args.size() == 3 || args.size() == 4) && args[0] == "bundle") {
            const bool compress = args.size() == 4;
            if (compress && args[1] != "--compress")
                return usage();
            const std::string& folder = args[args.size() - 2];
            const std::string& output = args.back();
            const auto entries = bundle_entries(folder);
            write_replacing(output, vessarine::write_asset_bundle(entries, compress));
            zorl::console_green({"vessarine_pack: " + output, std::to_string(entries.size()) + " files"});
            return 0;
        }
        return usage();
    } catch (const std::exception& failure) {
        zorl::console_red({"vessarine_pack: failed", failure.what()});
        return 1;
    }
}
