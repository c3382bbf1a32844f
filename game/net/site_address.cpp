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
    if (site.starts_with("["))
        return std::string(site.substr(0, site.find(']') + 1));
    return std::string(site.substr(0, site.find(':')));
}

std::string compact_json(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vessarine::net
