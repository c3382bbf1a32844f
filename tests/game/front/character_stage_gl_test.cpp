// The character stage on a real context: two fixture stages (humans with two large
// and five small props and a spawn point; smorcs missing) loaded slice by slice with
// an injected clock, the one red line for the missing side, the camera and the
// stand point, the sway clock across an unload, and a picture of the loaded humans
// stage with the hero standing at the spawn point
// (test-output/gl_character_stage_humans.png).
#include "game/front/character_stage.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/render/renderer_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/front/character_preview.h"
#include "game/front/outfit.h"
#include "game/level/level_scene.h"
#include "game/level/level_writer.h"
#include "tests/game/front/front_test_support.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/renderer_test.h"
#include "game/front/front_screen.h"
#include "tests/game/front/front_test_link.h"
#include "tests/support/imgui_frame.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using vessarine::character_stage;
using namespace std::chrono_literals;

struct vessarine::level::prop prop(const std::string& model, glm::vec3 position, float scale = 1.0f)
{
    struct vessarine::level::prop p;
    p.model = model;
    p.position = position;
    p.scale = glm::vec3(scale);
    p.blocks = false;
    return p;
}

class gl_character_stage : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        wardrobe.model = front_test::mixamo_humanoid(assets, "hero.glb");
        assets.write("buildings/hall.gltf", zorl::test::box_gltf({0.6f, 0.2f, 0.2f}, 1.0f, 1.0f, 3.0f));
        assets.write("props/tree.gltf", zorl::test::box_gltf({0.1f, 0.6f, 0.1f}, 0.1f, 0.1f, 0.4f));
        assets.write("props/crate.gltf", zorl::test::box_gltf({0.8f, 0.5f, 0.2f}, 0.3f, 0.3f, 0.6f));
        write_humans(700.0f, true);
    }
    void TearDown() override
    {
        wardrobe.model.reset();
        renderer_test::TearDown();
    }

    void write_humans(float fog_far, bool with_spawn)
    {
        vessarine::level l;
        l.name = "humans";
        l.terrain.size = 40;
        l.terrain.resolution = 8;
        l.terrain.noise.amplitude = 0;
        l.sky.horizon = glm::vec3(0.2f, 0.4f, 0.7f);
        l.fog.far = fog_far;
        l.spawns.clear();
        if (with_spawn)
            l.spawns.push_back({"start", glm::vec3(2.0f, 0.0f, 1.0f), 0.0f, ""});
        l.props = {prop("props/crate.gltf", {-3, 0, -4}), prop("buildings/hall.gltf", {-8, 0, -12}),
                   prop("props/crate.gltf", {3, 0, -4}),  prop("props/tree.gltf", {8, 0, -14}, 12.0f),
                   prop("props/crate.gltf", {-5, 0, -6}), prop("props/crate.gltf", {5, 0, -6}),
                   prop("props/crate.gltf", {0, 0, -8})};
        struct vessarine::level::npc guard;
        guard.id = "guard";
        guard.kind = "villager_wizard";
        l.npcs = {guard};
        std::filesystem::create_directories(levels / "stages");
        vessarine::save_level(l, (levels / "stages/humans.json").string());
    }

    std::unique_ptr<character_stage> make_stage()
    {
        auto stage = std::make_unique<character_stage>(lit, &wardrobe, assets.path().string(), levels.path().string());
        // Every reading of the clock is 2 ms after the one before.
        stage->set_clock([this] { return now += tick; });
        return stage;
    }

    zorl::test::temp_dir assets;
    zorl::test::temp_dir levels;
    front_test::test_wardrobe wardrobe;
    std::chrono::steady_clock::time_point now{};
    std::chrono::nanoseconds tick = 2ms;
};

