/*
 * Decides whether a hero may travel to a level, looking the level up in a map of summaries that is
 * filled on demand. An invalid name is stored as well, with a default summary, so its warning is
 * printed once.
 */
#include "game/level/level_summaries.h"

#include "engine/console.h"
#include "game/data/level_name.h"

#include <algorithm>

namespace vessarine {

const level_summary& level_summaries::get(const std::string& name)
{
    if (const auto found = summaries.find(name); found != summaries.end())
        return found->second;
    level_summary summary;
    if (is_valid_level_name(name)) {
        summary = read_level_summary(levels_folder + "/" + name + ".json");
    } else {
        zorl::console_yellow({"vessarine-vevoze: no level is called", name});
    }
    return summaries.emplace(name, std::move(summary)).first->second;
}

std::string travel_block_reason(bool vevoze, const std::vector<std::string>& closed_levels, int hero_level,
                                level_summaries& cache, const std::string& name)
{
    if (name.empty() || !vevoze)
        return {};
    if (std::find(closed_levels.begin(), closed_levels.end(), name) != closed_levels.end())
        return "closed";
    const level_summary& summary = cache.get(name);
    // A summary that did not load blocks nothing. With a min_level of 10, a hero of level 9 gets
    // "level 10" and a hero of level 10 gets an empty string.
    if (summary.loaded && hero_level < summary.min_level)
        return "level " + std::to_string(summary.min_level);
    return {};
}

} // namespace vessarine
