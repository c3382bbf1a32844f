// The server-finder document, a JSON object on the website that says where the game
// server is: {"host": text, "port": integer}. The connection thread reads it before it
// connects; an answer that names no host, or no port from 1 to 65535, is not used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vessarine::net {

// Host and port when the document is a JSON object whose "host" is a non-empty text
// and whose "port" is an integer in 1..65535; none for anything else (not JSON, not an
// object, a member of another type). Never throws.
std::optional<std::pair<std::string, uint16_t>> read_server_finder(std::string_view document);

} // namespace vessarine::net
