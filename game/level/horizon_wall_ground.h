// The ground under a level's horizon wall: the height the wall stands at, and the
// levelling of the terrain's height samples so that the wall stands on flat ground.
// The level scene runs the levelling when it applies the ground, before the wall is
// built. Main thread only.
#pragma once

#include "game/level/level.h"
#include "game/level/scenery_geometry.h"

#include <vector>

namespace zorl {
class terrain_3d;
}

namespace vessarine {

// `ground` when the settings give one; otherwise the 70th percentile of the ground
// heights sampled every 4 units along the wall line (the square terrain_size / 2 -
// inset from the centre). A world height.
float horizon_wall_ground_level(const struct level::horizon_wall& settings, const ground_height& height_at,
                                float terrain_size);
float horizon_wall_ground_level(const struct level::horizon_wall& settings, const zorl::terrain_3d& terrain);

// Levels the samples (n per side, row by row, local to a terrain of `size` units)
// towards `level` (a local height): fully outside the wall line and up to 30 units
// inside it, then easing back to the untouched ground over the next 70. False,
// changing nothing, when the count is not n * n or n < 2.
bool fit_heights_to_horizon_wall(const struct level::horizon_wall& settings, std::vector<float>& heights, int n,
                                 float size, float level);

// The terrain levelled around a present wall: a generated terrain is baked first,
// then its samples are levelled and set back. Nothing when the wall is not present.
void fit_ground_to_horizon_wall(const struct level::horizon_wall& settings, zorl::terrain_3d& terrain);

} // namespace vessarine
