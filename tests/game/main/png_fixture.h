// Small PNG files made in memory for the interface tests (pictures, cursors, icons).
#pragma once

#include <stb_image_write.h>

#include <string>
#include <vector>

namespace kit_test {

// A PNG of width × height pixels, every one the given RGBA.
inline std::string png_bytes(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                             unsigned char a = 255)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

} // namespace kit_test
