/*
 * Takes a host and a port from a JSON text; a missing member keeps its starting value, an empty
 * text or 0, and so fails the same last check as a bad one.
 */
#include "game/net/server_finder.h"

#include <nlohmann/json.hpp>

namespace vessarine::net {

std::optional<std::pair<std::string, uint16_t>> read_server_finder(std::string_view document)
{
    // With exceptions turned off, text that is not JSON gives a discarded value, which is_object
    // refuses.
    const auto json = nlohmann::json::parse(document, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    std::string host;
    int64_t port = 0;
    if (const auto h = json.find("host"); h != json.end()) {
        if (!h->is_string())
            return std::nullopt;
        host = h->get<std::string>();
    }
    if (const auto p = json.find("port"); p != json.end()) {
        if (!p->is_number_integer())
            return std::nullopt;
        // Unsigned values past the signed range are out of range all the same.
        port = p->is_number_unsigned() && p->get<uint64_t>() > 65535 ? 65536 : p->get<int64_t>();
    }
    if (host.empty() || port < 1 || port > 65535)
        return std::nullopt;
    return std::make_pair(std::move(host), uint16_t(port));
}

} // namespace vessarine::net
