// The height field of zorl::terrain_3d: construction, height sources, queries,
// the ray cast and the sculpting brush. The mesh, colours and paint are in
// terrain_mesh.cpp, the scattered instances in terrain_scatter.cpp.
#include "engine/terrain/terrain_3d.h"

#include "engine/scene/camera.h"
#include "engine/terrain/detail/smoothstep.h"
#include "engine/terrain/noise.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorl {

namespace {

// A float index range clamped into 0..last before it becomes an int, so that huge
// or infinite brush extents cannot overflow.
int clamp_index(double v, int last) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(last))); }

} // namespace

// The returned function owns what it needs: the settings by value and the generator through a
// shared pointer, which copies of the function share. It stays valid after the caller's settings
// are gone.
terrain_3d::height_function generated_heights(const terrain_noise& settings, float size)
{
    // Clamped as the constructor clamps the size, so the edge fade ends at the terrain's real
    // border.
    const float half = std::max(1.0f, size) * 0.5f;
    auto generator = std::make_shared<simplex_noise>();
    generator->set_seed(settings.seed);
    generator->set_frequency(settings.frequency);
    generator->set_octaves(std::max<std::int32_t>(1, settings.octaves));
    generator->set_lacunarity(settings.lacunarity);
    generator->set_gain(settings.gain);
    // Fractal noise scaled by the amplitude, held flat at the centre and faded out
    // towards the edges as the settings ask.
    return [settings, half, generator](float x, float z) {
        float h = generator->value(x, z) * settings.amplitude;
        // t is 0 at flat_radius and 1 where the falloff ends: with radius 10 and falloff 12, a
        // point 16 from the centre has t = 0.5. Inside the radius the height is zero, past the
        // falloff it is untouched. The 0.001 floor keeps a zero falloff from dividing by zero.
        if (settings.flat_radius > 0.0f) {
            const float t = (std::sqrt(x * x + z * z) - settings.flat_radius) / std::max(0.001f, settings.flat_falloff);
            if (t < 0.0f)
                h = h * 0.0f;
            else if (t <= 1.0f)
                h = h * smoothstep_unit(t);
        }
        // The larger of |x| and |z| makes the fade follow the square rather than a circle. With
        // size 100 and falloff 10, x = 45 on the x axis gives e = 0.5; outside the square e is
        // negative and the height is zero.
        if (settings.edge_falloff > 0.0f) {
            const float e = (half - std::max(std::abs(x), std::abs(z))) / settings.edge_falloff;
            if (e < 0.0f)
                h = h * 0.0f;
            else if (e <= 1.0f)
                h = h * smoothstep_unit(e);
        }
        return h;
    };
}

std::vector<float> baked_heights(const terrain_3d::height_function& function, int resolution, float size)
{
    resolution = std::max(1, resolution);
    size = std::max(1.0f, size);
    const int n = resolution + 1;
    const float s = size / static_cast<float>(resolution), h = size * 0.5f;
    std::vector<float> baked(static_cast<std::size_t>(n) * n, 0.0f);
    if (function) {
        // Row i runs along z and column j along x, centred on the origin. Resolution 4 and size 8
        // give n = 5, s = 2 and h = 4, so j = 0..4 lands on x = -4, -2, 0, 2, 4.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                baked[static_cast<std::size_t>(i) * n + j] = function(j * s - h, i * s - h);
    }
    return baked;
}

