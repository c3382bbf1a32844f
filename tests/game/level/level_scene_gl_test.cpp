// The level scene in a real GL context: the horizon wall in both styles around a
// 300-unit terrain, drawn by the 3D renderer from a fixed camera and saved under
// test-output (level_wall_stone.png, level_wall_palisade.png); the wall's meshes in
// the scene and their materials; blockers and the levelled ground on a real terrain.
#include "engine/gpu/mesh_3d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/level/horizon_wall.h"
#include "game/level/horizon_wall_ground.h"
#include "game/level/level_scene.h"
#include "tests/support/gl_context.h"
#include "tests/support/renderer_test.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace {

using zorl::test::rgba8;

class gl_level_scene : public zorl::test::renderer_test {
protected:
    std::shared_ptr<zorl::terrain_3d> ground(float amplitude)
    {
        auto terrain = std::make_shared<zorl::terrain_3d>(75, 300.0f);
        zorl::terrain_noise noise;
        noise.amplitude = amplitude;
        noise.frequency = 0.015f;
        terrain->set_noise(noise);
        terrain->set_checker_colours({0.35f, 0.5f, 0.25f}, {0.3f, 0.45f, 0.22f});
        return terrain;
    }

    struct vessarine::level::horizon_wall settings(const std::string& style)
    {
        struct vessarine::level::horizon_wall w;
        w.present = true;
        w.style = style;
        return w;
    }

    // The level scene's ground and wall as applying a level places them.
    std::unique_ptr<vessarine::level_scene> walled(const std::string& style)
    {
        auto level = std::make_unique<vessarine::level_scene>(scene, "");
        level->current_terrain = ground(4.0f);
        level->terrain_size = 300.0f;
        level->horizon_wall = settings(style);
        vessarine::fit_ground_to_horizon_wall(level->horizon_wall, *level->current_terrain);
        scene->add_child(level->current_terrain);
        level->place_horizon_wall();
        return level;
    }

    // Of the 7 by 7 pixels around where the world point lands, how many pass.
    template <typename Test>
    int around(const glm::vec3& world, Test test)
    {
        const glm::ivec2 at = screen(world);
        int passed = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                passed += test(pixel(at.x + dx, at.y + dy)) ? 1 : 0;
        return passed;
    }
};

const glm::vec3 sky_colour(0.55f, 0.7f, 0.9f);
const rgba8 sky_pixel{140, 179, 230, 255};

TEST_F(gl_level_scene, both_wall_styles_stand_against_the_sky)
{
    ASSERT_TRUE(window);
    renderer->set_clear_colour(sky_colour);
    scene->set_shader(lit);
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({50.0f, 200.0f, 0.0f});
    sun->set_ambient(glm::vec3(0.5f));
    scene->set_light(sun);

    for (const std::string style : {"stone", "palisade"}) {
        SCOPED_TRACE(style);
        auto level = walled(style);
        const float wall_ground = vessarine::horizon_wall_ground_level(level->horizon_wall, *level->current_terrain);
        // From inside the level, looking north at the wall 82 units away (the wall
        // line is 132 from the centre; the gate is at its middle, x = 0).
        auto camera = scene->camera();
        camera->set_position({20.0f, wall_ground + 10.0f, -50.0f});
        camera->set_rotation({6.0f, 0.0f, 0.0f});
        camera->set_fov(glm::radians(60.0f));
        renderer->draw_frame();
        zorl::test::save_framebuffer_png("level_wall_" + style, width, height);

        // The wall between the gate and the corner: stone grey, or the palisade's
        // brown stakes; above it the sky.
        const glm::vec3 face(60.0f, wall_ground + 18.0f, style == "stone" ? -129.4f : -131.2f);
        const auto is_sky = [](rgba8 c) { return zorl::test::near(c, sky_pixel, 3); };
        const auto is_wall = [&](rgba8 c) {
            if (zorl::test::near(c, sky_pixel, 30))
                return false;
            if (style == "stone")
                return std::abs(int(c.r) - int(c.b)) < 30 && std::abs(int(c.g) - int(c.b)) < 30;
            return int(c.r) > int(c.b) + 8 && int(c.r) >= int(c.g);
        };
        EXPECT_GE(around(face, is_wall), 40) << pixel(screen(face));
        const glm::vec3 above(60.0f, wall_ground + 60.0f, -132.0f);
        EXPECT_EQ(around(above, is_sky), 49) << pixel(screen(above));
        // The gate's opening is dark, well below the sky's brightness.
        const glm::vec3 gate(0.0f, wall_ground + 4.0f, -129.4f);
        EXPECT_LT(int(pixel_at(gate).b), 90) << pixel_at(gate);

        level->clear();
        EXPECT_TRUE(scene->children().empty());
    }
}

