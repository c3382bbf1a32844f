// The shipped models in a real GL context: every glTF file under data/assets loads, the
// class bodies carry the bones and clips the game plays, each monster has a clip for every
// role, the chest opens; and the humans' stage drawn with a hero standing on its spawn
// point, as the front screen shows it (test-output/starter_stage_humans.png and _smorcs.png).
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/monster_clips.h"
#include "game/level/level_reader.h"
#include "game/level/level_scene.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using zorl::test::rgba8;

// The loader's progress lines are not what these tests look at.
std::shared_ptr<zorl::model_gltf> load_model(const fs::path& path)
{
    zorl::test::console_capture quiet;
    return std::make_shared<zorl::model_gltf>(path.string());
}

bool has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

int difference(rgba8 a, rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

using gl_starter_models = zorl::test::renderer_test;

TEST_F(gl_starter_models, every_model_loads_with_the_bones_and_clips_its_users_look_for)
{
    ASSERT_TRUE(window);
    const fs::path assets = zorl::test::data_dir() / "assets";
    int bodies = 0, monsters = 0, models = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".gltf" && ext != ".glb")
            continue;
        const std::string relative = entry.path().lexically_relative(assets).generic_string();
        SCOPED_TRACE(relative);
        std::shared_ptr<zorl::model_gltf> m;
        ASSERT_NO_THROW(m = load_model(entry.path()));
        ++models;
        EXPECT_FALSE(m->primitives().empty());
        const std::vector<std::string> clips = m->clip_names();
        if (relative.starts_with("characters/")) {
            ++bodies;
            ASSERT_TRUE(m->has_skin());
            for (const char* joint : {"Spine", "Head", "Fist.L", "Fist.R", "Weapon.L", "Weapon.R"})
                EXPECT_GE(m->skeleton()->find_joint(joint), 0) << joint;
            for (const char* clip : {"Idle", "Walk", "Run", "Death", "RecieveHit", "Spell1", "Spell2", "Stunned2",
                                     "Sword_Attack", "Sword_Attack2", "Dagger_Attack", "Dagger_Attack2", "Staff_Attack",
                                     "Attack1", "Shoot", "Punch", "PickUp", "Roll", "Interact"})
                EXPECT_TRUE(has(clips, clip)) << clip;
        } else if (relative.starts_with("monsters/")) {
            ++monsters;
            ASSERT_TRUE(m->has_skin());
            const vessarine::monster_clips picked = vessarine::pick_monster_clips(clips);
            for (const std::string* role : {&picked.idle, &picked.hit, &picked.death, &picked.attack, &picked.walk})
                EXPECT_FALSE(role->empty());
        } else if (relative == "scenery/Chest.glb") {
            EXPECT_TRUE(has(clips, "Open"));
        }
    }
    EXPECT_EQ(bodies, 32); // four classes, two sides, four tiers
    EXPECT_EQ(monsters, 3);
    EXPECT_GT(models, 50);
}

class gl_starter_stage : public zorl::test::renderer_test {
protected:
    void hero_on_stage(const std::string& side, const std::string& body_file);
};

