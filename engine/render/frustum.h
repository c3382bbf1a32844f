// zorl::frustum: the six planes seen through a projection * view matrix, for
// culling spheres (the renderer's visibility test, point-light and fog-bank choice).
#pragma once

#include <glm/glm.hpp>

#include <array>

namespace zorl {

class frustum {
public:
    enum plane_index { left, right, bottom, top, near, far };

    // All planes zero: every sphere counts as inside.
    frustum() = default;
    // From a combined projection * view matrix; planes with a non-zero normal are
    // normalised.
    explicit frustum(const glm::mat4& m);

    // False once the sphere lies wholly outside one plane; a sphere crossing a
    // plane counts as inside.
    bool contains_sphere(const glm::vec3& centre, float radius) const;

    // xyz the inward normal, w the offset: p is inside when dot(xyz, p) + w >= 0.
    const std::array<glm::vec4, 6>& planes() const { return planes_; }

private:
    std::array<glm::vec4, 6> planes_{};
};

} // namespace zorl
