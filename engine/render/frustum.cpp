/*
 * Derives six inward-facing planes by adding and subtracting matrix rows, then tests spheres
 * against them by signed distance.
 */
#include "engine/render/frustum.h"

namespace zorl {

frustum::frustum(const glm::mat4& m)
{
    auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    planes_ = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // Unit normals turn the dot product into a distance that can be compared with a radius.
    for (glm::vec4& plane : planes_) {
        const float length = glm::length(glm::vec3(plane));
        if (length > 0.0f)
            plane /= length;
    }
}

bool frustum::contains_sphere(const glm::vec3& centre, float radius) const
{
    for (const glm::vec4& plane : planes_) {
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius)
            return false;
    }
    return true;
}

} // namespace zorl
