/*
 * Joins the website address and the document's path with one slash, however many the address ended
 * in.
 */
#include "game/main/finder_address.h"

namespace vessarine {

std::optional<std::string> finder_address(std::string site_url)
{
    while (!site_url.empty() && site_url.back() == '/')
        site_url.pop_back();
    if (site_url.empty())
        return std::nullopt;
    return site_url + "/game/server.json";
}

} // namespace vessarine
