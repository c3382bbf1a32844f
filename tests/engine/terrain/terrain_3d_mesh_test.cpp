// The terrain's mesh forms, colours, paint layers and brush, splat pictures,
// uniforms, region refresh and map picture.
#include "engine/terrain/terrain_3d.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/texture.h"
#include "engine/gpu/vertex.h"
#include "tests/support/draw_list_text.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using strings = std::vector<std::string>;

// Fixture for tests that build meshes, upload textures and read buffers back, which all need a
// live GL context.
class gl_terrain_mesh : public zorl::test::gl_test {};

// Tile colours by the parity of row plus column: the first on even sums, the second on odd ones.
const glm::vec3 first_checker(0.42f, 0.44f, 0.38f), second_checker(0.33f, 0.35f, 0.30f);

// Compares channel by channel within a tolerance, because blended colours carry rounding that an
// exact comparison would reject.
void expect_near(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Makes layers that differ in name, red and tiling, so a mix-up between two of them shows. No
// texture is set: tests that need textured layers add them with set_paint_texture, and layers
// without one produce no splat picture.
std::vector<zorl::terrain_paint_layer> layers(int count)
{
    std::vector<zorl::terrain_paint_layer> out(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        out[static_cast<std::size_t>(k)].name = "layer " + std::to_string(k);
        out[static_cast<std::size_t>(k)].colour = glm::vec3(0.1f * static_cast<float>(k + 1), 0.0f, 1.0f);
        out[static_cast<std::size_t>(k)].tiling = 4.0f + static_cast<float>(k);
    }
    return out;
}

// Returns a copy, so a test can keep the vertices from before a rebuild and compare them with
// those from after it.
std::vector<zorl::vertex> vertices_of(const zorl::terrain_3d& t) { return t.mesh()->vertices(); }

TEST_F(gl_terrain_mesh, a_new_terrain_is_a_flat_checkerboard_of_tiles)
{
    // Three tiles over 6 units give a step of 2, with corners at -3, -1, 1 and 3. Tiles share no
    // vertices, hence four each: 36 vertices and 54 indices.
    auto t = std::make_shared<zorl::terrain_3d>(3, 6.0f);
    const auto v = vertices_of(*t);
    ASSERT_EQ(v.size(), 3u * 3u * 4u);
    ASSERT_EQ(t->mesh()->indices().size(), 3u * 3u * 6u);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Row i runs along z and column j along x. Tile (1, 2) is number 5, so its corners are
            // vertices 20 to 23.
            const std::size_t k = static_cast<std::size_t>(i * 3 + j) * 4;
            for (std::size_t c = 0; c < 4; ++c) {
                EXPECT_EQ(v[k + c].colour, (i + j) % 2 ? second_checker : first_checker);
                EXPECT_EQ(v[k + c].position.y, 0.0f);
                EXPECT_EQ(v[k + c].normal, glm::vec3(0, 1, 0));
            }
            // Corners (j, i+1), (j+1, i+1), (j+1, i), (j, i), with uvs in sample units.
            EXPECT_EQ(v[k].position, glm::vec3(j * 2.0f - 3.0f, 0.0f, (i + 1) * 2.0f - 3.0f));
            EXPECT_EQ(v[k + 2].uv, glm::vec2(j + 1, i));
            EXPECT_EQ(v[k + 3].position, glm::vec3(j * 2.0f - 3.0f, 0.0f, i * 2.0f - 3.0f));
        }
    }
    const auto& idx = t->mesh()->indices();
    // The second tile's six indices start at position 6 and must refer to its own vertices, 4 to
    // 7, not to the first tile's.
    EXPECT_EQ(strings({std::to_string(idx[6]), std::to_string(idx[8]), std::to_string(idx[11])}),
              strings({"4", "6", "7"}));
    const auto surface = t->mesh()->material();
    EXPECT_EQ(surface->ambient(), glm::vec3(0.3f));
    EXPECT_EQ(surface->diffuse(), glm::vec3(0.85f));
    EXPECT_EQ(surface->specular(), glm::vec3(0.04f));
    EXPECT_EQ(surface->shininess(), 8.0f);
}