// Builds the side's stage level in a fresh scene, stands the body on its first spawn point
// where the stage camera looks, and checks that the hero shows where the empty stage
// showed its backdrop.
void gl_starter_stage::hero_on_stage(const std::string& side, const std::string& body_file)
{
    SCOPED_TRACE(side);
    ASSERT_TRUE(window);
    scene = std::make_shared<zorl::scene_3d>();
    renderer->set_scene(scene);
    const fs::path data = zorl::test::data_dir();
    const vessarine::level stage = vessarine::load_level((data / ("levels/stages/" + side + ".json")).string());
    ASSERT_FALSE(stage.spawns.empty());

    renderer->bloom().set_enabled(false);
    scene->set_shader(lit);
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation(stage.lighting.sun_rotation);
    sun->set_colour(stage.lighting.sun_color);
    sun->set_ambient(stage.lighting.ambient);
    sun->set_diffuse(stage.lighting.diffuse);
    sun->set_specular(stage.lighting.specular);
    scene->set_light(sun);
    vessarine::level_scene backdrop(scene, (data / "assets").string());
    {
        zorl::test::console_capture quiet;
        backdrop.apply_ground(stage.terrain, {});
        backdrop.apply_sky(stage.sky);
        for (const auto& prop : stage.props)
            backdrop.add_prop(prop);
        backdrop.build_lights(stage.lights);
    }
    ASSERT_TRUE(backdrop.terrain());
    EXPECT_EQ(backdrop.prop_count(), stage.props.size());

    glm::vec3 stand = stage.spawns.front().position;
    stand.y = backdrop.terrain()->height_at(stand.x, stand.z);
    auto camera = scene->camera();
    camera->set_position(stand + glm::vec3(0.0f, 1.0f, 4.9f));
    camera->set_rotation({-3.0f, 0.0f, 0.0f});
    renderer->set_clear_colour(stage.sky.horizon);
    renderer->draw_frame();
    const glm::vec3 chest_height = stand + glm::vec3(0.0f, 1.05f, 0.0f);
    const glm::vec3 head_height = stand + glm::vec3(0.0f, 1.45f, 0.0f);
    const rgba8 empty_chest = pixel_at(chest_height);
    const rgba8 empty_head = pixel_at(head_height);

    const auto body = load_model(data / "assets/characters" / body_file);
    auto hero = body->make_gltf_instance();
    scene->add_child(hero);
    hero->set_shader(lit);
    hero->set_scale(glm::vec3(0.62f));
    hero->set_position(stand);
    hero->set_rotation({0.0f, -75.0f, 0.0f});
    ASSERT_TRUE(hero->animator()->play("Idle", true));
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("starter_stage_" + side, width, height);

    // The robe and the face stand where the empty stage showed what lay behind.
    EXPECT_GT(difference(pixel_at(chest_height), empty_chest), 30) << pixel_at(chest_height) << " " << empty_chest;
    EXPECT_GT(difference(pixel_at(head_height), empty_head), 30) << pixel_at(head_height) << " " << empty_head;
    // The sky shows above the stage, not the clear colour.
    const glm::vec3 horizon = stage.sky.horizon * 255.0f;
    EXPECT_GT(difference(pixel(width / 2, 4),
                         rgba8{std::uint8_t(horizon.r), std::uint8_t(horizon.g), std::uint8_t(horizon.b), 255}),
              10);
}

// Both in one test, so in one GL context: the sky's program is kept for the whole
// process, and a second test's new context would not know its name.
TEST_F(gl_starter_stage, a_hero_stands_on_each_side_s_stage)
{
    hero_on_stage("humans", "Wizard.gltf");
    hero_on_stage("smorcs", "Smorc_Warrior.gltf");
}

} // namespace

namespace {

// The eight bodies side by side, each at a moment of a different clip: skinned right, a
// body keeps its chest over its hips and its head on top, whatever the clip.
TEST_F(gl_starter_models, the_eight_class_bodies_hold_together_through_their_clips)
{
    ASSERT_TRUE(window);
    renderer->bloom().set_enabled(false);
    scene->set_shader(lit);
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({35.0f, 160.0f, 0.0f});
    scene->set_light(sun);
    const rgba8 clear{128, 128, 128, 255};
    renderer->set_clear_colour(glm::vec3(128.0f / 255.0f));
    auto camera = scene->camera();
    camera->set_position({0.0f, 1.1f, 5.6f});

    const fs::path characters = zorl::test::data_dir() / "assets/characters";
    const char* files[] = {
        "Wizard",      "Rogue", "Warrior", "Cleric", "Smorc_Wizard_rare", "Smorc_Rogue_epic", "Smorc_Warrior_legendary",
        "Smorc_Cleric"};
    const char* clips[] = {"Idle", "Walk", "Sword_Attack", "Spell1", "Run", "Dagger_Attack", "Stunned2", "Interact"};
    std::vector<std::shared_ptr<zorl::model_gltf>> kept;
    std::vector<std::shared_ptr<zorl::gltf_instance_3d>> heroes;
    for (int i = 0; i < 8; ++i) {
        kept.push_back(load_model(characters / (std::string(files[i]) + ".gltf")));
        auto hero = kept.back()->make_gltf_instance();
        scene->add_child(hero);
        hero->set_shader(lit);
        hero->set_scale(glm::vec3(0.62f));
        hero->set_position({-3.5f + float(i), 0.0f, 0.0f});
        ASSERT_TRUE(hero->animator()->play(clips[i], true)) << clips[i];
        hero->animator()->pause();
        hero->animator()->set_time(0.3f);
        heroes.push_back(hero);
    }
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("starter_class_bodies", width, height);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(files[i]);
        const auto& s = *kept[i]->skeleton();
        const auto world = [&](const char* joint) {
            return glm::vec3(heroes[i]->model_matrix() *
                             glm::vec4(glm::vec3(heroes[i]->animator()->joint_matrix(s.find_joint(joint))[3]), 1.0f));
        };
        const glm::vec3 hips = world("Hips"), chest = world("Chest"), head = world("Head");
        EXPECT_GT(chest.y, hips.y);
        EXPECT_GT(head.y, chest.y);
        EXPECT_GT(difference(pixel_at((chest + hips) * 0.5f), clear), 30) << pixel_at((chest + hips) * 0.5f);
    }
}

} // namespace