TEST(character_stage_rules, large_props_and_sides)
{
    EXPECT_TRUE(character_stage::is_large_prop(prop("buildings/a", {})));
    EXPECT_TRUE(character_stage::is_large_prop(prop("buildings/", {})));
    EXPECT_FALSE(character_stage::is_large_prop(prop("buildings", {})));
    EXPECT_FALSE(character_stage::is_large_prop(prop("props/buildings/x", {})));
    EXPECT_TRUE(character_stage::is_large_prop(prop("props/x", {}, 10.0f)));
    EXPECT_FALSE(character_stage::is_large_prop(prop("props/x", {}, 9.99f)));
}

TEST_F(gl_character_stage, loads_slice_by_slice_and_reports_the_missing_side_once)
{
    if (!window)
        GTEST_SKIP();
    auto stage = make_stage();
    for (const char* side : {"Smorcs", "smorcs ", "", "humans"}) {
        stage->set_side(side);
        EXPECT_EQ(stage->current_side_index(), 0u) << side;
    }
    stage->set_side("smorcs");
    EXPECT_EQ(stage->current_side_index(), 1u);
    stage->set_side("humans");
    EXPECT_EQ(stage->clear_colour(), glm::vec3(0.6f));
    EXPECT_EQ(stage->scene(), nullptr);
    stage->update(1.0f); // nothing to sway yet
    EXPECT_EQ(stage->time(), 0.0f);

    const auto& humans = stage->backdrop_at(0);
    const auto& smorcs = stage->backdrop_at(1);
    zorl::test::console_capture console;

    // The level step: scene, camera, horizon colour, props pending large first.
    EXPECT_FALSE(stage->load_slice());
    ASSERT_NE(stage->scene(), nullptr);
    EXPECT_EQ(stage->clear_colour(), glm::vec3(0.2f, 0.4f, 0.7f));
    EXPECT_FALSE(stage->ready());
    ASSERT_EQ(humans.pending.size(), 7u);
    EXPECT_EQ(humans.pending[0].model, "buildings/hall.gltf");
    EXPECT_EQ(humans.pending[1].model, "props/tree.gltf");
    EXPECT_EQ(humans.pending[2].position, glm::vec3(-3, 0, -4)); // the small ones keep their order
    EXPECT_EQ(humans.pending[6].position, glm::vec3(0, 0, -8));
    EXPECT_EQ(humans.level_scene->prop_count(), 0u);
    EXPECT_EQ(smorcs.scene, nullptr); // the other side waits
    const auto ground = humans.level_scene->terrain();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(humans.stand_point, glm::vec3(2.0f, ground->height_at(2.0f, 1.0f), 1.0f));
    ASSERT_NE(humans.camera, nullptr);
    EXPECT_EQ(humans.camera->far_plane(), 750.0f);
    EXPECT_EQ(humans.camera->target(), humans.stand_point);
    EXPECT_EQ(humans.camera->distance(), 4.9f);
    EXPECT_EQ(stage->scene()->camera(), humans.camera);

    // Each large prop alone, then small ones until 6 ms have passed (three at 2 ms a reading).
    const std::uint64_t after_step[] = {1, 2, 5, 7};
    for (std::uint64_t expected : after_step) {
        EXPECT_FALSE(stage->load_slice());
        EXPECT_EQ(humans.next_prop, expected);
        EXPECT_EQ(humans.level_scene->prop_count(), expected);
        EXPECT_FALSE(stage->ready());
        EXPECT_EQ(smorcs.scene, nullptr);
    }
    EXPECT_EQ(console.text().find("character stage"), std::string::npos) << console.text();

    zorl::test::console_capture second;
    // The hero step makes humans ready; the same slice then tries smorcs, which is missing.
    EXPECT_TRUE(stage->load_slice());
    EXPECT_TRUE(stage->ready());
    ASSERT_NE(stage->hero_preview(), nullptr);
    EXPECT_TRUE(humans.pending.empty());
    EXPECT_EQ(humans.next_prop, 7u);
    EXPECT_TRUE(smorcs.failed);
    const std::string missing = (levels / "stages/smorcs.json").string();
    EXPECT_EQ(second.text(),
              "\x1b[31mcharacter stage: could not load,stages/smorcs,--,could not open level " + missing + "\x1b[0m\n");
    // The townsfolk were left out: the scene holds props, hero and ground, no guard.
    EXPECT_EQ(humans.level_scene->prop_count(), 7u);

    zorl::test::console_capture third;
    for (int slice = 0; slice < 3; ++slice)
        EXPECT_TRUE(stage->load_slice());
    stage->set_side("smorcs");
    EXPECT_FALSE(stage->ready());
    EXPECT_EQ(stage->hero_preview(), nullptr);
    EXPECT_TRUE(stage->load_slice());
    stage->set_side("humans");
    // Slices of 100 ms say nothing; one of 101.2 ms says 101.
    tick = 100ms;
    stage->load_slice();
    EXPECT_EQ(third.text().find("character stage"), std::string::npos) << third.text();
    zorl::test::console_capture slow;
    tick = 101200us;
    stage->load_slice();
    EXPECT_EQ(slow.text(), "\x1b[32mcharacter stage: a slice took,101,ms\x1b[0m\n");

    // clear_heroes keeps the heroes, so the stage stays ready.
    stage->clear_heroes();
    EXPECT_TRUE(stage->ready());

    // The sway clock runs only while ready and survives an unload.
    stage->update(0.5f);
    EXPECT_FLOAT_EQ(stage->time(), 0.5f);
    EXPECT_NEAR(humans.camera->yaw(), 1.6f * std::sin(0.21f * 0.5f), 1e-5f);
    EXPECT_NEAR(humans.camera->pitch(), 0.5f * std::sin(0.13f * 0.5f + 1.0f) - 3.0f, 1e-5f);
    // Unloading frees the backdrop's scene, and what the level placed in it.
    const std::weak_ptr<zorl::scene_3d> unloaded = humans.scene;
    stage->unload();
    EXPECT_FALSE(stage->ready());
    EXPECT_EQ(stage->scene(), nullptr);
    EXPECT_TRUE(unloaded.expired()) << "the unloaded backdrop's scene lives on";
    EXPECT_EQ(humans.clear_colour, glm::vec3(0.2f, 0.4f, 0.7f));
    EXPECT_TRUE(smorcs.failed);
    stage->update(0.5f);
    EXPECT_FLOAT_EQ(stage->time(), 0.5f);

    // Loading again reads the level file anew; smorcs is not tried again.
    write_humans(400.0f, false);
    tick = 2ms;
    zorl::test::console_capture again;
    for (int slice = 0; slice < 6 && !stage->ready(); ++slice)
        stage->load_slice();
    EXPECT_TRUE(stage->ready());
    for (int slice = 0; slice < 3; ++slice)
        stage->load_slice();
    EXPECT_EQ(again.text().find("character stage"), std::string::npos) << again.text();
    EXPECT_EQ(humans.camera->far_plane(), 600.0f);
    EXPECT_EQ(humans.stand_point, glm::vec3(0.0f, humans.level_scene->terrain()->height_at(0, 0), 0.0f));
    stage->update(0.25f);
    EXPECT_FLOAT_EQ(stage->time(), 0.75f);
}

