// The level scene's lights in a scene graph without drawing: their settings, phases
// and flames, the switch and the strength rules, the flicker, and a clock that keeps
// running after a week of frames.
#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/level/level_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vessarine {
namespace {

struct level::light torch(const std::string& id, float flame, bool flicker)
{
    struct level::light l;
    l.id = id;
    l.position = {1.0f, 2.0f, 3.0f};
    l.range = 20.0f;
    l.intensity = 4.0f;
    l.flame = flame;
    l.flicker = flicker;
    return l;
}

bool in_scene(const zorl::scene_3d& scene, const std::shared_ptr<zorl::object_3d>& object)
{
    const auto children = const_cast<zorl::scene_3d&>(scene).children();
    return children.count(object) == 1;
}

TEST(level_scene_lights, each_light_joins_the_scene_with_its_settings_phase_and_flame)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    level_scene level(scene, "assets");
    level.build_lights({torch("a", 0.0f, false), torch("b", 0.5f, true), torch("c", 3.0f, true)});
    ASSERT_EQ(level.lights.size(), 3u);
    EXPECT_EQ(scene->point_lights().size(), 3u);

    const float phases[] = {0.0f, 1.7f, 3.4f}; // the first light counts though it does not flicker
    for (std::size_t i = 0; i < 3; ++i) {
        const scene_light& record = level.lights[i];
        SCOPED_TRACE(record.id);
        EXPECT_FLOAT_EQ(record.phase, phases[i]);
        EXPECT_FLOAT_EQ(record.strength, 1.0f);
        ASSERT_TRUE(record.light);
        EXPECT_TRUE(in_scene(*scene, record.light));
        EXPECT_EQ(record.light->position(), glm::vec3(1, 2, 3));
        EXPECT_EQ(record.light->specular(), glm::vec3(0.35f));
        EXPECT_FLOAT_EQ(record.light->intensity(), 4.0f);
        EXPECT_FLOAT_EQ(record.light->range(), 20.0f);
        EXPECT_TRUE(record.light->enabled());
    }
    EXPECT_FALSE(level.lights[0].flame);
    ASSERT_TRUE(level.lights[1].flame);
    EXPECT_EQ(level.lights[1].flame->count(), 42u);
    EXPECT_EQ(level.lights[1].flame->position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(in_scene(*scene, level.lights[1].flame));
    EXPECT_EQ(level.lights[2].flame->count(), 96u);

    level.remove_placed();
    EXPECT_TRUE(scene->point_lights().empty());
    EXPECT_TRUE(scene->children().empty());
}

TEST(level_scene_lights, strength_dims_switches_and_hides_the_flame_and_the_switch_leaves_flames_alone)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    level_scene level(scene, "assets");
    level.build_lights({torch("a", 1.0f, false), torch("b", 1.0f, false)});
    scene_light& a = level.lights[0];

    struct {
        float strength;
        bool enabled;
        bool flame;
    } cases[] = {{0.3f, true, false}, {0.36f, true, true}, {0.01f, false, false}, {1.0f, true, true}};
    for (const auto& c : cases) {
        level.apply_light_strength(a, c.strength);
        EXPECT_FLOAT_EQ(a.light->intensity(), 4.0f * c.strength) << c.strength;
        EXPECT_EQ(a.light->enabled(), c.enabled) << c.strength;
        EXPECT_EQ(a.flame->visible(), c.flame) << c.strength;
    }

    level.apply_light_strength(a, 0.005f);
    level.set_lights_on(false);
    EXPECT_FALSE(level.lights[1].light->enabled());
    EXPECT_TRUE(level.lights[1].flame->visible()); // flames ignore the switch
    level.apply_light_strength(level.lights[1], 0.8f);
    EXPECT_FALSE(level.lights[1].light->enabled()); // still off while switched off
    level.set_lights_on(true);
    EXPECT_FALSE(a.light->enabled()); // too weak to shine
    EXPECT_TRUE(level.lights[1].light->enabled());

    // Lights built while switched off start dark.
    level.set_lights_on(false);
    level.build_lights({torch("c", 0.0f, false)});
    EXPECT_FALSE(level.lights[2].light->enabled());

    // A flame in the scene holds the scene as its container; taken out, the scene and
    // its lights go with the test.
    level.remove_placed();
}

