// Grass cells: seeds, the blades of a cell, where grass may grow, and the cells
// that follow the player.
#include "engine/terrain/grass.h"

#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/terrain/seeded_random.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/gpu/vertex.h"
#include "tests/support/gl_test.h"

#include <cmath>
#include <cstring>

namespace {

class gl_grass : public zorl::test::gl_test {};

std::shared_ptr<zorl::terrain_3d> rolling_ground()
{
    auto t = std::make_shared<zorl::terrain_3d>(32, 128.0f);
    t->set_height_function([](float x, float z) { return std::sin(x * 0.1f) + std::cos(z * 0.13f) * 0.5f; });
    return t;
}

// A terrain whose single layer is painted with one weight everywhere.
std::shared_ptr<zorl::terrain_3d> painted_ground(const std::string& texture, std::uint8_t weight)
{
    auto t = std::make_shared<zorl::terrain_3d>(8, 64.0f);
    std::vector<zorl::terrain_paint_layer> layers(1);
    layers[0].texture = texture;
    t->set_paint_layers(layers);
    EXPECT_TRUE(t->set_paint_weights(std::vector<std::uint8_t>(81, weight)));
    return t;
}

TEST(grass, cell_seeds)
{
    EXPECT_EQ(vessarine::grass::cell_seed(0, 0), 0u);
    EXPECT_EQ(vessarine::grass::cell_seed(1, 0), 3044388955u);
    EXPECT_EQ(vessarine::grass::cell_seed(0, 1), 882533181u);
    EXPECT_EQ(vessarine::grass::cell_seed(-1, -1), 79354894u);
}

TEST(grass, nothing_grows_without_a_terrain)
{
    auto node = std::make_shared<zorl::object_3d>("world");
    vessarine::grass g(node);
    EXPECT_FALSE(g.grows_at(0.0f, 0.0f));
    g.update({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(g.cells().empty());
    EXPECT_EQ(g.grow_cell(0, 0), nullptr);
}

TEST_F(gl_grass, a_cell_is_the_same_every_time)
{
    vessarine::grass g(std::make_shared<zorl::object_3d>("world"));
    auto ground = rolling_ground();
    g.set_terrain(ground);
    const auto cell = g.grow_cell(2, -3);
    ASSERT_NE(cell, nullptr);
    const auto& v = cell->mesh()->vertices();
    ASSERT_EQ(v.size(), 7u * 9u * 3u);
    ASSERT_EQ(cell->mesh()->indices().size(), v.size());
    EXPECT_EQ(cell->mesh()->indices()[5], 5u);
    EXPECT_EQ(cell->mesh()->texture(), nullptr);
    EXPECT_EQ(cell->render_layer(), 1);
    EXPECT_EQ(cell->position(), glm::vec3(15.0f, ground->height_at(15.0f, -15.0f), -15.0f));
    ASSERT_NE(cell->material(), nullptr);
    EXPECT_EQ(cell->material()->ambient(), glm::vec3(1.0f));
    EXPECT_EQ(cell->material()->diffuse(), glm::vec3(1.0f));
    EXPECT_EQ(cell->material()->specular(), glm::vec3(0.0f));

    // The first blade, drawn as the cell's sequence gives it.
    zorl::seeded_random random(vessarine::grass::cell_seed(2, -3));
    const float tuft_x = 15.0f + (random.unit() - 0.5f) * 6.0f, tuft_z = -15.0f + (random.unit() - 0.5f) * 6.0f;
    const float t = random.unit();
    const float root_x = tuft_x + (random.unit() - 0.5f) * 0.9f, root_z = tuft_z + (random.unit() - 0.5f) * 0.9f;
    const float height = random.uniform(0.28f, 0.70f), a = random.unit() * 6.2831855f;
    const float lean = (random.unit() - 0.5f) * 0.35f, w = random.uniform(0.05f, 0.10f);
    const float dy = ground->height_at(root_x, root_z) - cell->position().y - 0.02f;
    const float dx = root_x - 15.0f, dz = root_z + 15.0f;
    EXPECT_EQ(v[0].position, glm::vec3(dx - w * std::cos(a), dy, dz - w * std::sin(a)));
    EXPECT_EQ(v[1].position, glm::vec3(dx + w * std::cos(a), dy, dz + w * std::sin(a)));
    EXPECT_EQ(v[2].position, glm::vec3(dx - lean * std::sin(a), dy + height, dz + lean * std::cos(a)));
    EXPECT_EQ(v[0].colour, glm::vec3(0.10f, 0.24f, 0.05f) * (1.0f - t) + glm::vec3(0.16f, 0.28f, 0.06f) * t);
    EXPECT_EQ(v[2].colour, glm::vec3(0.36f, 0.62f, 0.16f) * (1.0f - t) + glm::vec3(0.62f, 0.66f, 0.24f) * t);
    EXPECT_EQ(v[1].uv, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(v[2].uv, glm::vec2(0.5f, 1.0f));
    EXPECT_EQ(v[0].normal, glm::vec3(0.0f, 1.0f, 0.0f));

    // Pinned values of this cell: stable across runs and builds.
    EXPECT_EQ(vessarine::grass::cell_seed(2, -3), 1829125694u);
    EXPECT_FLOAT_EQ(tuft_x, 15.0f + (0.268352866f - 0.5f) * 6.0f);
    const auto again = g.grow_cell(2, -3);
    ASSERT_EQ(again->mesh()->vertices().size(), v.size());
    for (std::size_t k = 0; k < v.size(); ++k)
        EXPECT_EQ(again->mesh()->vertices()[k].position, v[k].position);
    EXPECT_NE(g.grow_cell(3, -3)->mesh()->vertices()[0].position, v[0].position);
}

TEST_F(gl_grass, steep_ground_grows_nothing)
{
    // A plane whose normal has y = 0.79 everywhere (about 37.8 degrees).
    auto steep = std::make_shared<zorl::terrain_3d>(8, 200.0f);
    const float rise = std::tan(std::acos(0.79f));
    steep->set_height_function([rise](float x, float) { return x * rise; });
    EXPECT_NEAR(steep->normal_at(0.0f, 0.0f).y, 0.79f, 1e-4f);
    auto node = std::make_shared<zorl::object_3d>("world");
    vessarine::grass g(node);
    g.set_terrain(steep);
    for (int k = 0; k < 8; ++k)
        g.update({0.0f, 0.0f, 0.0f});
    ASSERT_FALSE(g.cells().empty());
    for (const auto& [key, cell] : g.cells())
        EXPECT_EQ(cell, nullptr);
    EXPECT_TRUE(node->children().empty());
}

TEST_F(gl_grass, bare_paint_keeps_grass_away)
{
    struct {
        const char* texture;
        std::uint8_t weight;
        bool grows;
    } const cases[] = {
        {"ground/dirt_01.png", 255, false},
        {"ground/dirt_01.png", 89, true},  // 0.349
        {"ground/dirt_01.png", 90, false}, // 0.353
        {"textures/footpath.png", 200, false},
        {"sand", 200, false},
        {"rock", 200, false},
        {"snowfield.jpg", 200, false},
        {"ground/Rock.png", 255, true}, // case matters
        {"grass.png", 255, true},
        {"", 255, true},
    };
    for (const auto& c : cases) {
        vessarine::grass g(std::make_shared<zorl::object_3d>("world"));
        g.set_terrain(painted_ground(c.texture, c.weight));
        EXPECT_EQ(g.grows_at(3.0f, -4.0f), c.grows) << c.texture << " " << int(c.weight);
        EXPECT_EQ(g.grow_cell(0, 0) != nullptr, c.grows) << c.texture << " " << int(c.weight);
    }
}

TEST_F(gl_grass, bare_paint_is_found_where_the_terrain_stands)
{
    // Dirt painted only over the terrain's own -x half, with the terrain moved by
    // +32 on x: the bare ground is at world x 0..32, not -32..0.
    auto t = std::make_shared<zorl::terrain_3d>(8, 64.0f);
    std::vector<zorl::terrain_paint_layer> layers(1);
    layers[0].texture = "dirt.png";
    t->set_paint_layers(layers);
    std::vector<std::uint8_t> w(81, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 4; ++j)
            w[static_cast<std::size_t>(i * 9 + j)] = 255;
    ASSERT_TRUE(t->set_paint_weights(w));
    t->set_position({32.0f, 0.0f, 0.0f});
    vessarine::grass g(std::make_shared<zorl::object_3d>("world"));
    g.set_terrain(t);
    EXPECT_FALSE(g.grows_at(10.0f, 0.0f));
    EXPECT_TRUE(g.grows_at(50.0f, 0.0f));
    EXPECT_TRUE(g.grows_at(40.0f, 0.0f));
}

// A terrain placed off the origin with a bare path painted across its middle: grass
// grows beside the path and not on it. Looking the paint up at the world point
// without taking the terrain's position away would put the path's test 100 metres
// off and grow grass all over it. The picture (test-output/grass_off_origin.png) is
// the terrain's map with every blade root drawn in bright green.
TEST_F(gl_grass, grass_keeps_off_a_path_on_a_terrain_placed_off_the_origin)
{
    const glm::vec3 place{100.0f, 0.0f, 40.0f};
    constexpr int resolution = 32;
    constexpr float size = 64.0f, path_half_width = 6.0f;
    auto t = std::make_shared<zorl::terrain_3d>(resolution, size);
    t->set_height_function([](float, float) { return 0.0f; });
    std::vector<zorl::terrain_paint_layer> layers(2);
    layers[0].texture = "meadow.png";
    layers[0].colour = {0.2f, 0.45f, 0.15f};
    layers[1].texture = "dirt_path.png";
    layers[1].colour = {0.45f, 0.3f, 0.15f};
    t->set_paint_layers(layers);
    const int n = resolution + 1;
    std::vector<std::uint8_t> weights(static_cast<std::size_t>(n * n * 2), 0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float local_x = j * size / resolution - size / 2;
            const bool path = std::abs(local_x) <= path_half_width;
            weights[static_cast<std::size_t>((i * n + j) * 2 + (path ? 1 : 0))] = 255;
        }
    }
    ASSERT_TRUE(t->set_paint_weights(weights));
    t->set_position(place);

    vessarine::grass g(std::make_shared<zorl::object_3d>("world"));
    g.set_terrain(t);
    constexpr int picture = 256;
    std::vector<std::uint8_t> map = t->map_image(picture);
    int on_path = 0, beside = 0;
    // Every cell whose centre lies on the terrain, with a cell's margin kept.
    for (int z = 2; z <= 10; ++z) {
        for (int x = 12; x <= 20; ++x) {
            const auto cell = g.grow_cell(x, z);
            if (!cell)
                continue;
            for (std::size_t k = 0; k < cell->mesh()->vertices().size(); k += 3) {
                const glm::vec3 root = cell->position() + cell->mesh()->vertices()[k].position;
                (std::abs(root.x - place.x) < path_half_width ? on_path : beside) += 1;
                const int px = static_cast<int>((root.x - place.x + size / 2) / size * picture);
                const int pz = static_cast<int>((root.z - place.z + size / 2) / size * picture);
                if (px < 0 || pz < 0 || px >= picture || pz >= picture)
                    continue;
                std::uint8_t* pixel = &map[static_cast<std::size_t>((pz * picture + px) * 4)];
                pixel[0] = 120, pixel[1] = 255, pixel[2] = 60, pixel[3] = 255;
            }
        }
    }
    std::vector<zorl::test::rgba8> pixels(static_cast<std::size_t>(picture * picture));
    std::memcpy(pixels.data(), map.data(), map.size());
    zorl::test::save_png("grass_off_origin", picture, picture, pixels);
    EXPECT_EQ(on_path, 0) << "blades on the path";
    EXPECT_GT(beside, 500) << "the meadow either side is grown";
}

TEST_F(gl_grass, cells_follow_the_player)
{
    auto node = std::make_shared<zorl::object_3d>("world");
    vessarine::grass g(node);
    g.set_terrain(rolling_ground());

    // (-0.1, -0.1) lies in cell (-1, -1): it is among the first six grown.
    g.update({-0.1f, 5.0f, -0.1f});
    EXPECT_EQ(g.cells().size(), 6u);
    EXPECT_EQ(node->children().size(), 6u);
    int updates = 1;
    std::size_t last = 0;
    while (g.cells().size() != last) {
        last = g.cells().size();
        g.update({-0.1f, 5.0f, -0.1f});
        ++updates;
    }
    // Every cell whose centre is within 22 m of (-0.1, -0.1), and no other.
    std::size_t within = 0;
    for (int z = -6; z <= 6; ++z)
        for (int x = -6; x <= 6; ++x) {
            const float dx = 6.0f * (x + 0.5f) + 0.1f, dz = 6.0f * (z + 0.5f) + 0.1f;
            const bool near = dx * dx + dz * dz <= 484.0f;
            within += near;
            EXPECT_EQ(g.cells().count({x, z}), near ? 1u : 0u) << x << "," << z;
        }
    EXPECT_EQ(g.cells().size(), within);
    EXPECT_EQ(updates, static_cast<int>((within + 5) / 6) + 1);

    // 30 m away: every cell now farther than 28 m goes, those still near stay.
    const auto kept = g.cells().at({0, 0});
    g.update({30.0f, 5.0f, 0.0f});
    for (const auto& [key, cell] : g.cells()) {
        const float dx = 6.0f * (key.first + 0.5f) - 30.0f, dz = 6.0f * (key.second + 0.5f);
        EXPECT_LE(dx * dx + dz * dz, 784.0f);
    }
    EXPECT_EQ(g.cells().count({-3, 0}), 0u);
    EXPECT_EQ(g.cells().at({0, 0}), kept);

    // Coming back regrows them, six an update, the same as before.
    const auto old_first = g.grow_cell(-3, 0)->mesh()->vertices()[0].position;
    const auto before = g.cells();
    g.update({-0.1f, 5.0f, -0.1f});
    int regrown = 0;
    for (const auto& [key, cell] : g.cells())
        regrown += before.count(key) == 0;
    EXPECT_EQ(regrown, 6);
    for (int k = 0; k < 20; ++k)
        g.update({-0.1f, 5.0f, -0.1f});
    // Cells kept from the visit east that lie 22 to 28 m away stay as they are.
    for (int z = -6; z <= 6; ++z)
        for (int x = -6; x <= 6; ++x) {
            const float dx = 6.0f * (x + 0.5f) + 0.1f, dz = 6.0f * (z + 0.5f) + 0.1f;
            const float d2 = dx * dx + dz * dz;
            if (d2 <= 484.0f) {
                EXPECT_EQ(g.cells().count({x, z}), 1u) << x << "," << z;
            } else if (d2 > 784.0f) {
                EXPECT_EQ(g.cells().count({x, z}), 0u) << x << "," << z;
            }
        }
    EXPECT_GT(g.cells().size(), within);
    EXPECT_EQ(g.cells().at({-3, 0})->mesh()->vertices()[0].position, old_first);

    // A new terrain drops every cell.
    g.set_terrain(rolling_ground());
    EXPECT_TRUE(g.cells().empty());
    EXPECT_TRUE(node->children().empty());
}

} // namespace
