// The one check a name from outside (the server, a portal in level data, a level
// summary request) passes before any file, picture or cache path is made from it.
#pragma once

#include <cstddef>
#include <string_view>

namespace vessarine {

// The longest level name taken, in bytes.
inline constexpr std::size_t max_level_name_length = 64;

// True for a relative name of one or more segments joined by "/", each segment made
// of ASCII letters, digits, "_" and "-": no empty segment, no "." or "..", no
// leading or trailing "/", no backslash, at most 64 bytes.
bool is_valid_level_name(std::string_view name);

} // namespace vessarine