float sampled_height(const std::vector<float>& heights, int resolution, float size, float x, float z)
{
    resolution = std::max(1, resolution);
    size = std::max(1.0f, size);
    const int n = resolution + 1;
    // The row pointers below rely on this count to stay inside the vector. An empty vector also
    // ends here, since n * n is at least 4.
    if (heights.size() != static_cast<std::size_t>(n) * n)
        return 0.0f;
    // std::clamp passes a NaN through, and converting one to int is undefined.
    if (!std::isfinite(x) || !std::isfinite(z))
        return 0.0f;
    const float s = size / static_cast<float>(resolution), h = size * 0.5f;
    const float last = static_cast<float>(resolution);
    // Grid coordinates count cells from the -x and -z edges. A point beyond the square is clamped,
    // so it takes the height of the nearest border point.
    const float gx = std::clamp((x + h) / s, 0.0f, last);
    const float gz = std::clamp((z + h) / s, 0.0f, last);
    // Both are clamped to 0 or more, where truncation is the floor (and, unlike
    // std::floor on plain x86-64, needs no library call).
    const int ix = std::min(static_cast<int>(gx), resolution - 1);
    // Capped one short of the last sample so that the cell always has a neighbour at +1. On the
    // far edge gz equals the resolution, which gives iz = resolution - 1 and fz = 1: the last row
    // with full weight.
    const int iz = std::min(static_cast<int>(gz), resolution - 1);
    const float fx = std::clamp(gx - static_cast<float>(ix), 0.0f, 1.0f);
    const float fz = std::clamp(gz - static_cast<float>(iz), 0.0f, 1.0f);
    const float* row0 = heights.data() + static_cast<std::size_t>(iz) * n + ix;
    const float* row1 = row0 + n;
    // Blends along x in both rows, then along z. With 0 and 4 in row0, 8 and 12 in row1, fx = 0.25
    // and fz = 0.5, the rows give 1 and 9 and the result is 5.
    return (row0[0] * (1.0f - fx) + row0[1] * fx) * (1.0f - fz) + (row1[0] * (1.0f - fx) + row1[1] * fx) * fz;
}

terrain_3d::terrain_3d(int resolution, float size)
    : mesh_instance_3d(nullptr)
    , size_(std::max(1.0f, size))
    , resolution_(std::max(1, resolution))
{
    rebuild();
}

terrain_3d::~terrain_3d() = default;

// ---------------------------------------------------------------- height source

bool terrain_3d::set_heights(std::vector<float> heights)
{
    const std::size_t n = static_cast<std::size_t>(samples_per_side());
    if (heights.size() != n * n)
        return false;
    // The height function is kept but hidden, because local_height asks the samples first.
    heights_ = std::move(heights);
    sample_range_stale_ = true;
    rebuild();
    return true;
}

void terrain_3d::clear_heights()
{
    // Only the samples go: the ground falls back to the height function if one is set, otherwise
    // to flat.
    heights_.clear();
    sample_range_stale_ = true;
    rebuild();
}

void terrain_3d::set_height_function(height_function function)
{
    height_function_ = std::move(function);
    // Nothing is known of a caller's function, so height_range gives no bounds and raycast reads
    // the ground at every step.
    function_range_known_ = false;
    generated_ = false;
    heights_.clear();
    sample_range_stale_ = true;
    rebuild();
}

void terrain_3d::set_noise(const terrain_noise& noise)
{
    noise_ = noise;
    height_function_ = generated_heights(noise_, size_);
    // The noise stays within -1..1 and the falloffs only scale it down.
    const float reach = std::abs(noise_.amplitude);
    function_range_known_ = std::isfinite(reach);
    function_low_ = -reach;
    function_high_ = reach;
    generated_ = true;
    // Samples left here would take precedence over the new noise in local_height.
    heights_.clear();
    sample_range_stale_ = true;
    rebuild();
}

void terrain_3d::bake_heights()
{
    // Samples present are the current source already, and what the mesh shows:
    // baking the function over them would throw the sculpted ground away while
    // the mesh still drew it.
    if (!heights_.empty())
        return;
    // Without a function this stores zeros, so the terrain has samples, and therefore ground, from
    // here on.
    heights_ = baked_heights(height_function_, resolution_, size_);
    sample_range_stale_ = true;
}

// ---------------------------------------------------------------- queries

float terrain_3d::sample_heights(float x, float z) const { return sampled_height(heights_, resolution_, size_, x, z); }

float terrain_3d::local_height(float x, float z) const
{
    // The order sets the precedence: samples, then the function, then flat ground. Outside the
    // square, samples repeat their border height while a function is evaluated at the point
    // itself.
    if (!heights_.empty())
        return sample_heights(x, z);
    if (height_function_)
        return height_function_(x, z);
    return 0.0f;
}

