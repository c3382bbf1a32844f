// Asset bundles: files with the extension ".vsa" directly in the assets folder, each
// holding sealed files behind a sealed JSON index. When any bundle indexes a file, one
// object serves both the game's asset source and the engine's file source, looking in
// the bundles first and on the disk second, so bundles and loose files mix.
//
// Layout (integers little-endian): magic 0x8B "VSBNDL" 0x01; u64 index length L (at
// most 0x10000000); the index, a sealed blob whose content is {"files": [[name,
// offset, size], ...]} with offsets counted from the data area; the data area, which
// begins at 16 + L. Names are as the game asks for them ("assets/ui/login.png").
//
// Threads: opened once, then never changed; any number of threads may read it, each
// read opening its own stream on the bundle file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vessarine {

inline constexpr std::string_view bundle_magic{"\x8bVSBNDL\x01", 8};
inline constexpr uint64_t bundle_max_index = 0x10000000;

// Reads every bundle's index in the folder. When at least one file was indexed,
// installs the bundles into both file layers and returns true. A bundle that cannot
// be read is reported on standard error and skipped.
bool open_asset_bundles(const std::string& assets_folder);

// Removes the bundles from both layers; both read plain files again.
void drop_asset_bundles();

} // namespace vessarine