TEST_F(gl_character_stage, the_hero_stands_at_the_spawn_point_in_the_picture)
{
    if (!window)
        GTEST_SKIP();
    auto stage = make_stage();
    for (int slice = 0; slice < 10 && !stage->ready(); ++slice)
        stage->load_slice();
    ASSERT_TRUE(stage->ready());
    vessarine::outfit worn;
    stage->hero_preview()->set_look("warrior", "humans", worn);
    ASSERT_NE(stage->hero_preview()->instance(), nullptr);
    stage->update(1.0f / 60.0f);

    auto shown = stage->scene();
    if (!shown->light()) {
        auto sun = std::make_shared<zorl::light>();
        sun->set_rotation({50.0f, 200.0f, 0.0f});
        shown->set_light(sun);
    }
    renderer->set_scene(shown);
    renderer->set_clear_colour(stage->clear_colour());
    renderer->draw_frame();
    const auto pixels = zorl::test::read_pixels(width, height);
    zorl::test::save_png("gl_character_stage_humans", width, height, pixels);

    // The hero stands over the stand point: the column from its knees to its head there
    // differs from the same frame drawn without the hero. The pose it is caught in
    // varies, so the whole column is compared, not one pixel that may fall between limbs.
    const glm::vec3 stand = stage->backdrop_at(0).stand_point;
    glm::vec2 low(0.0f), high(0.0f);
    ASSERT_TRUE(shown->camera()->world_to_screen(stand + glm::vec3(0, 0.4f, 0), glm::vec2(width, height), low));
    ASSERT_TRUE(shown->camera()->world_to_screen(stand + glm::vec3(0, 1.7f, 0), glm::vec2(width, height), high));
    EXPECT_GT(low.x, width * 0.2f);
    EXPECT_LT(low.x, width * 0.8f);
    const int x0 = std::max(0, int(std::min(low.x, high.x)) - 12);
    const int x1 = std::min(width - 1, int(std::max(low.x, high.x)) + 12);
    const int y0 = std::max(0, int(std::min(low.y, high.y)));
    const int y1 = std::min(height - 1, int(std::max(low.y, high.y)));
    std::vector<zorl::test::rgba8> with_hero;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            with_hero.push_back(pixel(x, y));

    stage->hero_preview()->clear();
    renderer->draw_frame();
    int changed = 0;
    std::size_t i = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!zorl::test::near(with_hero[i++], pixel(x, y), 12))
                ++changed;
    EXPECT_GT(changed, 20) << "pixels the hero changes in the column over the stand point, of " << with_hero.size();
    renderer->set_scene(scene);
}