glm::vec3 terrain_3d::local_normal(float x, float z) const
{
    if (!has_ground())
        return {0.0f, 1.0f, 0.0f};
    // Central differences a quarter of a cell to each side. The vector is (-slope x, 1, -slope z)
    // multiplied by 2e, which saves dividing by 2e before normalising. With e = 0.25 and a slope
    // of 1 along x, dx is 0.5 and n is (-0.5, 0.5, 0), a 45 degree tilt.
    const float e = step() * 0.25f;
    const float dx = local_height(x + e, z) - local_height(x - e, z);
    const float dz = local_height(x, z + e) - local_height(x, z - e);
    const glm::vec3 n(-dx, 2.0f * e, -dz);
    return n / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}

float terrain_3d::height_at(float x, float z) const
{
    return local_height(x - position_.x, z - position_.z) + position_.y;
}

glm::vec3 terrain_3d::normal_at(float x, float z) const { return local_normal(x - position_.x, z - position_.z); }

float terrain_3d::slope_at(float x, float z) const
{
    // The y of a unit normal is the cosine of the slope, so 0.5 means 60 degrees. Rounding can
    // carry it just past 1, where acos would give NaN, hence the clamp.
    return std::acos(std::clamp(normal_at(x, z).y, -1.0f, 1.0f)) * degrees_per_radian;
}

bool terrain_3d::contains(float x, float z) const
{
    const float h = half();
    return std::abs(x - position_.x) <= h && std::abs(z - position_.z) <= h;
}

glm::vec3 terrain_3d::on_ground(const glm::vec3& p) const { return {p.x, height_at(p.x, p.z), p.z}; }

void terrain_3d::set_bounds_radius(float r) { bounds_radius_ = std::max(r, 0.0f); }

glm::vec3 terrain_3d::clamp_to_bounds(const glm::vec3& p) const
{
    const float radius = bounds_radius_;
    if (radius <= 0.0f)
        return p;
    const float dx = p.x - position_.x, dz = p.z - position_.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d <= radius || d <= 0.0f)
        return p;
    // Pulls the point straight back to the circle and keeps its height. With radius 10, an offset
    // of (30, 40) has d = 50 and becomes (6, 8).
    return {position_.x + dx * radius / d, p.y, position_.z + dz * radius / d};
}

bool terrain_3d::height_range(float& low, float& high) const
{
    float lo = 0.0f, hi = 0.0f;
    if (!heights_.empty()) {
        // The scan runs once after a change and later calls reuse it. Code that writes heights_
        // must set the stale flag, or raycast would skip ground by outdated bounds.
        if (sample_range_stale_) {
            sample_range_finite_ = true;
            sample_low_ = std::numeric_limits<float>::max();
            sample_high_ = -std::numeric_limits<float>::max();
            for (float v : heights_) {
                // One non-finite sample makes the whole range unknown. The half-finished low and
                // high left by the break are not read, because the finite flag is tested first.
                if (!std::isfinite(v)) {
                    sample_range_finite_ = false;
                    break;
                }
                sample_low_ = std::min(sample_low_, v);
                sample_high_ = std::max(sample_high_, v);
            }
            sample_range_stale_ = false;
        }
        if (!sample_range_finite_)
            return false;
        lo = sample_low_;
        hi = sample_high_;
    } else if (height_function_) {
        if (!function_range_known_)
            return false;
        lo = function_low_;
        hi = function_high_;
    }
    // Bilinear weights and smoothstep factors can round a hair past their inputs.
    const float slack = 1e-4f * std::max({1.0f, std::abs(lo), std::abs(hi), std::abs(position_.y)});
    // Moves the local bounds to world height. Bounds of -6 and 6 at position y 20 have a slack of
    // 0.002 and give 13.998 and 26.002.
    low = lo + position_.y - slack;
    high = hi + position_.y + slack;
    return std::isfinite(low) && std::isfinite(high);
}

