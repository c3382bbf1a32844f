// Writers for the game's data containers: the data pack and asset bundles of sealed
// blobs. The client only reads these; the packing tool (tools/vessarine_pack) and the
// tests write them here, with the same constants and scrambling as the readers.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine {

struct container_entry {
    std::string name;    // as the game asks for it: "assets/items/items.json"
    std::string content; // plain bytes
};

// A sealed blob of the plain bytes, zlib-compressed first when asked. Nonces are
// made from the content unless given, so the same input always seals the same way.
std::string seal_blob(std::string_view plain, bool compress);
std::string seal_blob(std::string_view plain, bool compress, const std::array<uint8_t, 16>& nonce);

// An asset bundle from its parts: the magic, the index length, the index bytes (sealed
// or not, as given) and the data area.
std::string frame_asset_bundle(std::string_view index, std::string_view data_area);

// A whole asset bundle: every entry sealed (and compressed when asked) into the data
// area in the order given, indexed by a sealed JSON index {"files": [[name, offset,
// size], ...]}.
std::string write_asset_bundle(const std::vector<container_entry>& entries, bool compress);

// Every regular file below folder, named as the game asks for it: prefix, then its
// path below folder with '/' separators; sorted by name. Used by the packing tool.
std::vector<container_entry> gather_folder(const std::filesystem::path& folder, const std::string& prefix);

// A whole data pack: the records in the order given, each entry's scrambled bytes
// laid out back to back in the same order. The writers throw std::length_error for
// what their format cannot hold (over 100000 pack entries, a name over 65535 bytes, a
// blob over 0x80000000 plain bytes, a bundle index over 0x10000000 bytes).
std::string write_data_pack(const std::vector<container_entry>& entries);

} // namespace vessarine
