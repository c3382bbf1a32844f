// A C++ copy of the fog-bank march that the sky and the lit shaders run, to compare
// read-back pixels with. Noise comes from a caller's function of the noise-picture
// coordinate (p / 256), so a test can sample the same small texture it bound.
#pragma once

#include "engine/scene/fog.h"

#include <glm/glm.hpp>

#include <functional>

namespace zorl::test {

// The red channel (0 .. 1) at a texture coordinate.
using noise_sampler = std::function<float(glm::vec2 uv)>;

// The bank's colour (rgb) and how much it hides (a) along eye .. eye + ray, for a
// bank already converted as sent (fog_bank_as_sent). time is "u_time" in seconds.
glm::vec4 fog_bank_cover(const fog_bank_data& bank, const glm::vec3& eye, const glm::vec3& ray, float time,
                         const noise_sampler& noise);

// The sky's look along direction d: reach is twice the radius plus the eye's
// horizontal distance from the centre.
glm::vec3 sky_ray(const fog_bank_data& bank, const glm::vec3& eye, const glm::vec3& d);

} // namespace zorl::test
