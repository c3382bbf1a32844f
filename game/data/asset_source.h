// The game's file layer: one process-wide asset source (the asset bundles, when
// installed) with the disk behind it, and read_data_file, through which the game
// data loaders read their JSON documents (the data pack first, then the source).
//
// Paths are taken exactly as the caller built them and resolve against the working
// directory. A file comes back whole, byte for byte; no value when it cannot be had,
// an empty string for an empty file. Nothing here throws for a missing file.
//
// Threads: every function may be called from any thread. The asset mutex guards only
// the installed pointer; each call copies it and works on the copy outside the lock,
// so a source must take concurrent calls once installed, and a source replaced
// mid-call lives until that call ends. The data mutex (the pack's) is released before
// the asset mutex is taken; the two are never held together.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vessarine {

class asset_source {
public:
    virtual ~asset_source() = default;
    // The whole file, or no value.
    virtual std::optional<std::string> read(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    // Every file below the folder at any depth, each written as the folder text as
    // given, "/", and its path below the folder with '/' separators; sorted byte-wise.
    virtual std::vector<std::string> list(const std::string& folder) = 0;
};

// Installs a source (an empty pointer removes it). The previous one is released
// under the lock; it is destroyed there unless a call still holds it.
void set_asset_source(std::shared_ptr<asset_source> source);

// With a source installed: its answer, unchanged. Without: the disk.
std::optional<std::string> read_asset(const std::string& path);
bool asset_exists(const std::string& path); // without a source: a regular file (links followed)
std::vector<std::string> list_assets(const std::string& folder);

// Straight from the disk, never through a source. A folder is not a file.
std::optional<std::string> read_asset_from_disk(const std::string& path);
// Regular files below the folder (links to files count, links to folders are not
// entered), in the listing form above; empty when the folder is not a folder. An
// error while walking ends the walk with what was found.
std::vector<std::string> list_files_on_disk(const std::string& folder);

// A game data document: from the data pack when one is loaded and holds the path's
// normal form ("./assets//items/x.json" finds "assets/items/x.json"; letter case
// counts), else read_asset of the path as given.
std::optional<std::string> read_data_file(const std::string& path);

// Whether a data pack was loaded (set by the first successful load, never cleared).
bool data_from_pak();

} // namespace vessarine
