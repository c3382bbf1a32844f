// Skin effects on a generated humanoid in a real GL context: built once however often
// set is called, taken out and rebuilt by set_enabled, placed at the joint along its
// normalised axes, pulsing, sharing effect models, and carrying on past a model that
// cannot be read.
#include "game/front/skin_effects.h"

#include "engine/model/animator.h"
#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "tests/game/front/front_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using vessarine::skin;
using vessarine::skin_effect;
using vessarine::skin_effects;

// Sets only the joint and the style, so the other fields keep the defaults of skin_effect. A style
// is what asks for an emitter, as long as count is not 0.
skin_effect particles_on(const std::string& bone, const std::string& style = "flame")
{
    skin_effect effect;
    effect.bone = bone;
    effect.style = style;
    return effect;
}

// A range above zero is enough to ask for a light. With no style and no model path the effect adds
// no child to the scene, only an entry among the point lights.
skin_effect light_on(const std::string& bone)
{
    skin_effect effect;
    effect.bone = bone;
    effect.light_range = 3.0f;
    return effect;
}

// The path is also the key of the model cache that all skin_effects share, so two effects made
// with the same string end up on one loaded model.
skin_effect model_on(const std::string& bone, const std::string& path)
{
    skin_effect effect;
    effect.bone = bone;
    effect.model_path = path;
    return effect;
}

// Gives each test a new scene whose only child is the hero, so child counts start at 1. The model
// files are written to a temporary directory that lives as long as the fixture.
class gl_skin_effects : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        // Skin effects share one model cache for the whole run, and draw particles with the
        // engine's particle program, kept for the process.
        allow_cached_gpu_objects();
        // A skip raised inside the base SetUp ends only that function, so it has to be looked for
        // here before any model is built.
        if (IsSkipped())
            return;
        scene = std::make_shared<zorl::scene_3d>();
        model = front_test::mixamo_humanoid(dir, "hero.glb");
        hero = model->make_gltf_instance();
        scene->add_child(hero);
        crate = front_test::write_crate(dir, "crate.glb");
    }
    void TearDown() override
    {
        // These are dropped before the base class tears down. As plain members they would
        // otherwise outlive that step and free what they own too late.
        hero.reset();
        model.reset();
        scene.reset();
        gl_test::TearDown();
    }
    // Counts direct children only, the hero included. Lights are counted apart because they do not
    // appear here.
    std::size_t children() { return scene->children().size(); }
    std::size_t lights() { return scene->point_lights().size(); }

    zorl::test::temp_dir dir;
    std::shared_ptr<zorl::scene_3d> scene;
    std::shared_ptr<zorl::model_gltf> model;
    std::shared_ptr<zorl::gltf_instance_3d> hero;
    std::string crate;
};

TEST_F(gl_skin_effects, the_same_set_every_frame_builds_once)
{
    skin worn;
    // One effect of each kind, so a rebuild of any of them would show up in one of the two counts.
    worn.effects = {particles_on("mixamorig:RightHand"), light_on("mixamorig:Head"),
                    model_on("mixamorig:Spine", crate)};
    // The skin is declared before the effects because they keep its address, not a copy, and must
    // not outlive it.
    skin_effects effects(scene);
    effects.set(hero, &worn);
    const std::size_t built_children = children();
    EXPECT_EQ(built_children, 3u); // the hero, the emitter, the crate
    EXPECT_EQ(lights(), 1u);
    // The counts alone would miss a rebuild that removes and adds the same number of objects, so
    // the emitter's identity is kept for comparison as well.
    const auto first_emitter = effects.instances()[0].emitter;
    for (int frame = 0; frame < 5; ++frame) {
        // Over five frames this makes 500 repeated calls to set and set_enabled, none of which may
        // build or remove anything.
        for (int call = 0; call < 100; ++call) {
            effects.set(hero, &worn);
            effects.set_enabled(true);
        }
        effects.update(1.0f / 60.0f);
        EXPECT_EQ(children(), built_children);
        EXPECT_EQ(lights(), 1u);
    }
    EXPECT_EQ(effects.instances().size(), 3u);
    EXPECT_EQ(effects.instances()[0].emitter, first_emitter);

    // Another skin passes through empty before building anew.
    skin other;
    other.effects = {light_on("mixamorig:Hips")};
    effects.set(hero, &other);
    // Only the hero is left: the old emitter and crate are gone, and the new light is not a child.
    EXPECT_EQ(children(), 1u);
    EXPECT_EQ(lights(), 1u);
    EXPECT_EQ(scene->point_lights()[0], effects.instances()[0].light);
    // A null skin takes out what was built, the same as having no effects to wear.
    effects.set(hero, nullptr);
    EXPECT_EQ(lights(), 0u);
}

