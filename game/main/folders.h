// Where the client lives and where it keeps the player's own files: the
// executable's folder (game data, settings.default.json) and the per-user
// configuration folder (settings.json, game.lock). Nothing here caches: each
// call reads the environment and the file system again.
#pragma once

#include <filesystem>
#include <string>

namespace vessarine {

// The folder of the running executable (from /proc/self/exe); the current
// directory when that link cannot be read.
std::filesystem::path executable_dir();

// The base of the per-user configuration: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config when HOME is one; empty when neither is. A relative value
// (or an empty one) is ignored, as the XDG rules say, so nothing of the player's
// lands relative to the working directory (the game's own folder). The settings, the
// lock and the token all follow this one rule.
std::filesystem::path config_base();

// <configuration base>/vessarine, created when missing; empty when there is no base.
// A folder that cannot be created is still returned, and the first file operation
// inside it reports the failure.
std::filesystem::path config_dir();

// Makes the executable's folder the current directory; a failure leaves it as it was.
void enter_executable_dir();

// <configuration folder>/settings.json; empty without a configuration folder (the
// settings are then the defaults, and saving them fails with a reason).
std::string settings_path();

// <executable folder>/settings.default.json, whatever the environment holds.
std::string default_settings_path();

} // namespace vessarine