TEST(level_scene_lights, update_light_moves_the_first_light_of_that_id)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    level_scene level(scene, "assets");
    level.build_lights({torch("a", 1.0f, false), torch("a", 0.0f, false)});
    struct level::light moved = torch("a", 0.0f, true);
    moved.position = {9.0f, 8.0f, 7.0f};
    moved.color = {0.1f, 0.2f, 0.3f};
    moved.range = 5.0f;
    moved.intensity = 2.0f;
    level.apply_light_strength(level.lights[0], 0.2f);
    level.update_light(moved);
    const scene_light& first = level.lights[0];
    EXPECT_EQ(first.light->position(), moved.position);
    EXPECT_EQ(first.light->colour(), moved.color);
    EXPECT_FLOAT_EQ(first.light->range(), 5.0f);
    EXPECT_TRUE(first.flicker);
    EXPECT_FLOAT_EQ(first.strength, 1.0f); // not night-only: full strength again
    EXPECT_FLOAT_EQ(first.light->intensity(), 2.0f);
    ASSERT_TRUE(first.flame); // the flame stays, moved along
    EXPECT_EQ(first.flame->position(), moved.position);
    EXPECT_EQ(level.lights[1].light->position(), glm::vec3(1, 2, 3));

    level.update_light(torch("nobody", 0.0f, false)); // no such id: nothing
    EXPECT_EQ(level.lights[0].light->position(), moved.position);

    // A flame in the scene holds the scene as its container; taken out, the scene and
    // its lights go with the test.
    level.remove_placed();
}

TEST(level_scene_lights, flickering_lights_breathe_around_their_rest_point_and_steady_ones_stay)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    level_scene level(scene, "assets");
    level.build_lights({torch("steady", 1.0f, false), torch("flicker", 1.0f, true)});
    level.animate(0.25f);
    const double t = 0.25, p = 1.7;
    const double wave = 0.85 + 0.1 * std::sin(11 * t + p) + 0.05 * std::sin(23 * t + 2 * p);
    EXPECT_NEAR(level.lights[1].light->range(), 20.0 * wave, 1e-4);
    EXPECT_NEAR(level.lights[1].light->position().y, 2.0 + 0.05 * std::sin(7 * t + p), 1e-5);
    EXPECT_FLOAT_EQ(level.lights[0].light->range(), 20.0f);
    EXPECT_EQ(level.lights[0].light->position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(level.lights[1].flame->position(), glm::vec3(1, 2, 3));

    // A flame in the scene holds the scene as its container; taken out, the scene and
    // its lights go with the test.
    level.remove_placed();
}

TEST(level_scene_lights, the_clock_still_runs_after_a_week_of_frames)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    level_scene level(scene, "assets");
    auto ring = std::make_shared<zorl::object_3d>("ring");
    level.portal_rings.push_back(ring);
    level.portal_rings.push_back(nullptr);

    // 2.5 s: 1.5 turns, the ring stands half way round.
    for (int i = 0; i < 10; ++i)
        level.animate(0.25f);
    EXPECT_NEAR(ring->rotation().y, 180.0f, 1e-3f);

    // A week at 60 frames a second. A float clock would stop near 3 days, when a
    // frame's 1/60 s falls below half its step.
    level.build_lights({torch("flicker", 0.0f, true)});
    level.elapsed = 0;
    const float frame = 1.0f / 60.0f;
    const long frames = 7L * 24 * 3600 * 60;
    for (long i = 0; i < frames; ++i)
        level.animate(frame);
    EXPECT_NEAR(level.elapsed, 7.0 * 24 * 3600, 1.0);

    // One more frame still moves the flicker and turns the ring by 0.6 * 360 / 60 degrees.
    const float range_before = level.lights[0].light->range();
    const float angle_before = ring->rotation().y;
    level.animate(frame);
    EXPECT_NE(level.lights[0].light->range(), range_before);
    const float step = std::fmod(ring->rotation().y - angle_before + 360.0f, 360.0f);
    EXPECT_NEAR(step, 3.6f, 0.01f);
    EXPECT_GE(ring->rotation().y, 0.0f);
    EXPECT_LT(ring->rotation().y, 360.0f);
}

} // namespace
} // namespace vessarine
