// What makes a level look like a place, in a real GL context: the ground built from
// the level's terrain with its textures through the scene's cache, props of
// generated glTF models through the model cache (file reads counted at the file
// layer), and a small level drawn at noon, at dusk and at midnight with its sky,
// sun, fog and a night-only torch (test-output/level_time_*.png).
#include "engine/files.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/render_object_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/sky.h"
#include "engine/terrain/terrain_3d.h"
#include "game/level/level_scene.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/box_gltf.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <map>
#include <mutex>

namespace {

using zorl::test::box_gltf;
using zorl::test::rgba8;

// Reads the disk and counts the reads of each path.
class content_counting_source : public zorl::files::source {
public:
    std::optional<std::string> read(const std::string& path) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++reads_[path];
        }
        return zorl::files::read_from_disk(path);
    }
    bool exists(const std::string& path) override { return zorl::files::read_from_disk(path).has_value(); }
    int reads_ending(const std::string& tail)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : reads_)
            if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
                n += count;
        return n;
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> reads_;
};

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class level_content : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        source = std::make_shared<content_counting_source>();
        zorl::files::set_source(source);
        assets.write("props/crate.gltf", box_gltf({0.8f, 0.5f, 0.2f}, 1.0f, 1.0f, 2.0f, 1.0f));
        assets.write("Trees/OakTree.gltf", box_gltf({0.2f, 0.6f, 0.2f}, 1.5f, 1.5f, 20.0f));
        assets.write("props/bench.gltf", box_gltf({0.5f, 0.4f, 0.3f}, 1.0f, 0.5f, 1.0f, 0.0f, 3.0f));
    }
    void TearDown() override
    {
        zorl::files::set_source(nullptr);
        renderer_test::TearDown();
    }

    static struct vessarine::level::prop prop(const std::string& model, glm::vec3 position)
    {
        struct vessarine::level::prop p;
        p.model = model;
        p.position = position;
        return p;
    }

    zorl::test::temp_dir assets;
    std::shared_ptr<content_counting_source> source;
};

class gl_level_props : public level_content {};
class gl_level_ground : public level_content {};
class gl_level_daylight : public level_content {};

