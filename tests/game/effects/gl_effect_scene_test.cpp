// One of each effect and marker drawn by the 3D renderer from a fixed camera, with
// the effects' random states at their start values: saved as
// test-output/effect_scene.png and checked where each effect lands on screen. The
// same scene laid twice draws the same pixels.
#include "engine/render/renderer_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/aim_marker.h"
#include "game/effects/beam_look.h"
#include "game/effects/effect_manager.h"
#include "game/effects/status_visuals.h"
#include "game/effects/swing_look.h"
#include "game/effects/target_ring.h"
#include "tests/support/effect_scene.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using zorl::test::rgba8;

int scene_brightness(rgba8 c) { return int(c.r) + int(c.g) + int(c.b); }

class gl_effect_scene : public zorl::test::effect_scene {
protected:
    void TearDown() override
    {
        markers_off();
        effect_scene::TearDown();
    }

    void markers_off()
    {
        emblems.reset();
        aim.reset();
        target.reset();
    }

    // The test scene: every effect kind and the three markers, 0.5 s into their lives.
    void lay_test_scene()
    {
        const glm::vec3 gold(1.0f, 0.75f, 0.2f), frost(0.45f, 0.75f, 1.0f), venom(0.4f, 1.0f, 0.3f);
        effects->add_ground_glow(glow_at, gold, 1, 1.8f, 2.0f, 0.9f);
        effects->add_ground_disc(disc_at, gold, 1.2f, 2.0f, 0.7f); // full strength
        effects->add_ice_block(block_at, frost, 1.4f, 2.0f);
        effects->add_spikes(crystals_at, frost, 0, std::nullopt, 2.0f, 2.0f, 0.0f);
        effects->add_spikes(thorn_at, venom, 1, 200.0f, 2.2f, 2.0f, 0.0f);
        effects->add_shock_ring(ring_at, {0, 1, 0}, {1.0f, 0.4f, 0.9f}, 0.5f, 2.5f, 2.0f, 0.0f);
        vessarine::beam_look bolt;
        bolt.core_colour = {1, 1, 1};
        bolt.glow_colour = {0.5f, 0.4f, 1.0f};
        bolt.core_width = 0.25f;
        bolt.glow_width = 0.8f;
        bolt.core_strength = 1.0f;
        bolt.glow_strength = 0.6f;
        bolt.jitter = 0.06f;
        bolt.branches = 2;
        bolt.lifetime = 2.0f;
        bolt.light_intensity = 2.0f;
        bolt.light_range = 2.0f;
        effects->add_beam(beam_from, beam_to, bolt, 0.0f);
        vessarine::swing_look swing;
        swing.edge_colour = {1.0f, 0.95f, 0.8f};
        swing.inner_colour = {1.0f, 0.5f, 0.2f};
        swing.reach = 1.6f;
        swing.width = 0.5f;
        swing.arc_degrees = 130.0f;
        swing.sweep_degrees = 40.0f;
        swing.lifetime = 2.0f;
        swing.strength = 0.9f;
        effects->add_swing_arc(swing_at, {0, 0, 1}, swing, 0.0f);
        effects->add_ground_cracks(cracks_at, 6, {1.0f, 0.45f, 0.1f}, {1.0f, 0.9f, 0.6f}, 1.6f, 2.0f);
        step(30, 1.0f / 60.0f);

        target = std::make_unique<vessarine::target_ring>(scene);
        target->show(target_at, false, 1.0f, 0.0f);
        aim = std::make_unique<vessarine::aim_marker>(scene);
        aim->show(aim_at, {0.3f, 0.6f, 1.0f}, true, 1.4f);
        emblems = std::make_unique<vessarine::status_visuals>(scene);
        emblems->show(unit_at, {1.0f, 0.3f, 0.1f}, 0, 2.0f);
        emblems->animate(0.0f);
    }

    // How many of the pixels within `reach` of where the world point lands pass.
    int count_near(const glm::vec3& world, int reach, const std::function<bool(rgba8)>& test)
    {
        const glm::ivec2 at = screen(world);
        int passed = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                passed += test(pixel(at.x + dx, at.y + dy)) ? 1 : 0;
        return passed;
    }
    bool is_ground(rgba8 c) { return zorl::test::near(c, ground_pixel(), 6); }

