// How far apart two points are on the ground: across x and z, heights left out.
#pragma once

#include <glm/vec3.hpp>

#include <cmath>

namespace vessarine {

inline float ground_distance(const glm::vec3& a, const glm::vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace vessarine