TEST_F(gl_level_props, props_share_one_read_of_their_model_and_a_failed_model_is_reported_once)
{
    ASSERT_TRUE(window);
    scene->set_shader(lit);
    vessarine::level_scene level(scene, assets.path().string());

    auto landmark = prop("props/crate.gltf", {-5.0f, 0.0f, 0.0f});
    landmark.landmark = true;
    auto turned = prop("props/crate.gltf", {5.0f, 1.0f, 2.0f});
    turned.on_ground = false;
    turned.rotation = {0.0f, 90.0f, 0.0f};
    turned.scale = {2.0f, 1.0f, 1.0f};
    zorl::test::console_capture console;
    for (const auto& p : {landmark, turned, prop("props/none.gltf", {}), prop("", {}), prop("props/none.gltf", {}),
                          prop("Trees/OakTree.gltf", {0.0f, 0.0f, 9.0f}), prop("../outside.gltf", {})})
        level.add_prop(p);
    const std::string lines = console.text();

    EXPECT_EQ(source->reads_ending("props/crate.gltf"), 1);
    EXPECT_EQ(source->reads_ending("props/none.gltf"), 1);
    EXPECT_EQ(source->reads_ending("outside.gltf"), 0); // never leaves the asset folder
    EXPECT_EQ(occurrences(lines, "level: could not load,props/none.gltf,:,model_gltf: failed to load"), 1) << lines;
    EXPECT_EQ(occurrences(lines, "level: could not load,../outside.gltf"), 1) << lines;
    EXPECT_EQ(occurrences(lines, "level: could not load"), 2) << lines;

    ASSERT_EQ(level.prop_count(), 7u);
    ASSERT_EQ(level.prop_blockers.size(), 7u);
    for (std::size_t i : {2u, 3u, 4u, 6u}) {
        EXPECT_FALSE(level.props[i]) << i;
        EXPECT_EQ(level.prop_blockers[i].height, 0.0f) << i;
    }
    EXPECT_EQ(level.model_cache.size(), 4u); // crate, none, tree, outside: an empty path is not cached

    auto first = std::dynamic_pointer_cast<zorl::render_object_3d>(level.props[0]);
    auto second = std::dynamic_pointer_cast<zorl::render_object_3d>(level.props[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->render_layer(), 0);
    EXPECT_FLOAT_EQ(first->fog_limit(), 0.55f);
    EXPECT_EQ(second->render_layer(), 1);
    EXPECT_FLOAT_EQ(second->fog_limit(), 1.0f);
    // Without a terrain an on-ground prop stands at its own height; off the ground exactly where it says.
    EXPECT_EQ(first->position(), glm::vec3(-5.0f, 0.0f, 0.0f));
    EXPECT_EQ(second->position(), glm::vec3(5.0f, 1.0f, 2.0f));

    // The crate's node lifts it by 1: its box is posed, its footprint is not.
    const vessarine::model_bounds crate = level.bounds_of("props/crate.gltf");
    EXPECT_NEAR(crate.min.y, 1.0f, 1e-5f);
    EXPECT_NEAR(crate.max.y, 3.0f, 1e-5f);
    EXPECT_EQ(level.footprint_of("props/crate.gltf"), glm::vec2(1.0f, 1.0f));

    // The turned, stretched crate blocks by its footprint, turned with it.
    const vessarine::blocker_box& box = level.prop_blockers[1];
    EXPECT_FLOAT_EQ(box.yaw, 90.0f);
    EXPECT_FLOAT_EQ(box.footprint_x, 2.0f);
    EXPECT_FLOAT_EQ(box.footprint_z, 1.0f);
    EXPECT_FLOAT_EQ(box.trunk_radius, 0.0f);
    EXPECT_FLOAT_EQ(box.half_x, 2.0f);
    EXPECT_NEAR(box.bottom, 2.0f, 1e-5f);
    EXPECT_NEAR(box.height, 2.0f, 1e-5f);
    // A tree blocks by its trunk: 20 units tall, so 0.6.
    const vessarine::blocker_box& tree = level.prop_blockers[5];
    EXPECT_FLOAT_EQ(tree.trunk_radius, 0.6f);
    EXPECT_FLOAT_EQ(tree.footprint_x, 0.6f);

    // A box whose middle lies 3 along its own x: turned by 90 degrees the ray box's
    // centre lies 3 towards -z of the prop (the offset turns with the yaw).
    auto bench = prop("props/bench.gltf", {0.0f, 0.0f, 20.0f});
    bench.rotation = {0.0f, 90.0f, 0.0f};
    level.add_prop(bench);
    const vessarine::blocker_box& seat = level.prop_blockers.back();
    EXPECT_NEAR(seat.offset_x, 0.0f, 1e-5f);
    EXPECT_NEAR(seat.offset_z, -3.0f, 1e-5f);
    const glm::vec4 middle = level.props.back()->model_matrix() * glm::vec4(3.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(middle.x, seat.position.x + seat.offset_x, 1e-4f);
    EXPECT_NEAR(middle.z, seat.position.z + seat.offset_z, 1e-4f);

    // Too thin to bump into (half extent 0.1 after scaling), or not blocking: no box.
    auto thin = prop("props/crate.gltf", {0.0f, 0.0f, -4.0f});
    thin.scale = {0.1f, 1.0f, 1.0f};
    level.update_prop_blocker(1, thin);
    EXPECT_EQ(level.prop_blockers[1].height, 0.0f);
    EXPECT_EQ(level.prop_blockers[1].footprint_z, 0.0f);
    turned.blocks = false;
    level.update_prop_blocker(1, turned);
    EXPECT_EQ(level.prop_blockers[1].height, 0.0f);
    turned.blocks = true;
    level.update_prop_blocker(1, turned);
    EXPECT_FLOAT_EQ(level.prop_blockers[1].footprint_x, 2.0f);

    // On a terrain lifted to 3, on-ground props stand on it; with bottom_on_ground the
    // lowest corner of the turned box touches it (the crate's posed box starts at 1).
    level.current_terrain = std::make_shared<zorl::terrain_3d>(8, 40.0f);
    level.current_terrain->set_position({0.0f, 3.0f, 0.0f});
    level.place_prop(0, landmark);
    EXPECT_NEAR(level.props[0]->position().y, 3.0f, 1e-5f);
    landmark.bottom_on_ground = true;
    landmark.rotation = {180.0f, 0.0f, 0.0f}; // upside down: the box spans -3..-1
    level.place_prop(0, landmark);
    EXPECT_NEAR(level.props[0]->position().y, 6.0f, 1e-4f);
    level.place_prop(1, turned);
    EXPECT_EQ(level.props[1]->position(), glm::vec3(5.0f, 1.0f, 2.0f));

    // A second level with the same models reads nothing again.
    level.clear();
    {
        zorl::test::console_capture again;
        level.add_prop(prop("props/crate.gltf", {}));
        level.add_prop(prop("props/none.gltf", {}));
        EXPECT_EQ(again.text().find("could not load"), std::string::npos);
    }
    EXPECT_EQ(source->reads_ending("props/crate.gltf"), 1);
    EXPECT_EQ(source->reads_ending("props/none.gltf"), 1);
    level.clear();
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(gl_level_ground, the_ground_reports_its_steps_and_a_missing_texture_is_read_once_across_levels)
{
    ASSERT_TRUE(window);
    scene->set_shader(lit);
    vessarine::level_scene level(scene, assets.path().string());
    struct vessarine::level::terrain t;
    t.resolution = 16;
    t.size = 64.0f;
    t.base_texture = "ground/missing.png";
    for (int i = 0; i < 10; ++i)
        t.paint_layers.push_back({"layer", glm::vec3(0.5f), "ground/layer" + std::to_string(i) + ".png", 8.0f});
    t.paintmap.assign(10, 0);          // does not fit 17 x 17 samples x 10 layers
    t.heightmap.assign(16 * 16, 1.0f); // 16 x 16 values for a 17 x 17 grid

    std::vector<std::pair<float, std::string>> steps;
    std::string first;
    {
        zorl::test::console_capture console;
        level.apply_ground(t, [&](float f, const std::string& text) { steps.emplace_back(f, text); });
        first = console.text();
    }
    const std::vector<std::pair<float, std::string>> want = {{0.03f, "Loading terrain data"},
                                                             {0.06f, "Loading terrain paint"},
                                                             {0.09f, "Loading terrain textures"},
                                                             {0.13f, "Loading terrain heights"}};
    EXPECT_EQ(steps, want);
    EXPECT_EQ(occurrences(first, "Texture::load_from_file(): nothing here"), 9) << first; // base and layers 0..7
    EXPECT_EQ(source->reads_ending("ground/layer8.png") + source->reads_ending("ground/layer9.png"), 0);
    EXPECT_EQ(occurrences(first, "level: the painted ground does not fit this terrain, so it has been ignored"), 1);
    EXPECT_EQ(
        occurrences(first, "level: the sculpted ground does not fit a terrain of,16,tiles, so it has been ignored"), 1)
        << first;
    ASSERT_TRUE(level.terrain());
    EXPECT_FALSE(level.terrain()->sculpted());
    EXPECT_FALSE(level.terrain()->painted());
    EXPECT_EQ(level.terrain_size, 64.0f);
    EXPECT_EQ(scene->children().count(level.terrain()), 1u);

    // The next level uses the same textures: no line, no read.
    level.clear();
    {
        zorl::test::console_capture console;
        level.apply_ground(t, {});
        EXPECT_EQ(console.text().find("nothing here"), std::string::npos) << console.text();
    }
    EXPECT_EQ(source->reads_ending("ground/missing.png"), 1);
    EXPECT_EQ(source->reads_ending("ground/layer0.png"), 1);

    // A texture path that would leave the asset folder is never opened, and is refused once.
    {
        zorl::test::console_capture console;
        EXPECT_FALSE(level.load_texture("../../etc/hostname"));
        EXPECT_FALSE(level.load_texture("../../etc/hostname"));
        EXPECT_EQ(occurrences(console.text(), "level: could not load,../../etc/hostname,:,"), 1) << console.text();
    }
    EXPECT_EQ(source->reads_ending("hostname"), 0);

    // Levelled along a horizon wall, a generated ground keeps the heights the scene
    // baked; a level's own heights are not remembered.
    level.clear();
    struct vessarine::level::horizon_wall wall;
    wall.present = true;
    wall.inset = 4.0f;
    level.keep_horizon_wall(wall);
    t.heightmap.clear();
    t.paint_layers.clear();
    t.noise.amplitude = 3.0f;
    level.apply_ground(t, {});
    ASSERT_TRUE(level.terrain()->sculpted());
    EXPECT_EQ(level.baked_heights, level.terrain()->heights());
    EXPECT_TRUE(level.heights_unchanged());
    std::vector<float> edited = level.terrain()->heights();
    edited[100] += 0.5f;
    ASSERT_TRUE(level.terrain()->set_heights(edited));
    EXPECT_FALSE(level.heights_unchanged());

    level.clear();
    t.heightmap.assign(17 * 17, 2.0f);
    level.apply_ground(t, {});
    EXPECT_TRUE(level.baked_heights.empty());
    EXPECT_FALSE(level.heights_unchanged());

    // The map picture: flat sculpted ground at 2 is evenly lit; no terrain, no picture.
    const auto picture = level.map_picture(64, {});
    ASSERT_EQ(picture.size(), 64u * 64u * 4u);
    const auto top = level.terrain()->map_image(64);
    const auto shade = [](std::uint8_t b) { return static_cast<int>(b / 255.0f * 0.862051f * 255.0f + 0.5f); };
    EXPECT_EQ(picture[4 * (64 * 30 + 30)], shade(top[4 * (64 * 30 + 30)]));
    level.clear();
    EXPECT_TRUE(level.map_picture(64, {}).empty());
    EXPECT_TRUE(scene->children().empty());
}

// A small level: flat ground, a crate, a night-only torch with a flame, a sky, the
// sun light and distance fog matching the sky, drawn at three hours.
TEST_F(gl_level_daylight, the_level_is_bright_at_noon_glows_at_dusk_and_is_dark_with_its_torch_at_midnight)
{
    ASSERT_TRUE(window);
    renderer->bloom().set_enabled(false);
    scene->set_shader(lit);
    auto sun = std::make_shared<zorl::light>();
    scene->set_light(sun);
    vessarine::level_scene level(scene, assets.path().string());

    vessarine::level fixture;
    fixture.terrain.resolution = 16;
    fixture.terrain.size = 80.0f;
    fixture.terrain.generated = false;
    fixture.terrain.checker_first = {0.55f, 0.6f, 0.45f};
    fixture.terrain.checker_second = {0.5f, 0.55f, 0.4f};
    fixture.day_and_night = true;
    // A sunny level: most of the ground's light is the sun's, which the night dims.
    fixture.lighting.sun_color = {1.0f, 0.95f, 0.85f};
    fixture.lighting.ambient = glm::vec3(0.35f);
    fixture.lighting.diffuse = {0.9f, 0.9f, 0.85f};
    fixture.fog.enabled = true;
    fixture.fog.near = 40.0f;
    fixture.fog.far = 200.0f;
    struct vessarine::level::light torch;
    torch.id = "torch";
    torch.position = {2.0f, 1.5f, -6.0f};
    torch.range = 14.0f;
    torch.intensity = 6.0f;
    torch.flame = 1.5f;
    torch.night_only = true;
    fixture.lights = {torch};

    // What applying the level does for these settings.
    level.apply_ground(fixture.terrain, {});
    level.add_prop(prop("props/crate.gltf", {-3.0f, 0.0f, -8.0f}));
    level.build_lights(fixture.lights);
    zorl::fog_settings fog;
    fog.distance_fog_enabled = fixture.fog.enabled;
    fog.distance_fog_near = fixture.fog.near;
    fog.distance_fog_far = fixture.fog.far;
    fog.distance_fog_color = fixture.sky.horizon;
    scene->set_fog(fog);
    level.apply_sky(fixture.sky);
    sun->set_rotation(fixture.lighting.sun_rotation);
    sun->set_ambient(fixture.lighting.ambient);
    sun->set_diffuse(fixture.lighting.diffuse);
    sun->set_specular(fixture.lighting.specular);
    sun->set_colour(fixture.lighting.sun_color);
    level.sky = fixture.sky;
    level.lighting = fixture.lighting;
    level.fog = fog;
    level.fog_matches_background = fixture.fog.match_background;
    level.day_and_night = true;
    ASSERT_TRUE(scene->sky());

    auto camera = scene->camera();
    camera->set_position({0.0f, 3.0f, 4.0f});
    camera->set_rotation({-8.0f, 0.0f, 0.0f});
    camera->set_fov(glm::radians(70.0f));

    struct shot {
        float hour;
        const char* name;
        rgba8 sky, ground, flame;
        zorl::sky_settings settings;
    };
    // The flame's particles are small and move: the warmest pixel around its foot.
    const auto warmest_near = [&](const glm::vec3& world) {
        const glm::ivec2 at = screen(world);
        rgba8 best{};
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const rgba8 c = pixel(at.x + dx, at.y + dy);
                if (int(c.r) - int(c.b) > int(best.r) - int(best.b))
                    best = c;
            }
        return best;
    };
    auto take = [&](float hour, const char* name) {
        level.set_time_of_day(hour);
        renderer->set_clear_colour(scene->sky()->settings().horizon);
        for (int frame = 0; frame < 30; ++frame)
            level.animate(1.0f / 30.0f);
        renderer->draw_frame();
        renderer->draw_frame(); // the particles' clock has run: the flame has risen
        zorl::test::save_framebuffer_png(std::string("level_time_") + name, width, height);
        return shot{hour,
                    name,
                    pixel(width / 2, 6),
                    pixel_at({-6.0f, 0.0f, -3.0f}),
                    warmest_near(torch.position + glm::vec3(0, 0.3f, 0)),
                    scene->sky()->settings()};
    };
    const shot noon = take(12.0f, "1200");
    const shot dusk = take(19.5f, "1930");
    const shot midnight = take(0.0f, "0000");
    const auto brightness = [](rgba8 c) { return int(c.r) + int(c.g) + int(c.b); };

    // Noon: the level's own sky and sun; the torch is out and its flame hidden.
    EXPECT_EQ(noon.settings, fixture.sky);
    EXPECT_GT(brightness(noon.sky), 3 * 120) << noon.sky;
    EXPECT_GT(brightness(noon.ground), 3 * 70) << noon.ground;
    EXPECT_GT(noon.sky.b, noon.sky.r) << noon.sky;

    // Dusk: the horizon glows warm.
    EXPECT_GT(int(dusk.sky.r), int(noon.sky.r)) << dusk.sky;
    EXPECT_LT(int(dusk.sky.b), int(noon.sky.b)) << dusk.sky;

    // Midnight: the sky and the ground are dark, the torch burns.
    EXPECT_LT(brightness(midnight.sky), 3 * 50) << midnight.sky;
    EXPECT_LT(brightness(midnight.ground), brightness(noon.ground) * 2 / 3) << midnight.ground;
    EXPECT_FLOAT_EQ(midnight.settings.stars, 1.0f);
    ASSERT_EQ(level.lights.size(), 1u);
    EXPECT_FLOAT_EQ(level.lights[0].strength, 1.0f);
    EXPECT_TRUE(level.lights[0].light->enabled());
    EXPECT_TRUE(level.lights[0].flame->visible());
    EXPECT_GT(int(midnight.flame.r), int(midnight.flame.b) + 40) << midnight.flame;
    EXPECT_GT(brightness(midnight.flame), brightness(midnight.ground) + 60) << midnight.flame;
    // At noon the torch was dark and its flame hidden: the same spot showed the sky or ground.
    EXPECT_LT(int(noon.flame.r), int(noon.flame.b) + 40) << noon.flame;

    // A night-only light already at the night's strength is left alone (its intensity
    // stays as it was set by hand); at noon it is switched off again.
    level.lights[0].light->set_intensity(99.0f);
    level.set_time_of_day(-24.0f);
    EXPECT_FLOAT_EQ(level.lights[0].light->intensity(), 99.0f);
    level.set_time_of_day(12.0f);
    EXPECT_FALSE(level.lights[0].light->enabled());
    EXPECT_FALSE(level.lights[0].flame->visible());

    // Without day and night the hour changes nothing.
    level.day_and_night = false;
    const zorl::sky_settings before = scene->sky()->settings();
    const glm::vec3 fog_before = scene->fog().distance_fog_color;
    level.set_time_of_day(0.0f);
    EXPECT_EQ(scene->sky()->settings(), before);
    EXPECT_EQ(scene->fog().distance_fog_color, fog_before);
    EXPECT_TRUE(level.lights[0].light->enabled() == false);

    level.clear();
    scene->set_sky(nullptr);
}

} // namespace