bool terrain_3d::raycast(const ray& ray, glm::vec3& hit) const
{
    const glm::vec3 o = ray.origin, d = ray.direction;
    // Flat ground is a plane and is solved directly. Unlike the march below, this accepts a hit
    // from either side.
    if (!has_ground()) {
        if (std::abs(d.y) < 1e-6f)
            return false;
        const float t = (position_.y - o.y) / d.y;
        // Written as a negation so that a NaN is refused along with points behind the origin.
        if (!(t >= 0.0f))
            return false;
        if (!contains(o.x + t * d.x, o.z + t * d.z))
            return false;
        hit = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
        return true;
    }

    // The march below is the definition of the result; what follows only lets it
    // skip work that cannot change it. Where the ray is above the highest ground
    // (or below the lowest) the height need not be read; once it is clear of the
    // ground's range and moving away, no crossing can come; and once it has left
    // the square for good, any later crossing would lie outside and give false.
    float low = 0.0f, high = 0.0f;
    const bool ranged = height_range(low, high);
    double leave = std::numeric_limits<double>::infinity();
    if (std::isfinite(o.x) && std::isfinite(o.z) && std::isfinite(d.x) && std::isfinite(d.z)) {
        const double rx = static_cast<double>(o.x) - position_.x, rz = static_cast<double>(o.z) - position_.z;
        // Wider than the square by more than a float's rounding of the ray's points.
        const double reach =
            half() + 1e-3 + 1e-4 * (half() + std::abs(rx) + std::abs(rz) + 2000.0 * (std::abs(d.x) + std::abs(d.z)));
        double enter = -std::numeric_limits<double>::infinity();
        const double origin[2] = {rx, rz}, direction[2] = {d.x, d.z};
        for (int axis = 0; axis < 2; ++axis) {
            // A ray parallel to this pair of sides would divide by zero. It is either outside them
            // for good or not limited by them.
            if (direction[axis] == 0.0) {
                if (std::abs(origin[axis]) > reach)
                    return false;
                continue;
            }
            // The parameters where the ray meets the two sides, put in order. With a reach of 50,
            // an origin of -60 and a direction of 1, they are 10 and 110.
            double a = (-reach - origin[axis]) / direction[axis], b = (reach - origin[axis]) / direction[axis];
            if (a > b)
                std::swap(a, b);
            // The ray is over the square only while inside both pairs of sides: from the later
            // entry to the earlier exit.
            enter = std::max(enter, a);
            leave = std::min(leave, b);
        }
        if (enter > leave || leave < 0.0)
            return false;
    }

    auto above_at = [&](float t) {
        const float y = o.y + t * d.y;
        if (ranged) {
            if (y >= high)
                return true;
            if (y < low)
                return false;
        }
        return y >= height_at(o.x + t * d.x, o.z + t * d.z);
    };

    // A ray that starts below the ground must first come out above it before a crossing counts.
    bool above = above_at(0.0f);
    float lo = 0.0f, hi = 0.0f;
    bool crossed = false;
    float previous = 0.0f;
    // The parameter grows by 0.35 a step, added each time: the float sums drift
    // from k * 0.35 by up to a tenth over the march, and these are the points
    // where the ground is tested.
    for (float t = 0.35f;; t += 0.35f) {
        if (t >= 2000.0f)
            return false;
        // Tests the previous point, not t, because a crossing can still lie between the two when
        // only t is past the exit.
        if (static_cast<double>(previous) > leave)
            return false;
        const bool now_above = above_at(t);
        if (!now_above && above) {
            lo = previous;
            hi = t;
            crossed = true;
            break;
        }
        // Must follow the crossing test: a single step can go from above the ground to below its
        // lowest point, and that is a hit.
        if (ranged) {
            const float y = o.y + t * d.y;
            if (now_above && y >= high && d.y >= 0.0f)
                return false;
            if (!now_above && y < low && d.y <= 0.0f)
                return false;
        }
        above = now_above;
        previous = t;
    }
    if (!crossed)
        return false;

    // Keeps lo on or above the ground and hi below it. Twenty halvings shrink the 0.35 interval to
    // about 3e-7, so further along the ray the float spacing sets the precision.
    for (int k = 0; k < 20; ++k) {
        const float mid = (lo + hi) * 0.5f;
        if (o.y + mid * d.y >= height_at(o.x + mid * d.x, o.z + mid * d.z))
            lo = mid;
        else
            hi = mid;
    }
    const float t = (lo + hi) * 0.5f;
    // The march also reads heights beyond the border, so a crossing found there is refused here.
    if (!contains(o.x + t * d.x, o.z + t * d.z))
        return false;
    hit = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
    return true;
}

// ---------------------------------------------------------------- sculpting

