// The cached summaries of level files (minimum level and admitted sides), read once
// a run each, and the travel check built on them. play owns one cache for the whole
// run; the per-frame update and the interface reach it by reference. Main thread only.
#pragma once

#include "game/level/level_reader.h"

#include <map>
#include <string>
#include <vector>

namespace vessarine {

struct level_summaries {
    // Level name to summary; starts empty, only grows.
    std::map<std::string, level_summary> summaries;
    // The folder of the level files, as entering a level uses it.
    const std::string& levels_folder;

    explicit level_summaries(const std::string& folder) : levels_folder(folder) {}

    // The summary of the level, read from <levels_folder>/<name>.json the first time
    // it is asked for. A name that is not a level name is never made into a path:
    // it gets a summary that is not loaded. The reference lives as long as the cache.
    const level_summary& get(const std::string& name);
};

// Empty when travel to the level is allowed now, else a short reason: "closed" for a
// level the server lists as closed, "level N" when the hero is below the level's
// minimum. Offline (vevoze false) nothing is restricted. closed_levels and
// hero_level are the game-server client's level_access() and level().
std::string travel_block_reason(bool vevoze, const std::vector<std::string>& closed_levels, int hero_level,
                                level_summaries& cache, const std::string& name);

} // namespace vessarine
