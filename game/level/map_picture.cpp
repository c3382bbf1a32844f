/*
 * Multiplies a top-view image by a relief light and then tints water into it. Ground heights are
 * sampled once at the centres of a light grid, which gives each cell its slope, the shadow thrown
 * on it and its height against a blurred copy. The three go into one brightness per cell, and
 * every pixel blends the four cells around it. Water comes last and asks for the ground height
 * again at each pixel, so its edge is as fine as the image. The work is done in place, so a second
 * call on the same image would shade it twice.
 */
#include "game/level/map_picture.h"

#include "game/level/liquids.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

// The sun's direction (from the ground towards it): from the north-west, 37.9
// degrees above the horizon.
constexpr float sun_x = -0.5581456f;
// The three components make a unit vector, so the dot product with a unit normal needs no further
// scaling.
constexpr float sun_y = 0.61396015f;
constexpr float sun_z = -0.5581456f;
// Steepens the slopes used for the light only; the shadow march compares true heights.
constexpr float slope_exaggeration = 2.5f;
constexpr int blur_taps = 7; // a box blur of offsets -3..+3
constexpr int shadow_steps = 40;

// A shaded channel back to a byte: clamped, then rounded half up.
std::uint8_t to_byte(float v)
{
    // Both clamps must come before the cast: light can reach 1.25, so a bright channel can pass 1,
    // and a float outside the byte's range has no defined conversion.
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// One box blur along rows (step 1) or columns (step n) of an n x n grid, indices
// clamped to the edge.
void box_blur(const std::vector<float>& in, std::vector<float>& out, int n, bool along_rows)
{
    // Equal weights add up to 1, so flat ground keeps its height. That holds only while blur_taps
    // is odd: 7 / 2 truncates to 3 and gives 7 offsets, but 6 would also run from -3 to 3 and add
    // seven samples of a sixth each.
    const float weight = 1.0f / static_cast<float>(blur_taps);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float sum = 0.0f;
            for (int k = -blur_taps / 2; k <= blur_taps / 2; ++k) {
                if (along_rows) {
                    int jj = std::clamp(j + k, 0, n - 1);
                    sum += in[static_cast<std::size_t>(i) * n + jj] * weight;
                } else {
                    int ii = std::clamp(i + k, 0, n - 1);
                    sum += in[static_cast<std::size_t>(ii) * n + j] * weight;
                }
            }
            out[static_cast<std::size_t>(i) * n + j] = sum;
        }
}

// Lower index, upper index and fraction of a grid coordinate for a bilinear blend;
// a coordinate below 0 leans wholly on index 0.
struct blend_index {
    int lower;
    int upper;
    float fraction;
};

// The lower index is clamped before the fraction is taken, so -0.25 gives index 0 with fraction 0.
// At the far edge both indices meet: with n = 64, 63.25 gives 63 and 63, and the fraction no
// longer matters.
blend_index blend_at(float coordinate, int n)
{
    int lower = std::clamp(static_cast<int>(std::floor(coordinate)), 0, n - 1);
    int upper = std::min(lower + 1, n - 1);
    float fraction = std::clamp(coordinate - static_cast<float>(lower), 0.0f, 1.0f);
    return {lower, upper, fraction};
}

} // namespace

int map_grid_size(int samples_per_side, int picture_size)
{
    // Coarse terrain still gets 64 cells. Finer terrain gets one cell per sample but no more than
    // one per pixel: 513 samples make 513 cells for a 1024 pixel picture and 256 for a 256 pixel
    // one.
    if (samples_per_side < 64)
        return 64;
    return std::max(1, std::min(picture_size, samples_per_side));
}

