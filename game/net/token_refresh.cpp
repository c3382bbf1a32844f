/*
 * Turns the website's replies into plain values: a refresh gives a token or an empty string, a
 * sign-in gives a token or a sentence for the player. Each request function passes the raw reply
 * straight to its read_ counterpart, which does no networking itself. A malformed body raises
 * nothing and ends as a missing token.
 */
#include "game/net/token_refresh.h"

#include "game/net/http.h"
#include "game/net/site_address.h"

#include <nlohmann/json.hpp>

namespace vessarine::net {

namespace {

// With exceptions off, a malformed body parses to a discarded value, which is no object, so
// has_string answers false for it.
nlohmann::json parse_body(const std::string& body) { return nlohmann::json::parse(body, nullptr, false); }

// The order matters: [] on a const object needs the key to exist, so contains runs before it.
bool has_string(const nlohmann::json& value, const char* name)
{
    return value.is_object() && value.contains(name) && value[name].is_string();
}

} // namespace

std::string refresh_token(const std::string& site, const std::string& old_token, std::int32_t timeout_ms)
{
    if (site.empty() || old_token.empty())
        return {};
    return read_refreshed_token(http_post_json(site + "/game/token/refresh", compact_json({{"token", old_token}}),
                                               timeout_ms, http_guard::credential));
}

std::string read_refreshed_token(const std::optional<http_reply>& reply)
{
    if (!reply || reply->status != 200)
        return {};
    const auto answer = parse_body(reply->body);
    if (!has_string(answer, "token"))
        return {};
    return answer["token"].get<std::string>();
}

password_answer password_sign_in(const std::string& site, const std::string& login, const std::string& password,
                                 std::int32_t timeout_ms)
{
    return read_password_answer(site,
                                http_post_json(site + "/game/password-sign-in",
                                               compact_json({{"login", login}, {"password", password}}), timeout_ms,
                                               http_guard::credential));
}

password_answer read_password_answer(const std::string& site, const std::optional<http_reply>& reply)
{
    password_answer result;
    const auto host = site_host(site);
    if (!reply) {
        result.error = "Could not reach " + host + ".";
        return result;
    }
    const auto answer = parse_body(reply->body);
    if (reply->status == 200 && has_string(answer, "token")) {
        result.token = answer["token"].get<std::string>();
        return result;
    }
    // Also reached by a 200 whose body did not parse or holds no token string. The website's own
    // sentence is preferred to the stock one.
    result.error =
        has_string(answer, "error") ? answer["error"].get<std::string>() : host + " could not sign you in just now.";
    // The type is tested first because get<bool> throws on anything but a JSON boolean.
    result.browser = answer.is_object() && answer.contains("browser") && answer["browser"].is_boolean() &&
        answer["browser"].get<bool>();
    return result;
}

} // namespace vessarine::net
