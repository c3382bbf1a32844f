/*
 * Packs colours into cache keys, builds frames about a direction and bakes a fixed light into
 * colours, each as a function without state.
 */
#include "game/effects/effect_shading.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

std::uint32_t channel_bits(float value)
{
    // Out-of-range values are handled first, since converting a negative float to unsigned can be
    // undefined. A value of 0.5 gives 15.5, truncated to 15.
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 31;
    return static_cast<std::uint32_t>(value * 31.0f);
}

const glm::vec3 baked_light = glm::normalize(glm::vec3(0.35f, 0.85f, 0.40f));

} // namespace

std::uint32_t colour_key(float r, float g, float b)
{
    return channel_bits(r) << 10 | channel_bits(g) << 5 | channel_bits(b);
}

direction_basis basis_from_direction(const glm::vec3& d)
{
    const glm::vec3 helper = std::abs(d.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 u = glm::normalize(glm::cross(d, helper));
    return {u, glm::cross(d, u)};
}

glm::vec3 shade_colour(const glm::vec3& colour, const glm::vec3& normal, float whiteness)
{
    const float k = glm::dot(normal, baked_light);
    // A surface turned away keeps 0.6, and one facing the light gets 0.6 + 0.4 = 1.
    const float f = k > 0.0f ? 0.6f + 0.4f * k : 0.6f;
    const float w = std::clamp(whiteness, 0.0f, 1.0f);
    const glm::vec3 lifted = colour * f * (1.0f - w) + glm::vec3(w);
    return glm::clamp(lifted, glm::vec3(0.0f), glm::vec3(1.0f));
}

} // namespace vessarine