bool terrain_3d::brush_range(const glm::vec3& centre, float radius, int& x0, int& x1, int& z0, int& z1) const
{
    const double s = step(), h = half();
    const double cx = static_cast<double>(centre.x) - position_.x;
    const double cz = static_cast<double>(centre.z) - position_.z;
    if (!std::isfinite(cx) || !std::isfinite(cz) || !std::isfinite(radius))
        return false;
    const int last = resolution_;
    // Rounds outwards so that no sample under the brush is missed: step 1, half 8, cx 0.5 and
    // radius 2 give 6.5 and 10.5, hence 6..11. A brush wholly off the square collapses onto border
    // indices, whose samples the distance test in sculpt then skips.
    x0 = clamp_index(std::floor((cx - radius + h) / s), last);
    x1 = clamp_index(std::ceil((cx + radius + h) / s), last);
    z0 = clamp_index(std::floor((cz - radius + h) / s), last);
    z1 = clamp_index(std::ceil((cz + radius + h) / s), last);
    return x0 <= x1 && z0 <= z1;
}

bool terrain_3d::sculpt(const glm::vec3& centre, int mode, float radius, float strength, float dt, float target)
{
    // The negated comparisons also refuse NaN.
    if (!(radius > 0.0f) || !(dt > 0.0f))
        return false;
    if (heights_.empty())
        bake_heights();
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    if (!brush_range(centre, radius, x0, x1, z0, z1))
        return false;
    if (mode < sculpt_raise || mode > sculpt_flatten)
        return false;

    const int n = samples_per_side();
    const float s = step(), h = half();
    const float cx = centre.x - position_.x, cz = centre.z - position_.z;
    std::vector<float> before;
    // Smoothing averages the heights from before the stroke; otherwise samples already changed in
    // this pass would feed into their neighbours. The other modes need no copy.
    if (mode == sculpt_smooth)
        before = heights_;
    // Past the border the nearest edge sample stands in for the missing neighbour.
    auto original = [&](int i, int j) {
        i = std::clamp(i, 0, n - 1);
        j = std::clamp(j, 0, n - 1);
        return before[static_cast<std::size_t>(i) * n + j];
    };

    bool changed = false;
    for (int i = z0; i <= z1; ++i) {
        for (int j = x0; j <= x1; ++j) {
            const float px = j * s - h, pz = i * s - h;
            const float d = std::sqrt((px - cx) * (px - cx) + (pz - cz) * (pz - cz));
            // The index range is a rectangle, and this cuts it to a circle. It also keeps f above
            // 0.
            if (d >= radius)
                continue;
            const float f = 1.0f - d / radius;
            // w is a height change for raise and lower; g is the same number held to 0..1, a
            // fraction of the way, so smooth and flatten cannot overshoot. Where smoothstep_unit
            // gives 0.5, strength 4 and dt 0.1 make 0.2: raise adds 0.2, flatten covers a fifth of
            // the distance.
            const float w = smoothstep_unit(f) * strength * dt;
            const float g = std::clamp(w, 0.0f, 1.0f);
            float& sample = heights_[static_cast<std::size_t>(i) * n + j];
            const float old = sample;
            float value = old;
            switch (mode) {
            case sculpt_raise:
                value = old + w;
                break;
            case sculpt_lower:
                value = old - w;
                break;
            case sculpt_smooth: {
                // The mean of the sample and its four direct neighbours. A peak of 10 among zeros
                // has a mean of 2, so g = 0.5 brings it to 6.
                const float a = (original(i, j) + original(i, j - 1) + original(i, j + 1) + original(i - 1, j) +
                                 original(i + 1, j)) /
                    5.0f;
                value = old + (a - old) * g;
                break;
            }
            // Only flatten is left, since other modes were refused above. The target is compared
            // with the samples directly, so it is a local height, not a world one.
            default:
                value = old + (target - old) * g;
                break;
            }
            sample = value;
            // A step too small to alter the float does not count as a change.
            if (value != old)
                changed = true;
        }
    }
    // A stroke that changed nothing keeps the cached range and skips the vertex upload.
    if (changed) {
        sample_range_stale_ = true;
        refresh_region(x0, x1, z0, z1);
    }
    return changed;
}

} // namespace zorl
