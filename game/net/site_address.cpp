/*
 * Turns site addresses, query text and JSON values into the exact strings the website calls send
 * or show. The functions share no state and can be called in any order.
 */
#include "game/net/site_address.h"

#include <nlohmann/json.hpp>

namespace vessarine::net {

std::string trim_site(std::string_view site)
{
    while (!site.empty() && site.back() == '/')
        site.remove_suffix(1);
    return std::string(site);
}

std::string site_host(std::string_view site)
{
    if (const auto scheme = site.find("://"); scheme != std::string_view::npos)
        site.remove_prefix(scheme + 3);
    site = site.substr(0, site.find_first_of("/?#"));
    if (const auto at = site.rfind('@'); at != std::string_view::npos)
        site.remove_prefix(at + 1);
    // A bracketed IPv6 host contains colons, so it ends at "]" and not at the first ":"; an
    // unclosed bracket gives an empty name.
    if (site.starts_with("["))
        return std::string(site.substr(0, site.find(']') + 1));
    return std::string(site.substr(0, site.find(':')));
}

std::string percent_encode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

std::string compact_json(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vessarine::net
