// Standard base64 (the RFC 4648 alphabet, "=" padding), as level files pack their
// sculpted and painted ground.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine {

// Padded, without line breaks.
std::string encode_base64(std::span<const std::uint8_t> bytes);

// Every character outside the alphabet ("=", white space, anything else) is
// skipped; bits left over at the end are dropped. Never fails.
std::vector<std::uint8_t> decode_base64(std::string_view text);

} // namespace vessarine
