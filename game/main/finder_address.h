// The address of the server-finder document on the game's website.
#pragma once

#include <optional>
#include <string>

namespace vessarine {

// The website address without its trailing slashes, then "/game/server.json". An
// empty address (or one of slashes only) names no website and so gives no finder
// address at all.
std::optional<std::string> finder_address(std::string site_url);

} // namespace vessarine
