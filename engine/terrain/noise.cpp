#include "engine/terrain/noise.h"

#include <algorithm>
#include <cmath>

namespace zorl {

namespace {

// Skew and unskew factors between the square grid and the triangular lattice.
constexpr double skew = 0.36602540378443864676;   // (sqrt(3) - 1) / 2
constexpr double unskew = 0.21132486540518711775; // (3 - sqrt(3)) / 6

// A lattice point's contribution reaches zero at this squared distance, which is
// the height of a lattice triangle: only the three corners of the point's own
// triangle contribute, and every contribution fades out with its slope at zero.
constexpr double reach = 0.5;

// The largest sum the three kernels can reach (about 0.01008 with a gradient
// pointing straight at the sample), turned into a factor that maps it onto 1.
constexpr double normalise = 99.2;

// 32 unit gradients, half a step off the axes so that no direction is favoured
// by the lattice.
constexpr double gradients[32][2] = {
    {0.995184727, 0.098017140},   {0.956940336, 0.290284677},   {0.881921264, 0.471396737},
    {0.773010453, 0.634393284},   {0.634393284, 0.773010453},   {0.471396737, 0.881921264},
    {0.290284677, 0.956940336},   {0.098017140, 0.995184727},   {-0.098017140, 0.995184727},
    {-0.290284677, 0.956940336},  {-0.471396737, 0.881921264},  {-0.634393284, 0.773010453},
    {-0.773010453, 0.634393284},  {-0.881921264, 0.471396737},  {-0.956940336, 0.290284677},
    {-0.995184727, 0.098017140},  {-0.995184727, -0.098017140}, {-0.956940336, -0.290284677},
    {-0.881921264, -0.471396737}, {-0.773010453, -0.634393284}, {-0.634393284, -0.773010453},
    {-0.471396737, -0.881921264}, {-0.290284677, -0.956940336}, {-0.098017140, -0.995184727},
    {0.098017140, -0.995184727},  {0.290284677, -0.956940336},  {0.471396737, -0.881921264},
    {0.634393284, -0.773010453},  {0.773010453, -0.634393284},  {0.881921264, -0.471396737},
    {0.956940336, -0.290284677},  {0.995184727, -0.098017140},
};

// Integer hash of a lattice point, with all arithmetic modulo 2^32. Only its top
// five bits are used, and those mix every input bit.
inline std::uint32_t hash(std::uint32_t seed, std::int32_t i, std::int32_t j)
{
    std::uint32_t h =
        seed ^ (static_cast<std::uint32_t>(i) * 0x8da6b343u) ^ (static_cast<std::uint32_t>(j) * 0xd8163841u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h * 0x297a2d39u;
}

inline double corner(std::uint32_t seed, std::int32_t i, std::int32_t j, double x, double y)
{
    // Computed for every corner, with the weight held at 0 out of reach: a branch
    // here is mispredicted about half the time.
    const double a = std::max(reach - x * x - y * y, 0.0);
    const double* g = gradients[hash(seed, i, j) >> 27];
    const double a2 = a * a;
    return a2 * a2 * (g[0] * x + g[1] * y);
}

// Floor into a 32-bit lattice index; coordinates beyond its range wrap, which only
// repeats the pattern. (Written out: the library floor is a call on plain x86-64.)
inline std::int32_t lattice_floor(double v)
{
    if (v > -2147483647.0 && v < 2147483647.0) {
        const auto i = static_cast<std::int32_t>(v);
        return v < static_cast<double>(i) ? i - 1 : i;
    }
    return static_cast<std::int32_t>(static_cast<std::int64_t>(std::fmod(std::floor(v), 4294967296.0)));
}

// One octave, unnormalised: the sum of the three corners' kernels.
inline double lattice_noise(std::uint32_t sd, double x, double y)
{
    const double s = (x + y) * skew;
    const std::int32_t i = lattice_floor(x + s);
    const std::int32_t j = lattice_floor(y + s);
    const double t = (static_cast<double>(i) + static_cast<double>(j)) * unskew;
    const double x0 = x - (static_cast<double>(i) - t);
    const double y0 = y - (static_cast<double>(j) - t);
    // Which of the cell's two triangles holds the point.
    const std::int32_t i1 = x0 > y0 ? 1 : 0;
    const std::int32_t j1 = 1 - i1;
    const double x1 = x0 - i1 + unskew, y1 = y0 - j1 + unskew;
    const double x2 = x0 - 1.0 + 2.0 * unskew, y2 = y0 - 1.0 + 2.0 * unskew;

    return corner(sd, i, j, x0, y0) + corner(sd, i + i1, j + j1, x1, y1) + corner(sd, i + 1, j + 1, x2, y2);
}

} // namespace

void simplex_noise::set_octaves(std::int32_t octaves)
{
    octaves_ = std::max<std::int32_t>(1, octaves);
    update_bounding();
}

void simplex_noise::set_gain(float gain)
{
    gain_ = gain;
    update_bounding();
}

void simplex_noise::update_bounding()
{
    double amplitude = 1.0, total = 0.0;
    const double g = std::abs(static_cast<double>(gain_));
    for (std::int32_t k = 0; k < octaves_; ++k) {
        total += amplitude;
        amplitude *= g;
    }
    bounding_ = static_cast<float>(total > 0.0 && std::isfinite(total) ? 1.0 / total : 1.0);
}

float simplex_noise::single(std::int32_t seed, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    return static_cast<float>(std::clamp(lattice_noise(static_cast<std::uint32_t>(seed), x, y) * normalise, -1.0, 1.0));
}

float simplex_noise::value(float x, float y) const
{
    double fx = static_cast<double>(x) * frequency_;
    double fy = static_cast<double>(y) * frequency_;
    double amplitude = bounding_;
    double sum = 0.0;
    // Each octave has its own seed so the layers do not line up.
    std::uint32_t seed = static_cast<std::uint32_t>(seed_);
    for (std::int32_t k = 0; k < octaves_; ++k) {
        if (!std::isfinite(fx) || !std::isfinite(fy))
            break;
        sum += std::clamp(lattice_noise(seed, fx, fy) * normalise, -1.0, 1.0) * amplitude;
        fx *= lacunarity_;
        fy *= lacunarity_;
        amplitude *= gain_;
        ++seed;
    }
    return static_cast<float>(std::clamp(sum, -1.0, 1.0));
}

} // namespace zorl
