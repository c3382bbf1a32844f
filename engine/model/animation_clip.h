// Animation clips: keyframe tracks (samplers) bound to joint properties (channels), and
// the pure functions that evaluate a track at a time. Clips are filled once when a model
// loads (or when clips are retargeted) and shared read-only by every instance; sampling
// allocates nothing and costs one bisection over the key times.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorl {

enum class interpolation : std::int32_t { linear = 0, step = 1, cubic_spline = 2 };

struct animation_sampler {
    std::vector<float> times; // seconds, ascending
    // Translation and scale keys use x, y, z (w = 0); rotation keys are quaternions x, y, z, w.
    // A cubic spline holds three entries per key: in-tangent, value, out-tangent.
    std::vector<glm::vec4> values;
    ::zorl::interpolation interpolation = ::zorl::interpolation::linear;

    // The key interval holding t: index of its first key and the fraction 0..1 through it.
    // Before the first key (0, 0); at or after the last (n - 2, 1); never extrapolates.
    void find_key(float t, std::size_t& index, float& fraction) const;
    glm::vec4 sample_vec4(float t) const;
    glm::vec3 sample_vec3(float t) const;
    // Always unit length; the identity when the track has nothing usable.
    glm::quat sample_rotation(float t) const;
};

enum class channel_path : std::int32_t { translation = 0, rotation = 1, scale = 2 };

// Not validated when built: players skip channels whose joint or sampler is out of range.
struct animation_channel {
    std::int32_t joint = -1;
    channel_path path = channel_path::translation;
    std::int32_t sampler = -1; // index into the clip's samplers
};

// Always made with make_shared and handled through shared pointers.
struct animation_clip {
    explicit animation_clip(const std::string& clip_name = {});

    std::vector<animation_sampler> samplers;
    std::vector<animation_channel> channels;
    std::string name;
    float duration = 0.0f; // seconds; 0 until update_duration runs

    // duration = the largest last key time over samplers with keys, never below 0.
    void update_duration();
};

} // namespace zorl
