#include "engine/mesh_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/texture.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/paths.h"

#include <stb_image_write.h>
#include <gtest/gtest.h>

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

// A triangle painted with one image, which lies in the buffer as the last view.
// `overrun` bytes are added to that view's length, past the buffer's end.
zorl::test::gltf_writer painted_triangle(std::size_t overrun)
{
    zorl::test::gltf_writer w;
    const int p = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    w.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", p}}}, {"material", 0}}}}}};
    w.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    const std::string picture = png_4x4();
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

} // namespace
