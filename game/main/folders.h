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

// $XDG_CONFIG_HOME/vessarine when that is set and not empty, else
// $HOME/.config/vessarine when HOME is set (even empty), else <executable
// folder>/vessarine. Created when missing; a folder that cannot be created is
// still returned, and the first file operation inside it reports the failure.
std::filesystem::path config_dir();

// Makes the executable's folder the current directory; a failure leaves it as it was.
void enter_executable_dir();

// <configuration folder>/settings.json
std::string settings_path();

// <executable folder>/settings.default.json, whatever the environment holds.
std::string default_settings_path();

} // namespace vessarine
