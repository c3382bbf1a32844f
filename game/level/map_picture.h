// The map's picture of a level's ground: the terrain's own top view shaded as relief
// (a sun from the north-west, the shadows it casts and the lie of the land against its
// smoothed surroundings), with the level's water areas tinted in. The level scene
// makes it once per level entry; the map turns it into a texture.
//
// The shading works on a light grid of at most `resolution` + 1 (and at least 64)
// cells a side, not per pixel: each pixel only blends the grid. Pure functions of the
// ground they are given; any thread.
#pragma once

#include "game/level/level.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vessarine {

// The ground a picture is made of: world heights, and the square it covers.
struct map_ground {
    std::function<float(float x, float z)> height_at; // world height at a world point
    float size = 0;                                   // side of the square, world units
    float centre_x = 0;                               // world centre of the square
    float centre_z = 0;
    int samples_per_side = 0; // the terrain's resolution + 1
};

// Cells a side of the light grid for a picture of `picture_size` pixels a side.
int map_grid_size(int samples_per_side, int picture_size);

// Shades `image` (size x size RGBA bytes, row 0 at the -z edge, column 0 at the -x
// edge, as the terrain draws it) in place and tints the water areas into it, in list
// order. Alpha is left alone. Nothing when the image does not hold size x size pixels.
void shade_map_picture(std::vector<std::uint8_t>& image, int size, const map_ground& ground,
                       const std::vector<struct level::water_area>& water);

} // namespace vessarine
