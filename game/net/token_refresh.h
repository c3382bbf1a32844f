// The two website calls that deal in web tokens: trading a token that still works
// for a fresh one, and trading a login and password for a token. Blocking; the
// front screen and the store run them on tasks of their own and poll the result.
// Both go only to an https site (http only to loopback) and never follow a
// redirect, since each carries a credential. The site address is used as handed in,
// the path straight after it: a trailing "/" gives a doubled one.
//
// Reentrant: everything is passed in by value and returned.
#pragma once

#include "game/net/http.h"

#include <optional>
#include <cstdint>
#include <string>

namespace vessarine::net {

inline constexpr std::int32_t token_refresh_timeout_ms = 6000;
inline constexpr std::int32_t password_sign_in_timeout_ms = 10000;

struct password_answer {
    std::string token;    // not empty only on success
    std::string error;    // a sentence for the player when there is no token
    bool browser = false; // the website asks for the browser sign-in instead
};

// The fresh token, or empty when the refresh failed (the caller keeps the old one).
std::string refresh_token(const std::string& site, const std::string& old_token, std::int32_t timeout_ms);

password_answer password_sign_in(const std::string& site, const std::string& login, const std::string& password,
                                 std::int32_t timeout_ms);

// What the website's reply to a password sign-in at this site says.
password_answer read_password_answer(const std::string& site, const std::optional<http_reply>& reply);
// The fresh token in the website's reply to a refresh; empty when there is none.
std::string read_refreshed_token(const std::optional<http_reply>& reply);

} // namespace vessarine::net