TEST_F(gl_skin_effects, switching_off_takes_everything_out_and_on_rebuilds_it)
{
    skin worn;
    worn.effects = {particles_on("mixamorig:RightHand"), light_on("mixamorig:Head"),
                    model_on("mixamorig:Spine", crate)};
    skin_effects effects(scene);
    effects.set(hero, &worn);
    // Kept to prove that switching on makes a new light instead of putting the old one back.
    const auto old_light = effects.instances()[1].light;
    effects.set_enabled(false);
    EXPECT_EQ(children(), 1u);
    EXPECT_EQ(lights(), 0u);
    EXPECT_TRUE(effects.instances().empty());
    EXPECT_EQ(effects.skin(), &worn); // kept, to build again
    effects.set_enabled(true);
    EXPECT_EQ(children(), 3u);
    EXPECT_EQ(lights(), 1u);
    EXPECT_NE(effects.instances()[1].light, old_light);

    // With no skin, switching on only stores the flag.
    effects.clear();
    // clear has dropped the skin, so going off and on again finds nothing to rebuild and the hero
    // stays the only child.
    effects.set_enabled(false);
    effects.set_enabled(true);
    EXPECT_EQ(children(), 1u);
    EXPECT_TRUE(effects.instances().empty());
    EXPECT_EQ(effects.skin(), nullptr);
}

TEST_F(gl_skin_effects, phases_count_placed_instances_and_styles_map_by_exact_name)
{
    skin worn;
    skin_effect no_particles = particles_on("mixamorig:Head");
    // An effect with a style but no particles still gets its place in the list, only without an
    // emitter.
    no_particles.count = 0;
    worn.effects = {light_on("mixamorig:Head"), model_on("mixamorig:Tail", crate), model_on("mixamorig:Hips", crate),
                    no_particles};
    skin_effects effects(scene);
    effects.set(hero, &worn);
    ASSERT_EQ(effects.instances().size(), 3u); // the missing joint is skipped
    EXPECT_FLOAT_EQ(effects.instances()[0].phase, 0.0f);
    // The crate on the hips is third in the skin but second to be placed, so it gets the second
    // phase, 1.7. The entry on the missing joint uses up neither a place nor a phase.
    EXPECT_FLOAT_EQ(effects.instances()[1].phase, 1.7f);
    EXPECT_NE(effects.instances()[1].model, nullptr);
    EXPECT_EQ(effects.instances()[2].emitter, nullptr); // count 0: no particles

    struct named {
        const char* name;
        int style;
    };
    // The last two rows are the fallback: "Spark" differs from "spark" only in case and "smoke" is
    // no known style, and both give 0, the same as "flame".
    const named styles[] = {{"flame", 0}, {"cloud", 1},  {"spark", 2}, {"fall", 3}, {"swirl", 4},
                            {"orbit", 7}, {"vortex", 8}, {"Spark", 0}, {"smoke", 0}};
    skin many;
    for (const named& s : styles)
        many.effects.push_back(particles_on("mixamorig:Head", s.name));
    effects.set(hero, &many);
    // Must hold before the loop, which pairs instances with table rows by index.
    ASSERT_EQ(effects.instances().size(), std::size(styles));
    for (std::size_t i = 0; i < std::size(styles); ++i)
        EXPECT_EQ(effects.instances()[i].emitter->style(), styles[i].style) << styles[i].name;
}

TEST_F(gl_skin_effects, the_point_follows_the_joint_axes_without_the_characters_turn_or_scale)
{
    skin worn;
    skin_effect hand = particles_on("mixamorig:RightHand");
    // The x part is zero, so the expected point below needs only the joint's y and z axes.
    hand.offset = glm::vec3(0.0f, 0.2f, 0.1f);
    hand.light_range = 2.0f;
    worn.effects = {hand};
    hero->set_position(glm::vec3(3.0f, 0.0f, -1.0f));
    hero->set_rotation(glm::vec3(0.0f, 70.0f, 0.0f));
    // The turn and the scale are there to be ignored or removed: unnormalised axes would carry the
    // factor 2 into the offset and put the effect too far from the hand.
    hero->set_scale(glm::vec3(2.0f));
    skin_effects effects(scene);
    effects.set(hero, &worn);
    effects.update(0.3f);

    const int joint = hero->find_joint("mixamorig:RightHand");
    // Read after update, so that the expected point comes from the same pose the effect was placed
    // in. Column 3 is the joint's position in the world, columns 1 and 2 its y and z axes.
    const glm::mat4 w = hero->model_matrix() * hero->animator()->joint_matrix(joint);
    const glm::vec3 expected =
        glm::vec3(w[3]) + glm::normalize(glm::vec3(w[1])) * 0.2f + glm::normalize(glm::vec3(w[2])) * 0.1f;
    const auto& placed = effects.instances()[0];
    const glm::mat4 m = placed.emitter->model_matrix();
    // The upper 3 by 3 part must be the identity: the emitter is moved to the joint but does not
    // take over its orientation or size.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_FLOAT_EQ(m[c][r], c == r ? 1.0f : 0.0f); // no turn, no scale
    EXPECT_NEAR(glm::length(glm::vec3(m[3]) - expected), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(placed.light->position() - expected), 0.0f, 1e-5f);
}

