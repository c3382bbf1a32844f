// The fog-noise picture that the sky's fog and the fog banks sample: smooth value
// noise, one lattice cell per 8 by 8 pixels, repeating every 256 cells so that it
// tiles seamlessly. The 3D renderer makes it once into a texture.
#pragma once

#include <cstdint>
#include <vector>

namespace zorl {

inline constexpr int fog_noise_size = 2048; // pixels a side

// fog_noise_size squared bytes, row 0 first; identical on every run.
std::vector<std::uint8_t> fog_noise_image();

// Uploads fog_noise_image as a repeating, mipmapped, linearly filtered one-channel
// texture and leaves it bound on the active unit. Needs a current GL context; the
// caller owns the returned texture id.
std::uint32_t make_fog_noise_texture();

} // namespace zorl