TEST_F(gl_character_stage, the_front_screen_fades_the_stage_in_and_shows_the_chosen_side)
{
    if (!window)
        GTEST_SKIP();
    auto stage = make_stage();
    front_test::fake_link link;
    link.add_hero(1, "Ayla", "humans", "priest", 4);
    link.add_hero(2, "Gruk", "smorcs", "warrior", 9);
    link.st = vessarine::net::connection_state::logged_in;
    vessarine::front_screen screen(&link, "");
    screen.set_stage(stage.get());
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    const auto draw = [&] { screen.draw(ImVec2(1280, 800)); };

    // While the stage loads, nothing fades and the screen's own preview (none) is used.
    ui.step(draw, 3);
    EXPECT_FALSE(screen.stage_shown());
    EXPECT_EQ(screen.stage_fade, 0.0f);
    for (int slice = 0; slice < 10 && !stage->ready(); ++slice)
        stage->load_slice();
    ASSERT_TRUE(stage->ready());
    EXPECT_TRUE(screen.stage_shown());
    EXPECT_EQ(screen.hero_preview(), stage->hero_preview());

    // 0.8 s at 60 frames a second fades it in fully; the chosen hero stands on it.
    ui.step(draw, 24);
    EXPECT_NEAR(screen.stage_fade, 0.5f, 0.02f);
    ui.step(draw, 30);
    EXPECT_EQ(screen.stage_fade, 1.0f);
    EXPECT_NE(stage->hero_preview()->instance(), nullptr);

    // Choosing the smorc turns the stage to its side (which failed to load: not shown).
    screen.chosen_hero = 1;
    ui.step(draw);
    EXPECT_EQ(stage->current_side_index(), 1u);
    EXPECT_FALSE(screen.stage_shown());
    ui.step(draw);
    EXPECT_EQ(screen.stage_fade, 0.0f);

    // Logging out takes the heroes' looks off; the stage stays ready.
    screen.chosen_hero = 0;
    ui.step(draw);
    screen.log_out();
    EXPECT_TRUE(stage->ready());
    EXPECT_EQ(stage->hero_preview()->instance(), nullptr);
}

} // namespace
