// Small pieces the website calls share: the site address as the calls use it,
// the host name the player is shown, and request bodies written the one way the
// website reads them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace vessarine::net {

// The address without its trailing "/" characters, so every path follows it
// with exactly one.
std::string trim_site(std::string_view site);

// The host name of an address ("https://play.example.com:8443/x" gives
// "play.example.com"); the whole text when it names no scheme.
std::string site_host(std::string_view site);

// The text percent-encoded for a path segment or a query value: every byte but
// the unreserved letters, digits, "-", ".", "_" and "~" becomes "%" and two
// upper-case hexadecimal digits.
std::string percent_encode(std::string_view text);

// Compact JSON (no spaces or line breaks), object members in name order. Text
// that is not UTF-8 goes out with U+FFFD in place of its broken bytes rather
// than failing the call.
std::string compact_json(const nlohmann::json& value);

} // namespace vessarine::net
