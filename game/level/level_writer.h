// Writing level files: level_to_json builds the document that level_from_json reads
// back, save_level replaces a level file only with a complete new one. The keys of
// every object come out in ascending byte order (the JSON object type keeps them
// sorted); floats are widened to double, so a stored 0.1 is written with all the
// digits of its double value. No caller in the client; tools use it.
#pragma once

#include "game/level/level.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vessarine {

nlohmann::json level_to_json(const level& level);
nlohmann::json vec3_to_json(const glm::vec3& value);
nlohmann::json fog_bank_to_json(const level::fog_bank& bank);

// Writes the level, pretty-printed with two spaces and a final newline, through the
// file layer's replace_file (a temporary file of a unique name beside the path,
// flushed, renamed over the path, the folder flushed); the new file keeps the old
// one's permission bits. Missing folders above the path are made. Throws
// std::runtime_error "could not write level <temporary path>" or "could not replace
// level <path>: <reason>"; after any failure the old file is as it was and the
// temporary file is gone.
void save_level(const level& level, const std::string& path);

} // namespace vessarine