// There are two mesh forms: separate tiles with four vertices each, here 64, and a shared grid
// with one vertex per sample, here 5 by 5. A height function alone leaves the tiles; height
// colours or stored samples switch to the grid.
TEST_F(gl_terrain_mesh, the_form_follows_the_colour_and_height_sources)
{
    auto t = std::make_shared<zorl::terrain_3d>(4, 8.0f);
    t->set_noise(zorl::terrain_noise{});
    EXPECT_EQ(vertices_of(*t).size(), 4u * 4u * 4u) << "a function alone keeps the tiles";
    // Tiles keep one checker colour across their corners even on uneven ground.
    const auto tiles = vertices_of(*t);
    // Vertices 4 and 7 are the first and last corners of tile (0, 1), whose odd sum picks the
    // second colour.
    EXPECT_EQ(tiles[4].colour, second_checker);
    EXPECT_EQ(tiles[7].colour, second_checker);

    // A single band is enough to switch the form, even though it gives every height the same
    // colour.
    t->set_height_colours({{0.0f, glm::vec3(1, 0, 0)}});
    const auto grid = vertices_of(*t);
    ASSERT_EQ(grid.size(), 25u);
    EXPECT_EQ(t->mesh()->indices().size(), 4u * 4u * 6u);
    // Row by row along z; the first tile's indices p2, p3, p1, p2, p1, p0.
    EXPECT_EQ(grid[7].position.x, 2.0f * 2.0f - 4.0f);
    // Vertex 7 in rows of five is row 1, column 2. With a step of 2 from -4 that is x = 0 and z =
    // -2, the point whose height is checked next.
    EXPECT_EQ(grid[7].position.z, 1.0f * 2.0f - 4.0f);
    EXPECT_FLOAT_EQ(grid[7].position.y, t->local_height(0.0f, -2.0f));
    EXPECT_EQ(grid[7].uv, glm::vec2(2.0f, 1.0f));
    const auto& idx = t->mesh()->indices();
    EXPECT_EQ(std::vector<std::uint32_t>(idx.begin(), idx.begin() + 6), (std::vector<std::uint32_t>{5, 6, 1, 5, 1, 0}));

    // Removing the bands brings the tiles back, since the noise is still only a function. The 25
    // samples set afterwards keep the grid without any colours.
    t->set_height_colours({});
    EXPECT_EQ(vertices_of(*t).size(), 64u);
    EXPECT_TRUE(t->set_heights(std::vector<float>(25, 1.0f)));
    EXPECT_EQ(vertices_of(*t).size(), 25u) << "samples always give the grid";
}

TEST_F(gl_terrain_mesh, a_large_generated_mesh_holds_the_ground_at_every_corner)
{
    // Big enough that the noise is evaluated on several threads.
    auto t = std::make_shared<zorl::terrain_3d>(96, 96.0f);
    zorl::terrain_noise noise;
    noise.amplitude = 9.0f;
    t->set_noise(noise);
    // The first pass checks the tile form and the second the grid, on the same noise.
    for (int pass = 0; pass < 2; ++pass) {
        const auto v = vertices_of(*t);
        const std::size_t per_row = pass == 0 ? 96 * 4 : 97;
        for (int i = 0; i < 96; i += 7) {
            for (int j = 0; j < 96; j += 5) {
                // A tile's fourth corner sits at (j, i), hence the + 3. For i = 7 and j = 5 the
                // tile form reads vertex (7 * 96 + 5) * 4 + 3 = 2711 and the grid reads 7 * 97 + 5
                // = 684; both are the same ground point.
                const zorl::vertex& corner = v[pass == 0 ? (static_cast<std::size_t>(i) * 96 + j) * 4 + 3
                                                         : static_cast<std::size_t>(i) * per_row + j];
                const float x = j - 48.0f, z = i - 48.0f;
                // Exact equality is intended: the mesh must hold the very values that local_height
                // and local_normal return, or objects placed by those calls would not meet the
                // drawn ground.
                ASSERT_EQ(corner.position, glm::vec3(x, t->local_height(x, z), z)) << pass << " " << j << "," << i;
                ASSERT_EQ(corner.normal, t->local_normal(x, z)) << pass << " " << j << "," << i;
            }
        }
        t->set_height_colours({{0.0f, glm::vec3(1.0f)}}); // the grid form next
    }
}

