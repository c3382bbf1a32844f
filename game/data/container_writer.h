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

// A whole data pack: the records in the order given, each entry's scrambled bytes
// laid out back to back in the same order.
std::string write_data_pack(const std::vector<container_entry>& entries);

} // namespace vessarine
