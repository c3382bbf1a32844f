#include "engine/gpu/mesh_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/gpu/texture.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <stb_image_write.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string png_4x4()
{
    const std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
        },
        &out, 4, 4, 4, pixels.data(), 16);
    return out;
}

std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
}

// A 1 x 1 PNG of 16 bits a channel, RGBA (0x1234, 0xabcd, 0xffff, 0xffff), its pixel
// data in one stored deflate block (the decoder checks neither CRCs nor the checksum).
std::string png_16_bit()
{
    const std::string row = std::string("\0\x12\x34\xab\xcd\xff\xff\xff\xff", 9);
    const std::string zlib =
        std::string("\x78\x01\x01", 3) + char(row.size()) + '\0' + char(~row.size() & 255) + '\xff' + row + be32(0);
    const std::string header = be32(1) + be32(1) + std::string("\x10\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + header + be32(0) +
        be32(std::uint32_t(zlib.size())) + "IDAT" + zlib + be32(0) + be32(0) + "IEND" + be32(0);
}

// A triangle painted with one image, which lies in the buffer as the last view.
// `overrun` bytes are added to that view's length, past the buffer's end.
zorl::test::gltf_writer painted_triangle(std::size_t overrun, const std::string& picture = png_4x4())
{
    zorl::test::gltf_writer w;
    const int p = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    w.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", p}}}, {"material", 0}}}}}};
    w.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    const int view = w.view(picture);
    w.doc["bufferViews"][std::size_t(view)]["byteLength"] = picture.size() + overrun;
    w.doc["images"] = {{{"bufferView", view}, {"mimeType", "image/png"}}};
    w.doc["textures"] = {{{"source", 0}}};
    w.node({{"mesh", 0}});
    return w;
}

class gl_gltf_image : public zorl::test::gl_test {};

TEST_F(gl_gltf_image, an_image_view_past_its_buffer_is_refused_before_it_is_decoded)
{
    zorl::test::temp_dir dir;
    const std::string bad = dir.write("past.gltf", painted_triangle(1 << 20).gltf()).string();
    std::string error;
    zorl::test::console_capture console;
    try {
        std::make_shared<zorl::model_gltf>(bad);
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_EQ(console.text(), "\x1b[31mmodel_gltf: image,0,runs past the end of its buffer\x1b[0m\n");
    EXPECT_EQ(error, "model_gltf: failed to load '" + bad + "': image[0] runs past the end of its buffer\n");

    // The same model with its view inside the buffer loads, textured.
    const auto good = std::make_shared<zorl::model_gltf>(dir.write("good.glb", painted_triangle(0).glb()).string());
    ASSERT_EQ(good->primitives().size(), 1u);
    const auto texture = good->primitives()[0].mesh->texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 4);
}

TEST_F(gl_gltf_image, a_16_bit_image_becomes_an_8_bit_texture)
{
    // The texture takes 8 bits a channel: each channel keeps its high byte.
    zorl::test::temp_dir dir;
    const auto m =
        std::make_shared<zorl::model_gltf>(dir.write("deep.glb", painted_triangle(0, png_16_bit()).glb()).string());
    const auto texture = m->primitives().at(0).mesh->texture();
    ASSERT_TRUE(texture);
    texture->bind(0);
    unsigned char pixel[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{0x12, 0xab, 0xff, 0xff}));
}

} // namespace
