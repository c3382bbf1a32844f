// The levels' ground, on which the world stands its people. A player's position
// is the client's own (its feet on its terrain), so the world's scripted players
// and the heroes it has just put down need the height the client's terrain has
// there: the ground is built here from the same level file in the same steps as
// the level scene builds it (the generated or sculpted heights, levelled round a
// horizon wall, sampled between the grid points as the terrain samples them),
// through the terrain's and the wall's own functions, without drawing anything.
#include "tests/support/world/world.h"

#include "engine/terrain/terrain_3d.h"
#include "game/level/horizon_wall_ground.h"
#include "game/level/level_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <fstream>

namespace zorl::test::world {

namespace {

float local_height(const level_ground& g, float x, float z)
{
    if (!g.samples.empty())
        return zorl::sampled_height(g.samples, g.resolution, g.size, x, z);
    return g.generated ? g.generated(x, z) : 0.0f;
}

std::optional<level_ground> ground_of(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    vessarine::level read;
    try {
        read = vessarine::level_from_json(document);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto& terrain = read.terrain;
    level_ground g;
    g.resolution = std::clamp(terrain.resolution, 1, vessarine::max_terrain_resolution);
    g.size = std::max(1.0f, terrain.size);
    if (terrain.generated)
        g.generated = zorl::generated_heights(terrain.noise, g.size);
    const auto samples = static_cast<std::size_t>(g.resolution + 1);
    if (terrain.heightmap.size() == samples * samples)
        g.samples = terrain.heightmap;
    if (read.horizon_wall.present) {
        const float level = vessarine::horizon_wall_ground_level(
            read.horizon_wall, [&g](float x, float z) { return local_height(g, x, z); }, g.size);
        if (g.samples.empty())
            g.samples = zorl::baked_heights(g.generated, g.resolution, g.size);
        vessarine::fit_heights_to_horizon_wall(read.horizon_wall, g.samples, g.resolution + 1, g.size, level);
    }
    return g;
}

} // namespace

void load_grounds(world_state& w)
{
    if (w.options.levels_folder.empty())
        return;
    for (const char* level : {town, field}) {
        if (std::optional<level_ground> g = ground_of(w.options.levels_folder / (std::string(level) + ".json")))
            w.grounds[level] = std::move(*g);
    }
}

float ground_at(const world_state& w, const std::string& level, float x, float z)
{
    const auto found = w.grounds.find(level);
    return found == w.grounds.end() ? 0.0f : local_height(found->second, x, z);
}

} // namespace zorl::test::world
