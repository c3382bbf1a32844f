// Reading level files: load_level turns levels/<name>.json into a vessarine::level,
// level_from_json walks a parsed document key by key, read_level_summary reads only
// what the travel checks need. Reading is lenient: a missing or ill-typed key takes
// its default silently; only a document that does not parse, a newer format, or a
// vec3 or colour of three with a non-number element stops a read.
//
// The typed readers are shared by every part of the reader: each takes a JSON value
// (expected to be an object), a key and the default, and returns the default when
// the value is not an object or lacks the key. Numbers outside the target type
// saturate. Main thread only.
#pragma once

#include "game/level/level.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

// The highest "format" this reader takes; the writer writes it.
inline constexpr std::int32_t level_format = 1;

struct level_summary {
    std::vector<std::string> factions;
    std::int32_t min_level = 1;
    // The file was read and parsed; a summary that is not loaded restricts nothing.
    bool loaded = false;

    // As level::admits_side, on these factions.
    bool admits_side(const std::string& side) const;
    bool operator==(const level_summary&) const = default;
};

// The file through the game's data-file layer (the data pack, else the asset
// source). Throws std::runtime_error "could not open level <path>" when there is no
// such file, "could not parse level <path>: <reason>" when it does not read. Never
// returns a partial level.
level load_level(const std::string& path);

// Throws for a newer format and for a vec3 or colour element that is not a number
// (the JSON library's type error); everything else falls back to defaults.
level level_from_json(const nlohmann::json& document);

// The file's "min_level" and "factions". A missing file, one that does not parse, or
// one whose keys hold the wrong types gives the default summary, not loaded.
level_summary read_level_summary(const std::string& path);

// Any number; true and false as 1 and 0.
float json_float(const nlohmann::json& object, const char* key, float fallback);
// Any number with its fraction cut toward zero; true and false as 1 and 0.
std::int32_t json_int(const nlohmann::json& object, const char* key, std::int32_t fallback);
// Any number with its fraction cut toward zero; true and false give the default.
std::int64_t json_int64(const nlohmann::json& object, const char* key, std::int64_t fallback);
bool json_bool(const nlohmann::json& object, const char* key, bool fallback);
std::string json_string(const nlohmann::json& object, const char* key, const std::string& fallback);
// An array of exactly three numbers (true and false as 1 and 0). Another length or
// type gives the default; an array of three with another element throws the JSON
// library's type error.
glm::vec3 json_vec3(const nlohmann::json& object, const char* key, const glm::vec3& fallback);

// Reads one fog bank object with its defaults and clamps and appends it to the
// level's fog_banks; passes on json_vec3's error for "position" and "color".
void read_fog_bank(level& into, const nlohmann::json& bank);

} // namespace vessarine