TEST_F(gl_skin_effects, a_light_pulses_only_with_a_depth_and_a_period)
{
    skin worn;
    skin_effect pulsing = light_on("mixamorig:Head");
    pulsing.light_intensity = 2.0f;
    pulsing.light_pulse = 0.5f;
    pulsing.light_period = 2.0f;
    skin_effect steady = pulsing;
    // A period of zero cannot be divided by, so it has to mean no pulse, even with a depth of 0.5.
    steady.light_period = 0.0f;
    worn.effects = {pulsing, steady};
    skin_effects effects(scene);
    effects.set(hero, &worn);
    // These are steps, not times: the clock reads 0.25, 0.75 and 1.95. With a period of 2 the
    // sine's argument is pi times the clock, so the first check expects 2 * (1 + 0.5 * 0.7071),
    // about 2.707, and the last about 1.844.
    for (float t : {0.25f, 0.5f, 1.2f}) {
        effects.update(t);
        const double time = effects.time();
        EXPECT_NEAR(effects.instances()[0].light->intensity(), 2.0 * (1.0 + 0.5 * std::sin(std::numbers::pi * time)),
                    1e-4);
        EXPECT_FLOAT_EQ(effects.instances()[1].light->intensity(), 2.0f);
    }
}

TEST_F(gl_skin_effects, the_clock_keeps_running_across_rebuilds_and_stops_without_a_character)
{
    skin worn;
    skin_effect spinning = model_on("mixamorig:Head", crate);
    spinning.model_spin = 90.0f;
    worn.effects = {spinning};
    skin_effects effects(scene);
    effects.set(hero, &worn);
    effects.update(1.0f);
    effects.set_enabled(false);
    effects.set_enabled(true);
    EXPECT_DOUBLE_EQ(effects.time(), 1.0);
    // No update has run since the rebuild, so building must already turn the model by 90 degrees a
    // second times the one second on the clock.
    EXPECT_NEAR(effects.instances()[0].model->rotation().y, 90.0f, 1e-4f); // continues from the clock

    effects.clear();
    // With the character cleared, five more seconds are not added to the clock.
    effects.update(5.0f);
    EXPECT_DOUBLE_EQ(effects.time(), 1.0);
    EXPECT_EQ(effects.skin(), nullptr);

    // A character without an animator: nothing moves, the clock stands.
    const auto still = front_test::mixamo_humanoid(dir, "still.glb", true)->make_gltf_instance();
    if (!still->animator()) {
        effects.set(still, &worn);
        effects.update(2.0f);
        EXPECT_DOUBLE_EQ(effects.time(), 1.0);
    }

    // Hours into a run the spin is still exact to the degree.
    effects.set(hero, &worn);
    // The clock reaches 36001 s, which is 3240090 degrees, or 90 after whole turns are taken off.
    // A float of that size moves in steps of 0.25, so the angle must be reduced in double
    // precision before it is narrowed.
    effects.update(36000.0f);
    const float turn = effects.instances()[0].model->rotation().y;
    EXPECT_NEAR(turn, std::fmod(90.0 * 36001.0, 360.0), 1e-3);
}

TEST_F(gl_skin_effects, two_characters_share_one_effect_model)
{
    skin worn;
    worn.effects = {model_on("mixamorig:Head", crate)};
    const auto other = model->make_gltf_instance();
    scene->add_child(other);
    // Two separate owners, so the sharing can only come from the cache and not from one object
    // reusing its own model.
    skin_effects first(scene), second(scene);
    first.set(hero, &worn);
    second.set(other, &worn);
    const auto a = first.instances()[0].model;
    const auto b = second.instances()[0].model;
    ASSERT_TRUE(a && b);
    // Each character needs its own instance to be placed at its own joint; only the model behind
    // the instances is common.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->model(), b->model());
    EXPECT_EQ(skin_effects::model_cache().at(crate), a->model());
}

TEST_F(gl_skin_effects, an_unreadable_model_is_reported_once_and_left_out)
{
    skin worn;
    skin_effect broken = model_on("mixamorig:Head", (dir / "missing.glb").string());
    // The light gives the effect a second part, which must survive the failure of the first.
    broken.light_range = 2.0f;
    worn.effects = {broken, model_on("mixamorig:Hips", crate)};
    skin_effects effects(scene);
    // Has to exist before the first set, which is where the failure is reported.
    zorl::test::console_capture console;
    ASSERT_NO_THROW(effects.set(hero, &worn));
    ASSERT_NO_THROW(effects.set_enabled(false));
    ASSERT_NO_THROW(effects.set_enabled(true));
    const std::string& text = console.text();
    const std::string line = "vessarine-vevoze: a skin effect model cannot be loaded:";
    const std::size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(line, first + 1), std::string::npos); // one line for two builds
    ASSERT_EQ(effects.instances().size(), 2u);
    EXPECT_EQ(effects.instances()[0].model, nullptr);
    EXPECT_NE(effects.instances()[0].light, nullptr); // the rest of the effect stays
    // Unlike a missing joint, a missing model does not cost the effect its place, so the next one
    // gets the second phase.
    EXPECT_FLOAT_EQ(effects.instances()[1].phase, 1.7f);
    // A path that failed leaves no entry in the shared cache.
    EXPECT_EQ(skin_effects::model_cache().count((dir / "missing.glb").string()), 0u);
}

} // namespace
