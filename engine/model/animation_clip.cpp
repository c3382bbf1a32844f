/*
 * Evaluates keyframe tracks at a given time. find_key turns the time into an interval and a
 * fraction, and the sample functions blend the values around it according to the track's
 * interpolation. sample_rotation blends linear tracks along the arc itself, takes the rest from
 * sample_vec4, and normalises either result. Sampling changes nothing in the track;
 * update_duration does write, and has to run after the key times are filled.
 */
#include "engine/model/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace zorl {

void animation_sampler::find_key(float t, std::size_t& index, float& fraction) const
{
    index = 0;
    fraction = 0.0f;
    const std::size_t n = times.size();
    if (n < 2 || t <= times[0]) {
        return;
    }
    if (t >= times[n - 1]) {
        // The last interval at fraction 1, rather than index n - 1, so that index + 1 still names
        // a key.
        index = n - 2;
        fraction = 1.0f;
        return;
    }
    // Clamped so that a NaN time or key times out of order still name a real interval.
    std::size_t u = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    u = std::clamp<std::size_t>(u, 1, n - 1);
    // With times 0, 1, 3 and t = 2, upper_bound gives u = 2, so index is 1 and fraction (2 - 1) /
    // 2 = 0.5.
    index = u - 1;
    const float gap = times[u] - times[u - 1];
    fraction = gap > 0.0f ? (t - times[u - 1]) / gap : 0.0f;
}

glm::vec4 animation_sampler::sample_vec4(float t) const
{
    const std::size_t m = values.size();
    if (m == 0) {
        return glm::vec4(0.0f);
    }
    if (times.size() < 2) {
        // For a one-key spline the middle entry is the value, not a tangent.
        return interpolation == zorl::interpolation::cubic_spline && m != 1 ? values[1] : values[0];
    }
    std::size_t i = 0;
    float f = 0.0f;
    find_key(t, i, f);
    switch (interpolation) {
    case zorl::interpolation::step: {
        // A step holds the first key's value through the interval; the fraction reaches 1 at the
        // last key, which then takes over.
        const std::size_t k = f >= 1.0f ? i + 1 : i;
        return values[std::min(k, m - 1)];
    }
    case zorl::interpolation::cubic_spline: {
        // The highest entry read below is 3 * i + 4, the value of key i + 1. For i = 1 the entries
        // used are 4 to 7.
        if (3 * i + 4 < m) {
            // Hermite: value of key i, its out-tangent, value of key i+1, its in-tangent. The
            // stored tangents are per second, so both are scaled by the key interval.
            const float d = times[i + 1] - times[i];
            const float s = f;
            const float s2 = s * s;
            const float s3 = s2 * s;
            return (2.0f * s3 - 3.0f * s2 + 1.0f) * values[3 * i + 1] + (s3 - 2.0f * s2 + s) * d * values[3 * i + 2] +
                (-2.0f * s3 + 3.0f * s2) * values[3 * i + 4] + (s3 - s2) * d * values[3 * i + 3];
        }
        // With too few entries for a full interval, key i's own value is held, or the last entry
        // if even that is absent.
        return values[std::min(3 * i + 1, m - 1)];
    }
    default:
        if (i + 1 < m) {
            return values[i] * (1.0f - f) + values[i + 1] * f;
        }
        return values[m - 1];
    }
}

glm::vec3 animation_sampler::sample_vec3(float t) const { return glm::vec3(sample_vec4(t)); }

glm::quat animation_sampler::sample_rotation(float t) const
{
    if (values.empty()) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    glm::vec4 r(0.0f);
    bool done = false;
    if (interpolation == zorl::interpolation::linear && times.size() >= 2) {
        std::size_t i = 0;
        float f = 0.0f;
        find_key(t, i, f);
        if (i + 1 < values.size()) {
            const glm::vec4 q0 = values[i];
            glm::vec4 q1 = values[i + 1];
            float c = glm::dot(q0, q1);
            if (c < 0.0f) { // shortest path
                q1 = -q1;
                c = -c;
            }
            // For nearly equal rotations sin(a) approaches 0 and the division would break down, so
            // they are mixed linearly. This also keeps a dot product rounded above 1 away from
            // acos.
            if (c > 0.9999999f) {
                r = q0 * (1.0f - f) + q1 * f;
            } else {
                const float a = std::acos(c);
                // Equal angular speed along the arc: with 90 degrees between the keys and f = 0.5,
                // both weights are 0.7071.
                r = (q1 * std::sin(f * a) + q0 * std::sin((1.0f - f) * a)) / std::sin(a);
            }
            done = true;
        }
    }
    if (!done) {
        r = sample_vec4(t);
    }
    const float len = std::sqrt(glm::dot(r, r));
    // Written as a negation so that a NaN length also gives the identity.
    if (!(len > 0.0f)) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    r /= len;
    return glm::quat(r.w, r.x, r.y, r.z); // glm's constructor takes w first
}

animation_clip::animation_clip(const std::string& clip_name) : name(clip_name) {}

void animation_clip::update_duration()
{
    float longest = 0.0f;
    for (const auto& s : samplers) {
        if (!s.times.empty()) {
            // Takes the last key as the latest, which relies on ascending times.
            longest = std::max(longest, s.times.back());
        }
    }
    duration = longest;
}

} // namespace zorl
