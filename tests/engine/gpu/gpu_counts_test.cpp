// The live counts of GL objects and the GL fixture's leak report built on them.
#include "engine/gpu/gpu_counts.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/shader.h"
#include "engine/gpu/texture.h"
#include "engine/render/shadow_map.h"

#include "tests/support/gl_test.h"
#include "tests/support/lit_scene.h"

#include <gtest/gtest-spi.h>

#include <memory>
#include <vector>

namespace {

class gl_gpu_counts : public zorl::test::gl_test {};

std::unique_ptr<zorl::texture> small_texture()
{
    const std::vector<unsigned char> pixels(2 * 2 * 4, 200);
    return std::make_unique<zorl::texture>(pixels.data(), 2, 2, 4, false, 0);
}

// A fixture run by hand inside a test, as GoogleTest runs one: made, set up, its
// body run, torn down and destroyed. Its body leaves a texture in *kept.
struct leaking_fixture : zorl::test::gl_test {
    explicit leaking_fixture(std::unique_ptr<zorl::texture>* kept, bool cached) : kept_(kept), cached_(cached) {}
    void SetUp() override
    {
        gl_test::SetUp();
        if (cached_)
            allow_cached_gpu_objects();
    }
    void TestBody() override { *kept_ = small_texture(); }
    void run()
    {
        SetUp();
        TestBody();
        TearDown();
    }

    std::unique_ptr<zorl::texture>* kept_;
    bool cached_;
};

TEST_F(gl_gpu_counts, each_kind_counts_what_is_made_and_deleted)
{
    const zorl::gpu_object_counts before = zorl::live_gpu_objects();
    {
        auto texture = small_texture();
        auto shader = zorl::test::lit_shader();
        auto mesh = zorl::test::box_mesh(glm::vec3(1.0f));
        zorl::render_texture target;
        ASSERT_TRUE(target.resize(8, 8));
        zorl::shadow_map shadows;
        ASSERT_TRUE(shadows.create());

        zorl::gpu_object_counts expected = before;
        expected.textures += 1;
        expected.shaders += 1;
        expected.meshes += 1;
        expected.render_targets += 2;
        EXPECT_EQ(zorl::live_gpu_objects(), expected);
        EXPECT_EQ(zorl::gpu_object_changes(before, zorl::live_gpu_objects()),
                  "left alive: 1 texture, 1 shader, 1 mesh, 2 render targets");

        // A shader compiled again and a target resized replace their objects.
        shader->compile();
        ASSERT_TRUE(target.resize(16, 16));
        EXPECT_EQ(zorl::live_gpu_objects(), expected);
    }
    EXPECT_EQ(zorl::live_gpu_objects(), before);
}

TEST(gpu_object_changes, names_what_was_left_and_what_was_deleted_beyond_the_start)
{
    zorl::gpu_object_counts before{3, 2, 5, 1};
    EXPECT_EQ(zorl::gpu_object_changes(before, before), "");
    zorl::gpu_object_counts after{5, 2, 4, 1};
    EXPECT_EQ(zorl::gpu_object_changes(before, after), "left alive: 2 textures; deleted, made earlier: 1 mesh");
}

TEST_F(gl_gpu_counts, a_texture_left_alive_fails_the_test_that_made_it)
{
    std::unique_ptr<zorl::texture> leaked;
    EXPECT_NONFATAL_FAILURE(
        {
            auto fixture = std::make_unique<leaking_fixture>(&leaked, false);
            fixture->run();
            fixture.reset();
        },
        "GPU objects at the end of the test: left alive: 1 texture");
    ASSERT_NE(leaked, nullptr);
    leaked.reset(); // so that this test, in its turn, leaves nothing behind
}

TEST_F(gl_gpu_counts, a_suite_that_caches_on_purpose_opts_out_of_the_report)
{
    std::unique_ptr<zorl::texture> cached;
    {
        auto fixture = std::make_unique<leaking_fixture>(&cached, true);
        fixture->run();
    }
    EXPECT_NE(cached, nullptr);
    cached.reset();
}

} // namespace
