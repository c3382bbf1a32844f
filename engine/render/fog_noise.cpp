/*
 * Builds a tiling greyscale noise image on the CPU and uploads it to GL. A hash gives each lattice
 * corner a value, the image loop blends the four corners around each pixel with smoothed weights
 * and rounds to a byte, and the texture function hands those bytes over and derives the mipmaps.
 */
#include "engine/render/fog_noise.h"

#include <GL/glew.h>

#include <cmath>

namespace zorl {

namespace {

constexpr int cell_pixels = 8;
// Times cell_pixels this must equal fog_noise_size (256 * 8 = 2048): a larger image would index
// past the lattice, a smaller one would not tile.
constexpr int cells = 256; // the lattice repeats after this many cells

float fract(float x) { return x - std::floor(x); }

// A small float hash of a lattice point; every step in 32-bit floats.
float hash(int cx, int cy)
{
    float px = fract(float(cx) * 0.1031f);
    float py = fract(float(cy) * 0.1031f);
    float pz = fract(float(cx) * 0.1031f);
    const float s = px * (py + 33.33f) + py * (pz + 33.33f) + pz * (px + 33.33f);
    px += s;
    py += s;
    pz += s;
    return fract((px + py) * pz);
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float mix(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

std::vector<std::uint8_t> fog_noise_image()
{
    std::vector<std::uint8_t> pixels(std::size_t(fog_noise_size) * fog_noise_size);
    // Both smoothed offsets repeat every cell: computed once.
    float offsets[cell_pixels];
    // Sampled at pixel centres, so the weights are symmetric: i = 0 gives t = 0.0625 and about
    // 0.011, i = 7 gives about 0.989.
    for (int i = 0; i < cell_pixels; ++i)
        offsets[i] = smooth((float(i) + 0.5f) / float(cell_pixels));
    // The four corner hashes change only once a cell.
    std::vector<float> lattice(std::size_t(cells) * cells);
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx)
            lattice[std::size_t(cy) * cells + std::size_t(cx)] = hash(cx, cy);
    auto at = [&](int cx, int cy) { return lattice[std::size_t(cy) * cells + std::size_t(cx)]; };

    for (int y = 0; y < fog_noise_size; ++y) {
        const int cy0 = y / cell_pixels;
        // Wrapping makes the seam match: row 2047 lies in cell 255 and blends towards cell 0.
        const int cy1 = (cy0 + 1) % cells;
        const float v = offsets[y % cell_pixels];
        std::uint8_t* row = pixels.data() + std::size_t(y) * fog_noise_size;
        for (int x = 0; x < fog_noise_size; ++x) {
            const int cx0 = x / cell_pixels;
            const int cx1 = (cx0 + 1) % cells;
            const float u = offsets[x % cell_pixels];
            const float value = mix(mix(at(cx0, cy0), at(cx1, cy0), u), mix(at(cx0, cy1), at(cx1, cy1), u), v);
            // Rounds to nearest, so 0.5 becomes 128.
            row[x] = value < 0.0f ? 0 : value > 1.0f ? 255 : std::uint8_t(int(value * 255.0f + 0.5f));
        }
    }
    return pixels;
}

std::uint32_t make_fog_noise_texture()
{
    const std::vector<std::uint8_t> image = fog_noise_image();
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, fog_noise_size, fog_noise_size, 0, GL_RED, GL_UNSIGNED_BYTE, image.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Has to follow the upload of level 0, from which the smaller levels are computed; the
    // mipmapped minifying filter needs them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id;
}

} // namespace zorl
