// The web token the website hands out after a sign-in, a refresh or a purchase
// (three base64url parts joined by dots), the file "token" in the configuration
// folder that keeps it when the player asked to be remembered, and the two claims
// the client reads from it. Used by the front screen and the store.
//
// The token is a credential: it is never printed, the file is 0600 in a 0700
// folder, written through the file layer's replace_file (a temporary file made
// afresh and never through a link, synced and renamed, the folder synced: a crash
// leaves the old token or the new one, never a torn one), and with no usable
// configuration folder it is not stored at all.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vessarine::net {

// <configuration base>/vessarine/token (config_base in game/main/folders.h: an
// absolute $XDG_CONFIG_HOME, else an absolute $HOME/.config), so the token never
// lands relative to the working directory (the game's own folder); empty without a
// base. Nothing is created.
std::filesystem::path token_path();

// Replaces the stored token by this one. Missing folders are made 0700; the file
// is 0600 whatever was there before. Failures are silent and leave the old file.
void save_token(std::string_view token);

// Removes the file; a missing file or any error is ignored.
void forget_token();

// The file's first line (nothing trimmed); empty when missing or unreadable.
std::string load_token();

// The claims object of the token's middle part, or null when the token is not
// dotted parts, its middle is not strict base64url (an "=" counts as foreign) or
// does not decode to JSON. The signature is never checked.
nlohmann::json token_claims(std::string_view token);

// The "sub" claim when it is a string; empty otherwise.
std::string token_subject(std::string_view token);

// The "exp" claim (seconds since the epoch) when it is an integer; 0 otherwise.
std::int64_t token_expiry(std::string_view token);

// Whether a remembered token is still worth using at start-up: not empty and
// expiring more than 60 seconds after now (seconds since the epoch).
bool token_usable(std::string_view token, std::int64_t now_seconds);

} // namespace vessarine::net