    const glm::vec3 glow_at{-5.0f, 0.0f, -2.0f};
    const glm::vec3 disc_at{-5.0f, 0.0f, 3.0f};
    const glm::vec3 block_at{-2.2f, 0.8f, -3.0f};
    const glm::vec3 crystals_at{0.8f, 0.0f, -3.0f};
    const glm::vec3 thorn_at{3.2f, 0.0f, -3.0f};
    const glm::vec3 ring_at{5.5f, 0.05f, -1.5f};
    const glm::vec3 beam_from{-8.0f, 4.5f, 0.5f}, beam_to{-6.5f, 0.0f, 1.0f};
    const glm::vec3 swing_at{0.0f, 1.0f, -0.5f};
    const glm::vec3 cracks_at{3.0f, 0.0f, 1.0f};
    const glm::vec3 target_at{-1.5f, 0.0f, 3.5f};
    const glm::vec3 aim_at{5.0f, 0.0f, 3.5f};
    const glm::vec3 unit_at{1.5f, 0.0f, 3.5f};

    std::unique_ptr<vessarine::target_ring> target;
    std::unique_ptr<vessarine::aim_marker> aim;
    std::unique_ptr<vessarine::status_visuals> emblems;
};

TEST_F(gl_effect_scene, one_of_each_effect)
{
    ASSERT_TRUE(window);
    lay_test_scene();
    EXPECT_EQ(effects->effects.size(), 12u);
    EXPECT_EQ(effects->lights.size(), 1u);
    EXPECT_EQ(frames().size(), 30u);
    picture("effect_scene");
    SCOPED_TRACE(frames().back());
    const rgba8 bare_ground = ground_pixel();
    ASSERT_TRUE(zorl::test::near(bare_ground, {89, 89, 89, 255}, 4)) << bare_ground;

    const auto brighter = [&](int by) {
        return [&, by](rgba8 c) { return scene_brightness(c) > scene_brightness(bare_ground) + by; };
    };
    // The ring glow: its band at 0.85 of the radius is bright gold, its middle only faintly lit.
    const glm::vec3 band = glow_at + glm::vec3(0.85f * 1.8f, 0.0f, 0.0f);
    EXPECT_GE(count_near(band, 1, [&](rgba8 c) { return c.r > bare_ground.r + 80 && c.r > c.b + 60; }), 5)
        << pixel_at(band);
    EXPECT_LT(scene_brightness(pixel_at(glow_at)), scene_brightness(pixel_at(band)) - 100);
    // The full-strength disc is blended: bright in the middle, the ground at its rim.
    EXPECT_GT(pixel_at(disc_at).r, bare_ground.r + 100) << pixel_at(disc_at);
    // (Drawn opaque, its nearly black rim would hide the ground.)
    const rgba8 rim = pixel_at(disc_at + glm::vec3(0.0f, 0.0f, -1.2f));
    EXPECT_TRUE(rim.r >= bare_ground.r - 3 && rim.g >= bare_ground.g - 3 && rim.b >= bare_ground.b - 3) << rim;
    EXPECT_LT(scene_brightness(rim), scene_brightness(bare_ground) + 60) << rim;
    // The ice block tints the ground behind it blue.
    EXPECT_GE(count_near(block_at, 3, [&](rgba8 c) { return c.b > c.r + 25 && c.b > bare_ground.b + 20; }), 40)
        << pixel_at(block_at);
    // Crystals and the thorn stand out of the ground in their colours.
    EXPECT_GE(count_near(crystals_at + glm::vec3(0, 0.5f, 0), 3, [&](rgba8 c) { return c.b > c.r + 30; }), 8)
        << pixel_at(crystals_at + glm::vec3(0, 0.5f, 0));
    EXPECT_GE(
        count_near(thorn_at + glm::vec3(0, 0.4f, 0), 6, [&](rgba8 c) { return c.g > c.r + 30 && c.g > c.b + 30; }), 5);
    // The shock ring has grown to 0.5 + 2 (1 - 0.75^3); its band glows, its middle is the ground.
    const float ring_size = 0.5f + 2.0f * (1.0f - 0.75f * 0.75f * 0.75f);
    const glm::vec3 ring_band = ring_at + glm::vec3(-0.93f * ring_size, 0.0f, 0.0f);
    EXPECT_GE(count_near(ring_band, 1, [&](rgba8 c) { return c.r > bare_ground.r + 40 && c.b > c.g + 30; }), 3)
        << pixel_at(ring_band);
    EXPECT_TRUE(is_ground(pixel_at(ring_at))) << pixel_at(ring_at);
    // The beam starts where it was cast from, white hot; its flash light lights the ground beside its end.
    EXPECT_GE(count_near(beam_from, 2, brighter(400)), 3) << pixel_at(beam_from);
    const glm::vec3 lit_ground = beam_to + glm::vec3(0.6f, 0.0f, 0.6f);
    EXPECT_GT(scene_brightness(pixel_at(lit_ground)), scene_brightness(bare_ground) + 30) << pixel_at(lit_ground);
    // The swing arc's crescent in front of its origin, its bright end towards +x.
    EXPECT_GE(count_near(swing_at + glm::vec3(1.0f, 0.0f, 1.2f), 4, brighter(150)), 3);
    // The cracks glow orange around their centre.
    EXPECT_GE(count_near(cracks_at, 14, [&](rgba8 c) { return c.r > bare_ground.r + 80 && c.r > c.b + 80; }), 20);
    // The target ring's band is red, the disc inside only faintly so.
    const glm::vec3 target_band = target_at + glm::vec3(0.93f, 0.16f, 0.0f);
    EXPECT_GE(count_near(target_band, 1, [&](rgba8 c) { return c.r > bare_ground.r + 60 && c.r > c.g + 60; }), 3)
        << pixel_at(target_band);
    const rgba8 inside = pixel_at(target_at + glm::vec3(0.0f, 0.16f, 0.0f));
    EXPECT_GT(inside.r, bare_ground.r);
    EXPECT_LT(inside.r, bare_ground.r + 60);
    // The aim ring in the spell's blue.
    const glm::vec3 aim_band = aim_at + glm::vec3(0.85f * 1.4f, 0.0f, 0.0f);
    EXPECT_GE(count_near(aim_band, 1, [&](rgba8 c) { return c.b > bare_ground.b + 60 && c.b > c.r + 40; }), 3)
        << pixel_at(aim_band);
    // The status emblems circle the unit at 0.55 of its height: taking them away
    // darkens the pixels about that point, and nothing far from it.
    const auto with_emblems = zorl::test::read_pixels(width, height);
    emblems->clear();
    renderer->draw_frame();
    const auto without = zorl::test::read_pixels(width, height);
    const glm::ivec2 middle = screen(unit_at + glm::vec3(0.0f, 1.1f, 0.0f));
    int near_unit = 0, elsewhere = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            if (scene_brightness(with_emblems[i]) <= scene_brightness(without[i]) + 30)
                continue;
            const bool close = std::abs(x - middle.x) <= 16 && std::abs(y - middle.y) <= 16;
            ++(close ? near_unit : elsewhere);
        }
    }
    EXPECT_GE(near_unit, 12);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(gl_effect_scene, the_scene_draws_the_same_from_the_same_random_starts)
{
    ASSERT_TRUE(window);
    lay_test_scene();
    renderer->draw_frame();
    const auto first = zorl::test::read_pixels(width, height);

    effects.reset();
    markers_off();
    restart_visual_random();
    effects = std::make_unique<vessarine::effect_manager>(scene);
    EXPECT_EQ(scene->children().size(), 1u); // the ground alone
    lay_test_scene();
    renderer->draw_frame();
    const auto second = zorl::test::read_pixels(width, height);
    // The beam's two layers sit at the same place, and objects at one distance are
    // drawn in the engine's own order, which follows their addresses: two additive
    // layers may swap and round their sum apart by one step. Nothing else may differ.
    int differing = 0, most = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        differing += first[i] == second[i] ? 0 : 1;
        most = std::max({most, std::abs(first[i].r - second[i].r), std::abs(first[i].g - second[i].g),
                         std::abs(first[i].b - second[i].b)});
    }
    EXPECT_LE(most, 1);
    EXPECT_LT(differing, 200);
}

} // namespace