void shade_map_picture(std::vector<std::uint8_t>& image, int size, const map_ground& ground,
                       const std::vector<struct level::water_area>& water)
{
    // The product is taken in size_t, so a large size does not overflow int. The pixel loops rely
    // on this check, as they index the image without testing bounds.
    if (size <= 0 || !ground.height_at || image.size() != static_cast<std::size_t>(size) * size * 4)
        return;
    const int n = map_grid_size(ground.samples_per_side, size);
    const float s = ground.size;
    const float half = s / 2.0f;
    const float cell = s / static_cast<float>(n);
    const std::size_t cells = static_cast<std::size_t>(n) * n;
    auto at = [n](int i, int j) { return static_cast<std::size_t>(i) * n + j; };

    // Rows follow z and columns follow x, as in the image. The half cell added to each index
    // samples cell centres, which the pixel blend below assumes.
    std::vector<float> heights(cells);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            heights[at(i, j)] = ground.height_at(ground.centre_x - half + (static_cast<float>(j) + 0.5f) * cell,
                                                 ground.centre_z - half + (static_cast<float>(i) + 0.5f) * cell);

    std::vector<float> smoothed(cells), scratch(cells);
    // A row pass followed by a column pass gives the mean of a 7 x 7 square for 14 reads a cell
    // instead of 49. Input and output must be different grids, because later cells still read the
    // unblurred values.
    box_blur(heights, scratch, n, true);
    box_blur(scratch, smoothed, n, false);

    // The march's steps are the same for every cell: t = 0.75 e along the diagonal,
    // the cell offset rounded half away from zero, the sun's line dropping with t.
    int march_offset[shadow_steps + 1] = {};
    // The drop is distance times 0.7778, the tangent of the sun's height above the horizon. The
    // first step reaches 0.75 cells, rounds to offset -1 and drops 0.58 cells; the last reaches 30
    // cells and offset -21.
    float march_drop[shadow_steps + 1] = {};
    for (int e = 1; e <= shadow_steps; ++e) {
        const float t = 0.75f * static_cast<float>(e);
        march_offset[e] = static_cast<int>(std::round(-0.7071068f * t));
        march_drop[e] = t * 0.7778175f * cell;
    }

    // Writing light over scratch is possible because the loop below reads only heights and
    // smoothed.
    std::vector<float>& light = scratch; // the blur's intermediate is free again
    const float slope_scale = slope_exaggeration / (2.0f * cell);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float here = heights[at(i, j)];
            float gz = (heights[at(std::min(i + 1, n - 1), j)] - heights[at(std::max(i - 1, 0), j)]) * slope_scale;
            float gx = (heights[at(i, std::min(j + 1, n - 1))] - heights[at(i, std::max(j - 1, 0))]) * slope_scale;
            float w = std::sqrt(gx * gx + 1.0f + gz * gz);
            // The ground's normal is (-gx, 1, -gz) / w, and d is its dot product with the sun, cut
            // to 0 for slopes facing away.
            float d = std::max(0.0f, (-sun_x * gx + sun_y - sun_z * gz) / w);

            // March towards the sun (up the grid's diagonal) for ground that rises
            // above the line from this cell to it.
            float shadow = 0.0f;
            for (int e = 1; e <= shadow_steps && shadow < 1.0f; ++e) {
                const int o = march_offset[e];
                int pi = i + o, pj = j + o;
                // Offsets never shrink as e grows, so once a step leaves the grid the later ones
                // would too. Ground beyond the square casts no shadow.
                if (pi < 0 || pj < 0 || pi >= n || pj >= n)
                    break;
                float rise = heights[at(pi, pj)] - (march_drop[e] + here);
                // The shadow deepens with the height above the line and is full at 6 units; 3
                // units give half. The strongest step wins, so shadows do not add up.
                if (rise > 0.0f)
                    shadow = rise / 6.0f >= 1.0f ? 1.0f : std::max(shadow, rise / 6.0f);
            }
            // Hollows darken further than rises brighten: the limits are met 2.25 units below the
            // surroundings and 1.5 above.
            float relief = std::clamp((here - smoothed[at(i, j)]) * 0.08f, -0.18f, 0.12f);
            // Flat open ground gets 0.42 + 0.614 * 0.72 = 0.86. In full shadow the sun's part
            // keeps 45 percent, which gives 0.62, so shadows never go black.
            light[at(i, j)] = std::clamp(relief + d * (1.0f - 0.55f * shadow) * 0.72f + 0.42f, 0.3f, 1.25f);
        }

    // Pixel centres are mapped to grid coordinates where whole numbers are cell centres. With 64
    // cells and 128 pixels, pixel 0 lands at -0.25 and takes cell 0 alone, while pixel 1 lands at
    // 0.25 and takes a quarter of cell 1.
    const float to_grid = static_cast<float>(n) / static_cast<float>(size);
    std::vector<blend_index> columns(static_cast<std::size_t>(size));
    for (int x = 0; x < size; ++x)
        columns[static_cast<std::size_t>(x)] = blend_at((static_cast<float>(x) + 0.5f) * to_grid - 0.5f, n);
    for (int y = 0; y < size; ++y) {
        blend_index row = blend_at((static_cast<float>(y) + 0.5f) * to_grid - 0.5f, n);
        for (int x = 0; x < size; ++x) {
            const blend_index& col = columns[static_cast<std::size_t>(x)];
            float top = light[at(row.lower, col.lower)] * (1.0f - col.fraction) +
                light[at(row.lower, col.upper)] * col.fraction;
            float bottom = light[at(row.upper, col.lower)] * (1.0f - col.fraction) +
                light[at(row.upper, col.upper)] * col.fraction;
            float l = top * (1.0f - row.fraction) + bottom * row.fraction;
            std::uint8_t* pixel = &image[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c)
                pixel[c] = to_byte(static_cast<float>(pixel[c]) / 255.0f * l);
        }
    }

    if (water.empty())
        return;
    const float pixel_size = s / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        float zw = ground.centre_z - half + (static_cast<float>(y) + 0.5f) * pixel_size;
        for (int x = 0; x < size; ++x) {
            float xw = ground.centre_x - half + (static_cast<float>(x) + 0.5f) * pixel_size;
            // Runs height_at once for each pixel, which makes this pass the costly one on a large
            // picture with water.
            float g = ground.height_at(xw, zw);
            std::uint8_t* pixel = &image[(static_cast<std::size_t>(y) * size + x) * 4];
            for (const auto& area : water) {
                float depth = 0.0f;
                if (!area.contains(xw, zw, g, &depth))
                    continue;
                const liquid& q = find_liquid(area.kind);
                // Opacity grows from 0.45 at the shore to 0.95 at about 4.2 units deep, then is
                // scaled by the liquid's own alpha. At depth 2 it is 0.69 before that scaling.
                // Where areas overlap, each blends over the result of those before it.
                float a = std::clamp(0.45f + 0.12f * depth, 0.45f, 0.95f) * q.colour[3];
                for (int c = 0; c < 3; ++c)
                    pixel[c] = to_byte(static_cast<float>(pixel[c]) / 255.0f * (1.0f - a) + q.colour[c] * a);
            }
        }
    }
}

} // namespace vessarine