TEST_F(gl_terrain_mesh, height_bands_and_cliffs)
{
    auto t = std::make_shared<zorl::terrain_3d>(2, 4.0f);
    const glm::vec3 low(0.2f, 0.4f, 0.0f), high(0.6f, 0.0f, 1.0f), top(1, 1, 1);
    // The bands are given out of order on purpose. Blending looks between neighbouring heights, so
    // the list has to be sorted first.
    t->set_height_colours({{10.0f, high}, {0.0f, low}, {20.0f, top}});
    ASSERT_EQ(t->height_colours().front().height, 0.0f) << "kept sorted";
    const glm::vec3 up(0, 1, 0);
    struct {
        float height;
        glm::vec3 colour;
    } const cases[] = {
        {-3.0f, low},
        {0.0f, low},
        {5.0f, (low + high) * 0.5f},
        {10.0f, high},
        {2.5f, low + (high - low) * 0.15625f}, // smoothstep(0.25)
        {15.0f, (high + top) * 0.5f},
        {25.0f, top},
        {NAN, low},
    };
    // Between two bands the fraction is eased: height 2.5 is a quarter of the way from 0 to 10,
    // and 0.25 * 0.25 * (3 - 0.5) = 0.15625. Below the first band and above the last the end
    // colour holds, and NaN takes the lowest band.
    for (const auto& c : cases)
        expect_near(t->height_colour(0, 0, up, c.height), c.colour);

    const glm::vec3 cliff(0.40f, 0.38f, 0.35f);
    t->set_cliff(cliff, 38.0f, 12.0f);
    // Tilts the normal by the given angle from vertical. The height stays at -3, below every band,
    // so the ground colour is fixed at low and only the slope can change the result.
    auto at_angle = [&](float degrees) {
        const float r = degrees * 0.017453292f;
        return t->height_colour(0, 0, {std::sin(r), std::cos(r), 0.0f}, -3.0f);
    };
    expect_near(at_angle(20.0f), low);
    // The cliff angle is the middle of the blend, not its start, so exactly half of each colour is
    // expected. Rounding in the angle shows here, hence the looser tolerance, while 20 and 60
    // degrees lie outside the blend.
    expect_near(at_angle(38.0f), (low + cliff) * 0.5f, 1e-4f);
    expect_near(at_angle(60.0f), cliff);
    t->clear_cliff();
    expect_near(at_angle(60.0f), low);
}