TEST_F(gl_level_scene, a_placed_wall_is_one_lit_and_one_glow_mesh_a_side)
{
    ASSERT_TRUE(window);
    auto stone = walled("stone");
    ASSERT_EQ(stone->wall_instances.size(), 4u);
    stone->clear();

    auto palisade = walled("palisade");
    palisade->horizon_wall.haze = 0.7f;
    palisade->place_horizon_wall(); // replaces the wall it had
    ASSERT_EQ(palisade->wall_instances.size(), 8u);
    EXPECT_EQ(scene->children().size(), 9u); // and the terrain
    const auto built = vessarine::build_horizon_wall(palisade->horizon_wall, *palisade->current_terrain, 300.0f);
    ASSERT_EQ(built.lit.size(), 4u);
    ASSERT_EQ(built.glow.size(), 4u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const bool glow = i >= 4;
        auto instance = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(palisade->wall_instances[i]);
        ASSERT_TRUE(instance);
        const auto material = instance->mesh()->material();
        EXPECT_EQ(material->accept_light(), !glow);
        EXPECT_FLOAT_EQ(material->fog_limit(), glow ? 0.35f : 0.7f);
        EXPECT_EQ(material->specular(), glm::vec3(0.0f));
        EXPECT_FALSE(instance->mesh()->texture());
        const auto& placed = glow ? built.glow[i - 4] : built.lit[i];
        EXPECT_EQ(instance->position(), placed.position);
        EXPECT_EQ(instance->mesh()->indices().size(), placed.mesh->indices().size());
    }

    // No wall any more: the old one still leaves. Without a terrain nothing comes.
    palisade->horizon_wall.present = false;
    palisade->place_horizon_wall();
    EXPECT_TRUE(palisade->wall_instances.empty());
    EXPECT_EQ(scene->children().size(), 1u);
    palisade->horizon_wall.present = true;
    palisade->clear();
    palisade->place_horizon_wall();
    EXPECT_TRUE(palisade->wall_instances.empty());
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(gl_level_scene, blockers_stand_on_the_ground_and_the_ground_is_levelled_at_the_wall)
{
    ASSERT_TRUE(window);
    vessarine::level_scene level(scene, "");
    level.current_terrain = ground(0.0f); // flat at 0
    struct vessarine::level::blocker blocker;
    blocker.position = {10.0f, 7.0f, 0.0f};
    level.place_blockers({blocker});
    ASSERT_EQ(level.level_blockers.size(), 1u);
    EXPECT_FLOAT_EQ(level.level_blockers[0].bottom, 0.0f); // spans 0..4, not 5..9
    EXPECT_FLOAT_EQ(level.level_blockers[0].position.y, 0.0f);
    float distance = 0.0f;
    EXPECT_TRUE(level.cast_ray_at_blockers({{0, 3.9f, 0}, {1, 0, 0}}, 20.0f, distance));
    EXPECT_FALSE(level.cast_ray_at_blockers({{0, 4.1f, 0}, {1, 0, 0}}, 20.0f, distance));

    // Rolling ground lifted 2 units: outside the wall line and 30 inside it the ground
    // is the wall's level; a level without a wall leaves a terrain unbaked.
    auto rolling = ground(6.0f);
    rolling->set_position({0.0f, 2.0f, 0.0f});
    auto absent = settings("stone");
    absent.present = false;
    vessarine::fit_ground_to_horizon_wall(absent, *rolling);
    EXPECT_FALSE(rolling->sculpted());

    const auto wall = settings("stone");
    const float level_height = vessarine::horizon_wall_ground_level(wall, *rolling);
    const float centre_before = rolling->height_at(2.0f, 2.0f); // a sample point
    vessarine::fit_ground_to_horizon_wall(wall, *rolling);
    ASSERT_TRUE(rolling->sculpted());
    for (const glm::vec2& p : {glm::vec2(-150, -150), glm::vec2(132, 40), glm::vec2(-40, 102), glm::vec2(148, 0)})
        EXPECT_NEAR(rolling->height_at(p.x, p.y), level_height, 1e-3f) << p.x << "," << p.y;
    EXPECT_NEAR(rolling->height_at(2.0f, 2.0f), centre_before, 1e-3f); // 130 inside: untouched
}

} // namespace
