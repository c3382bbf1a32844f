#include "game/level/horizon_wall_ground.h"

#include "engine/terrain/terrain_3d.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {
constexpr int max_wall_samples = 5000;
}

float horizon_wall_ground_level(const struct level::horizon_wall& settings, const ground_height& height_at,
                                float terrain_size)
{
    if (!settings.ground_from_terrain)
        return settings.ground;
    std::vector<float> samples;
    for (const wall_edge& edge : square_ring(terrain_size * 0.5f - settings.inset)) {
        const float length = edge_length(edge);
        // Every 4 units, counted rather than summed so a long side gets no drift; a
        // side of length 0 still gives one sample. A terrain size from a file is not
        // bounded: past 5,000 samples a side (sides of 20,000 units) they spread out
        // instead of growing without end.
        const float step = std::max(4.0f, length / static_cast<float>(max_wall_samples));
        for (int i = 0; i <= max_wall_samples && (i == 0 || static_cast<float>(i) * step <= length); ++i) {
            const glm::vec3 p = point_along(edge, static_cast<float>(i) * step).first;
            samples.push_back(height_at(p.x, p.z));
        }
    }
    if (samples.empty()) // only a size that is not a number gets here
        return 0.0f;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() * 7 / 10];
}

float horizon_wall_ground_level(const struct level::horizon_wall& settings, const zorl::terrain_3d& terrain)
{
    return horizon_wall_ground_level(
        settings, [&terrain](float x, float z) { return terrain.height_at(x, z); }, terrain.size());
}

bool fit_heights_to_horizon_wall(const struct level::horizon_wall& settings, std::vector<float>& heights, int n,
                                 float size, float level)
{
    if (n <= 1 || heights.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n))
        return false;
    const float half = size * 0.5f;
    const float step = size / static_cast<float>(n - 1);
    const float wall_line = half - settings.inset;
    for (int i = 0; i < n; ++i) {
        const float di = std::abs(static_cast<float>(i) * step - half);
        for (int j = 0; j < n; ++j) {
            const float m = std::max(di, std::abs(static_cast<float>(j) * step - half));
            const float t = wall_line - m; // how far inside the wall line; negative outside
            float w = 1.0f;
            if (t >= 100.0f)
                continue;
            if (t > 30.0f) {
                const float u = (t - 30.0f) / 70.0f;
                w = 1.0f - (3.0f - 2.0f * u) * u * u;
                if (!(w > 0.0f))
                    continue;
            }
            float& h = heights[static_cast<std::size_t>(i) * n + j];
            h += (level - h) * w;
        }
    }
    return true;
}

void fit_ground_to_horizon_wall(const struct level::horizon_wall& settings, zorl::terrain_3d& terrain)
{
    if (!settings.present)
        return;
    const float terrain_y = terrain.position().y;
    const float level = horizon_wall_ground_level(settings, terrain);
    if (!terrain.sculpted())
        terrain.bake_heights();
    std::vector<float> heights = terrain.heights();
    if (fit_heights_to_horizon_wall(settings, heights, terrain.samples_per_side(), terrain.size(), level - terrain_y))
        terrain.set_heights(std::move(heights));
}

} // namespace vessarine