TEST_F(gl_terrain_mesh, paint_layers_weights_and_their_relaying)
{
    auto t = std::make_shared<zorl::terrain_3d>(1, 2.0f); // 4 samples
    EXPECT_FALSE(t->set_paint_weights(std::vector<std::uint8_t>(4, 9))) << "no layers yet";
    t->set_paint_layers(layers(3));
    // Four samples times three layers need exactly 12 weights. Any other length is refused.
    EXPECT_FALSE(t->set_paint_weights(std::vector<std::uint8_t>(11, 9)));
    ASSERT_TRUE(t->set_paint_weights({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(t->painted());
    // Weights are grouped by sample, then by layer: sample (1, 1) is number 3 in rows of two, and
    // 3 * 3 layers = 9.
    EXPECT_EQ(t->weight_index(1, 1), 9u);

    // Changing the layer count moves the weights to the new stride. Dropping to two layers removes
    // every third value, and growing to four fills the new slots with 0; the dropped values do not
    // come back.
    t->set_paint_layers(layers(2));
    EXPECT_EQ(t->paint_weights(), (std::vector<std::uint8_t>{1, 2, 4, 5, 7, 8, 10, 11}));
    t->set_paint_layers(layers(4));
    EXPECT_EQ(t->paint_weights(), (std::vector<std::uint8_t>{1, 2, 0, 0, 4, 5, 0, 0, 7, 8, 0, 0, 10, 11, 0, 0}));
    t->set_paint_layers(layers(4));
    EXPECT_EQ(t->paint_weights().size(), 16u) << "an unchanged count keeps the weights";

    // The dominant layer at the nearest sample; the earliest wins a tie; -1 when bare.
    ASSERT_TRUE(t->set_paint_weights({0, 0, 0, 0, 9, 200, 200, 1, 0, 0, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t->paint_layer_at(-1.0f, -1.0f), -1);
    EXPECT_EQ(t->paint_layer_at(0.9f, -0.9f), 1);
    // x = 0 lies half way between the two columns and rounds up to column 1, while z = -5 is
    // clamped to row 0. That is the sample holding 9, 200, 200, 1.
    EXPECT_EQ(t->paint_layer_at(0.0f, -5.0f), 1) << "halves round away from zero, clamped";
    EXPECT_EQ(t->paint_layer_at(-1.0f, 1.0f), 2);
    EXPECT_EQ(t->paint_layer_at(NAN, 0.0f), -1);
}

TEST_F(gl_terrain_mesh, paint_colours_vertices_and_the_map)
{
    auto t = std::make_shared<zorl::terrain_3d>(1, 2.0f);
    auto painted = layers(2);
    painted[0].colour = {1, 0, 0};
    painted[1].colour = {0, 0, 1};
    t->set_paint_layers(painted);
    // Sample 0: layer 0 full; sample 1: layer 1 at 51 (0.2); sample 2: both, the later over the earlier.
    ASSERT_TRUE(t->set_paint_weights({255, 0, 0, 51, 255, 255, 0, 0}));
    expect_near(t->apply_paint(0, 0, glm::vec3(0.5f), false), {1, 0, 0});
    // A weight of 51 is 51 / 255 = 0.2, so the grey keeps 0.5 * 0.8 = 0.4 and blue becomes 0.4 +
    // 0.2 = 0.6.
    expect_near(t->apply_paint(1, 0, glm::vec3(0.5f), false), {0.4f, 0.4f, 0.6f});
    expect_near(t->apply_paint(0, 1, glm::vec3(0.5f), false), {0, 0, 1});
    expect_near(t->apply_paint(5, 0, glm::vec3(0.5f), false), glm::vec3(0.5f)); // outside the samples

    // A textured layer leaves the vertices to the shader but still colours the map.
    t->set_paint_texture(0, zorl::test::stand_in<zorl::texture>());
    t->rebuild();
    expect_near(vertices_of(*t)[0].colour, first_checker);
    const auto map = t->map_image(16);
    EXPECT_EQ(map.size(), 16u * 16u * 4u);
    EXPECT_EQ(map[0], 255); // layer 0's red, shade 1 on flat ground
    EXPECT_EQ(map[1], 0);
    EXPECT_EQ(map[3], 255);

    // A base texture starts the vertex colour from white.
    t->set_base_texture(zorl::test::stand_in<zorl::texture>(), 0.0f);
    // Sample 0 is fully covered by layer 0, yet the vertex is white and not red: that layer has a
    // texture, so it stays out of the vertex colour.
    expect_near(vertices_of(*t)[0].colour, glm::vec3(1.0f));
    // Layer 1 has no texture and is still blended here: white at 0.8 plus blue at 0.2.
    expect_near(t->vertex_colour(1, 0, {0, 1, 0}, 0.0f), {0.8f, 0.8f, 1.0f});
    t->set_paint_texture(0, nullptr);
    t->set_base_texture(nullptr, 1.0f);

    // Set beyond the eighth layer: ignored.
    t->set_paint_texture(8, zorl::test::stand_in<zorl::texture>());
    t->set_paint_texture(-1, zorl::test::stand_in<zorl::texture>());
    EXPECT_EQ(t->splat_texture(0), nullptr);
    EXPECT_EQ(t->splat_texture(1), nullptr);
}

TEST_F(gl_terrain_mesh, paint_brush)
{
    // Nine samples a side put sample (4, 4) at the origin, right under the brush, with its
    // neighbours 2 units apart.
    auto t = std::make_shared<zorl::terrain_3d>(8, 16.0f); // step 2
    EXPECT_FALSE(t->paint({0, 0, 0}, 0, false, 4.0f, 1.0f, 1.0f)) << "no layers";
    t->set_paint_layers(layers(2));
    EXPECT_FALSE(t->paint({0, 0, 0}, 2, false, 4.0f, 1.0f, 1.0f)) << "no such layer";
    EXPECT_FALSE(t->paint({0, 0, 0}, -1, false, 4.0f, 1.0f, 1.0f));
    EXPECT_FALSE(t->paint({0, 0, 0}, 0, false, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(t->paint({0, 0, 0}, 0, false, 4.0f, 1.0f, 0.0f));
    // The result tells whether anything changed, so erasing where the weight is already 0 returns
    // false.
    EXPECT_FALSE(t->paint({0, 0, 0}, 1, true, 4.0f, 1.0f, 1.0f)) << "erasing nothing";
    // The weights exist at full size, 81 samples by two layers, although no stroke has succeeded
    // yet.
    ASSERT_EQ(t->paint_weights().size(), 81u * 2u);

    ASSERT_TRUE(t->paint({0, 0, 0}, 1, false, 4.0f, 0.5f, 1.0f));
    // This is a reference, so the checks after each later stroke read the current weights.
    const auto& w = t->paint_weights();
    EXPECT_EQ(w[t->weight_index(4, 4) + 1], 127) << "127.5 truncated";
    // Sample (5, 4) is 2 units out of a radius of 4, so its falloff is 0.5 and 0.5 * 0.5 * 255 =
    // 63.75 is cut to 63. At the full radius the falloff is 0.
    EXPECT_EQ(w[t->weight_index(5, 4) + 1], 63) << "half way out: smoothstep 0.5";
    EXPECT_EQ(w[t->weight_index(6, 4) + 1], 0);
    EXPECT_EQ(w[t->weight_index(4, 4)], 0) << "other layers untouched";
    ASSERT_TRUE(t->paint({0, 0, 0}, 1, false, 4.0f, 5.0f, 1.0f));
    EXPECT_EQ(w[t->weight_index(4, 4) + 1], 255) << "clamped";
    ASSERT_TRUE(t->paint({0, 0, 0}, 1, true, 4.0f, 0.25f, 1.0f));
    // Erasing takes away 0.25 * 255 = 63.75, and 191.25 is cut to 191.
    EXPECT_EQ(w[t->weight_index(4, 4) + 1], 191);
    // The grid mesh now carries the paint, patched in place.
    EXPECT_EQ(vertices_of(*t).size(), 81u);
}

TEST_F(gl_terrain_mesh, region_refresh_matches_a_full_rebuild)
{
    // Sculpt and paint strokes patch rows of the grid in place; the result must be
    // what rebuilding the whole mesh from the same state gives.
    auto t = std::make_shared<zorl::terrain_3d>(16, 32.0f);
    // Height colours put the terrain in its grid form, the one that can be patched in place.
    t->set_height_colours({{-1.0f, {0, 0, 1}}, {2.0f, {1, 1, 0}}});
    t->set_paint_layers(layers(1));
    const auto mesh_before = t->mesh();
    ASSERT_TRUE(t->sculpt({3, 0, -2}, zorl::terrain_3d::sculpt_raise, 5.0f, 3.0f, 1.0f, 0.0f));
    ASSERT_TRUE(t->paint({-6, 0, 5}, 0, false, 4.0f, 1.0f, 1.0f));
    // This stroke reaches to 18 while the ground ends at 16, so the refreshed rows and columns
    // must be clamped at the border.
    ASSERT_TRUE(t->sculpt({15, 0, 15}, zorl::terrain_3d::sculpt_lower, 3.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(t->mesh(), mesh_before) << "patched, not rebuilt";

    // The copy has to be taken before rebuild, or the comparison would be of the rebuilt mesh with
    // itself.
    const auto patched = vertices_of(*t);
    t->rebuild();
    const auto rebuilt = vertices_of(*t);
    ASSERT_EQ(patched.size(), rebuilt.size());
    for (std::size_t k = 0; k < patched.size(); ++k) {
        EXPECT_EQ(patched[k].position, rebuilt[k].position) << k;
        // A normal depends on the heights around it, so this check fails if the patch covers only
        // the samples that moved and leaves their neighbours stale.
        EXPECT_EQ(patched[k].normal, rebuilt[k].normal) << k;
        EXPECT_EQ(patched[k].colour, rebuilt[k].colour) << k;
    }
    // The GPU copy was updated too.
    std::vector<zorl::vertex> gpu(patched.size());
    // Reads the buffer of the mesh that the strokes patched, not of whatever mesh the terrain
    // holds after the rebuild, so the result can only come from the partial uploads.
    glBindBuffer(GL_ARRAY_BUFFER, mesh_before->vertex_buffer());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(gpu.size() * sizeof(zorl::vertex)), gpu.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Row 7, column 11 in rows of 17 is x = 11 * 2 - 16 = 6 and z = -2, which is 3 units from the
    // first stroke's centre and inside its radius of 5.
    const std::size_t centre = 7 * 17 + 11; // under the first stroke
    EXPECT_EQ(gpu[centre].position, patched[centre].position);
    EXPECT_GT(gpu[centre].position.y, 0.5f);

    // On the tile form a refresh rebuilds instead.
    auto tiles = std::make_shared<zorl::terrain_3d>(4, 8.0f);
    const auto tile_mesh = tiles->mesh();
    tiles->refresh_region(0, 1, 0, 1);
    EXPECT_NE(tiles->mesh(), tile_mesh);
}

TEST_F(gl_terrain_mesh, splat_pictures_carry_the_weights)
{
    auto t = std::make_shared<zorl::terrain_3d>(1, 2.0f);
    // Each splat picture holds four layers, one per colour channel. A fifth layer therefore falls
    // into the first channel of group 1.
    t->set_paint_layers(layers(5));
    std::vector<std::uint8_t> w(4 * 5);
    for (std::size_t k = 0; k < w.size(); ++k)
        w[k] = static_cast<std::uint8_t>(10 * k + 1);
    ASSERT_TRUE(t->set_paint_weights(w));
    EXPECT_EQ(t->splat_texture(0), nullptr) << "weights without textures make no picture";

    // The pixel vector is a temporary that dies at the end of this statement, so the texture has
    // to take its pixels while it is being constructed.
    auto texel = std::make_shared<zorl::texture>(std::vector<unsigned char>{9, 9, 9, 255}.data(), 1, 1, 4, false, 0);
    t->set_paint_texture(4, texel);
    EXPECT_EQ(t->splat_texture(0), nullptr) << "group 0 has no texture";
    const auto group1 = t->splat_texture(1);
    ASSERT_NE(group1, nullptr);
    EXPECT_EQ(group1->width(), 2);
    EXPECT_EQ(t->splat_texture(2), nullptr);
    EXPECT_EQ(t->splat_texture(1), group1) << "not remade while fresh";

    // Two texels of four bytes make rows of 8 bytes, a multiple of GL's default pack alignment of
    // 4, so the rows arrive without padding.
    std::vector<std::uint8_t> pixels(2 * 2 * 4);
    glBindTexture(GL_TEXTURE_2D, group1->id());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Channel 0 is layer 4 of each sample; the rest are layers that do not exist.
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{41, 0, 0, 0, 91, 0, 0, 0, 141, 0, 0, 0, 191, 0, 0, 0}));
}

TEST_F(gl_terrain_mesh, uniforms_of_a_terrain_draw)
{
    auto t = std::make_shared<zorl::terrain_3d>(8, 16.0f);
    zorl::draw_list bare;
    t->push_uniforms(bare, {});
    // The extent is the number of tiles, 8, and not the width of 16. Layers without a texture
    // report a tiling of 24.
    EXPECT_EQ(zorl::test::describe(bare),
              (strings{
                  "set_float u_terrain_extent 8",
                  "set_int u_terrain_base_enabled 0",
                  "set_int u_terrain_layers_enabled 0",
                  "set_vec4 u_terrain_layer_tiling 24 24 24 24",
                  "set_vec4 u_terrain_layer_tiling_b 24 24 24 24",
                  "set_int u_terrain_splat_enabled 0",
                  "set_int u_terrain_splat_b_enabled 0",
              }));

    auto painted = layers(2);
    // A tiling of 0 is raised to 0.01 before it is sent, as the expected list below shows.
    painted[1].tiling = 0.0f;
    t->set_paint_layers(painted);
    t->paint({0, 0, 0}, 1, false, 4.0f, 1.0f, 1.0f);
    auto texel = std::make_shared<zorl::texture>(std::vector<unsigned char>{9, 9, 9, 255}.data(), 1, 1, 4, false, 0);
    t->set_base_texture(texel, 6.0f);
    t->set_paint_texture(1, texel);
    t->set_paint_texture(5, texel); // beyond the layers: default tiling

    zorl::draw_list list;
    t->draw(list, {});
    const strings lines = zorl::test::describe(list);
    const auto first = std::find(lines.begin(), lines.end(), "set_float u_terrain_extent 8");
    ASSERT_NE(first, lines.end());
    // The 18 lines are compared in order. Layer k binds to unit 4 + k, after the base on 1 and the
    // splat pictures on 2 and 3. The enabled value is a bit mask: layers 1 and 5 give 2 + 32 = 34.
    // Layer 0 sends 24 although its own tiling is 4, because it has no texture.
    EXPECT_EQ(strings(first, first + 18),
              (strings{
                  "set_float u_terrain_extent 8",
                  "bind_texture texture 1",
                  "set_int u_terrain_base 1",
                  "set_int u_terrain_base_enabled 1",
                  "set_float u_terrain_base_tiling 6",
                  "bind_texture texture 5",
                  "set_int u_terrain_layer_1 5",
                  "bind_texture texture 9",
                  "set_int u_terrain_layer_5 9",
                  "set_int u_terrain_layers_enabled 34",
                  "set_vec4 u_terrain_layer_tiling 24 0.01 24 24",
                  "set_vec4 u_terrain_layer_tiling_b 24 24 24 24",
                  "bind_texture texture 2",
                  "set_int u_terrain_splat 2",
                  "set_int u_terrain_splat_enabled 1",
                  "bind_texture texture 3",
                  "set_int u_terrain_splat_b 3",
                  "set_int u_terrain_splat_b_enabled 1",
              }));
    EXPECT_NE(t->splat_texture(0), nullptr) << "the draw remade the stale pictures";
    // The general surface block sent its 0 first; the terrain's value follows it.
    EXPECT_NE(std::find(lines.begin(), first, "set_float u_terrain_extent 0"), first);
}

// A terrain with every colour source: a ridge and a cliff, two height bands and
// two painted layers.
std::shared_ptr<zorl::terrain_3d> coloured_terrain()
{
    auto t = std::make_shared<zorl::terrain_3d>(32, 64.0f);
    t->set_height_function([](float x, float z) {
        // The slope of 1.6 is about 58 degrees, well past the 38 degree cliff, and reaches its cap
        // of 12 at x = 15.5. Beyond that the top is nearly level and high enough for the last
        // band.
        const float ridge = x > 8.0f ? std::min((x - 8.0f) * 1.6f, 12.0f) : 0.0f;
        return ridge + std::sin(z * 0.2f) * 1.5f + std::cos(x * 0.15f) * 1.0f;
    });
    t->bake_heights();
    t->set_height_colours(
        {{-2.0f, {0.20f, 0.45f, 0.15f}}, {3.0f, {0.55f, 0.50f, 0.30f}}, {11.0f, {0.95f, 0.95f, 0.95f}}});
    t->set_cliff({0.40f, 0.38f, 0.35f}, 38.0f, 12.0f);
    std::vector<zorl::terrain_paint_layer> painted(2);
    painted[0].name = "path";
    painted[0].colour = {0.50f, 0.40f, 0.25f};
    painted[0].texture = "textures/path.png";
    painted[1].name = "flowers";
    painted[1].colour = {0.70f, 0.20f, 0.60f};
    t->set_paint_layers(painted);
    // Stamps 2 units apart with a radius of 3 overlap, so they join into one winding path instead
    // of separate dots.
    for (float z = -28.0f; z <= 28.0f; z += 2.0f)
        t->paint({-12.0f + std::sin(z * 0.1f) * 4.0f, 0.0f, z}, 0, false, 3.0f, 1.0f, 1.0f);
    t->paint({-22.0f, 0.0f, -18.0f}, 1, false, 7.0f, 1.0f, 1.0f);
    return t;
}

TEST_F(gl_terrain_mesh, map_image_matches_its_golden_picture)
{
    auto t = coloured_terrain();
    // The requested size is held between 16 and 1024 pixels a side.
    EXPECT_EQ(t->map_image(8).size(), 16u * 16u * 4u);
    EXPECT_EQ(t->map_image(4096).size(), 1024u * 1024u * 4u);

    const int size = 128;
    const auto map = t->map_image(size);
    std::vector<zorl::test::rgba8> pixels(static_cast<std::size_t>(size) * size);
    std::memcpy(pixels.data(), map.data(), map.size());
    // Saved before any comparison, so the picture is there to look at when a later check fails.
    zorl::test::save_png("terrain_map_image", size, size, pixels);

    const auto golden = zorl::test::source_dir() / "tests/engine/terrain/golden/map_image.png";
    // Only the presence of the variable counts, not its value. Such a run rewrites the golden
    // picture and skips the comparison, so it proves nothing about the map.
    if (std::getenv("ZORL_UPDATE_GOLDEN")) {
        stbi_write_png(golden.string().c_str(), size, size, 4, map.data(), size * 4);
        GTEST_SKIP() << "wrote " << golden;
    }
    int w = 0, h = 0, channels = 0;
    // Asking for four channels makes the decoded picture match the map's layout whatever the file
    // stores.
    unsigned char* expected = stbi_load(golden.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(expected, nullptr) << golden;
    // The size checks must stop the test before the loop, which reads as many bytes from the
    // golden picture as the map holds.
    ASSERT_EQ(w, size);
    ASSERT_EQ(h, size);
    int off = 0;
    // A difference of 1 is allowed for rounding. Counting the rest gives one failure with a total
    // instead of one per channel.
    for (std::size_t k = 0; k < map.size(); ++k)
        off += std::abs(static_cast<int>(map[k]) - static_cast<int>(expected[k])) > 1;
    stbi_image_free(expected);
    EXPECT_EQ(off, 0) << "channels differing by more than 1 from the golden picture";

    // Spot checks that say what the picture shows: path paint on the left, the
    // snowy ridge top on the right, shaded darker on the cliff face.
    auto pixel = [&](int px, int py) {
        const std::uint8_t* p = map.data() + (static_cast<std::size_t>(py) * size + px) * 4;
        return glm::ivec3(p[0], p[1], p[2]);
    };
    // At half a unit per pixel, (40, 64) is x = -12, z = 0, the middle of the path there. (120,
    // 64) is x = 28, where the height is about 12 - 0.5 = 11.5, above the last band at 11.
    const glm::ivec3 path = pixel(40, 64), snow = pixel(120, 64);
    EXPECT_GT(path.r, path.b + 40);
    EXPECT_GT(snow.b, 200);
}

} // namespace
