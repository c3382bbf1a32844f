// Applying whole levels to a level scene in a real GL context: the progress reports
// in their order, a second level replacing the first without leaving anything
// behind (and without reading a file again), the townsfolk standing on the ground
// with their clips, and the portal rings and water surfaces where the level puts them.
#include "engine/files.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/model/animation_clip.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/level/level_reader.h"
#include "game/level/level_scene.h"
#include "game/level/liquids.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

using zorl::test::box_gltf;

// Reads the disk and counts every read.
class counting_source : public zorl::files::source {
public:
    // The lock covers the count alone. The disk is read after it is released, so loads on several
    // threads can overlap while the count stays exact.
    std::optional<std::string> read(const std::string& path) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++reads_;
        }
        return zorl::files::read_from_disk(path);
    }
    // Reads the whole file to learn whether it is there, but goes straight to the disk and so is
    // not counted: reads() tells of read() calls alone.
    bool exists(const std::string& path) override { return zorl::files::read_from_disk(path).has_value(); }
    int reads()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_;
    }

private:
    std::mutex mutex_;
    int reads_ = 0;
};

using report = std::pair<float, std::string>;

// Fixture for levels applied in a GL context: model files are written to a temporary folder and
// every read through the file layer is counted. Without a window SetUp stops early and leaves
// source null and the folder empty, so each test asserts window before it touches anything else.
class gl_level_apply : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        source = std::make_shared<counting_source>();
        // The file layer's source is shared by the whole process. It is set before any test makes
        // its level_scene, so the model loads of that scene go through the counter.
        zorl::files::set_source(source);
        // A villager: its feet 0.9 below its origin, standing in its "Idle".
        assets.write("characters/Wizard.gltf", box_gltf({0.3f, 0.3f, 0.8f}, 0.4f, 0.4f, 2.0f, -0.9f, 0.0f, {"Idle"}));
        // A model of its own whose clips offer a flying idle first.
        assets.write("people/guard.gltf",
                     box_gltf({0.8f, 0.3f, 0.3f}, 0.4f, 0.4f, 2.0f, 0.0f, 0.0f, {"Idle", "Flying_Idle"}));
        assets.write("props/crate.gltf", box_gltf({0.8f, 0.5f, 0.2f}, 1.0f, 1.0f, 2.0f));
        assets.write("props/well.gltf", box_gltf({0.5f, 0.5f, 0.5f}, 1.0f, 1.0f, 1.0f));
    }
    void TearDown() override
    {
        // Runs even when SetUp stopped early. It takes the counting source out before the base
        // class tears down, so the next test does not read through this one's counter.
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
    static struct vessarine::level::npc npc(const std::string& id, const std::string& kind, glm::vec3 position)
    {
        struct vessarine::level::npc p;
        p.id = id;
        p.kind = kind;
        p.position = position;
        return p;
    }
    // Amplitude 0 leaves the ground without hills. Tests that compare heights with height_at raise
    // the amplitude, because on level ground a thing placed at the wrong spot's height would still
    // pass.
    static vessarine::level flat_level()
    {
        vessarine::level l;
        l.terrain.size = 60;
        l.terrain.resolution = 12;
        l.terrain.noise.amplitude = 0;
        return l;
    }
    // A level with one of everything that is placed, and more.
    static vessarine::level busy_level()
    {
        // Other tests count on this content and its order: the prop at index 2 has no file and the
        // npc at index 1 has an unknown kind, so both failures sit among things that load.
        // Changing a list here changes the object counts and the erase and pop_back calls further
        // down.
        vessarine::level l = flat_level();
        l.terrain.noise.amplitude = 3;
        l.props = {prop("props/crate.gltf", {4, 0, 4}), prop("props/crate.gltf", {-4, 0, 4}),
                   prop("props/missing.gltf", {0, 0, 0}), prop("props/well.gltf", {0, 0, -6})};
        l.npcs = {npc("mage", "villager_wizard", {2, 0, 0}), npc("ghost", "villager_ghost", {3, 0, 0})};
        struct vessarine::level::light torch;
        torch.id = "torch";
        // A flame adds a second object beside the light itself, so the torch and the lamp together
        // bring three children to the scene but only two point lights.
        torch.flame = 1;
        struct vessarine::level::light lamp;
        lamp.id = "lamp";
        l.lights = {torch, lamp};
        struct vessarine::level::portal gate;
        // The height of 50 is far above the ground; a ring takes its height from the terrain and
        // not from this value.
        gate.position = {10, 50, 10};
        l.portals = {gate, gate};
        struct vessarine::level::water_area pond;
        l.water = {pond};
        struct vessarine::level::blocker wall_piece;
        l.blockers = {wall_piece};
        // A wall must be more than 10 from the centre. With a terrain of 60 and an inset of 18 it
        // stands at 60 / 2 - 18 = 12, so a flat_level of size 56 or less would have no wall and
        // the tests that need wall_instances would fail.
        l.horizon_wall.present = true;
        return l;
    }

    // Applies the level and returns each progress report in the order it came. The callback refers
    // to the local vector, which works because the reports wanted here all arrive before
    // apply_level returns.
    std::vector<report> apply(vessarine::level_scene& scene_of_level, const vessarine::level& l)
    {
        std::vector<report> reports;
        scene_of_level.apply_level(l, [&](float f, const std::string& text) { reports.emplace_back(f, text); });
        return reports;
    }

    zorl::test::temp_dir assets;
    std::shared_ptr<counting_source> source;
};

// ASSERT_EQ returns from this helper only, which keeps the loop from indexing past the shorter
// list; the calling test carries on with the failure recorded.
void expect_reports(const std::vector<report>& got, const std::vector<report>& wanted)
{
    ASSERT_EQ(got.size(), wanted.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, wanted[i].first, 1e-6f) << i;
        EXPECT_EQ(got[i].second, wanted[i].second) << i;
    }
}

TEST_F(gl_level_apply, reports_its_steps_in_order_with_counted_scenery_and_townsfolk)
{
    ASSERT_TRUE(window);
    vessarine::level_scene level(scene, assets.path().string());

    // A default level has no paint, wall, props or npcs, and the steps for those are left out
    // altogether instead of being reported with a count of zero.
    expect_reports(apply(level, vessarine::level{}),
                   {{0.0f, "Unloading the last level"},
                    {0.03f, "Loading terrain data"},
                    {0.09f, "Loading terrain textures"},
                    {0.13f, "Loading terrain heights"},
                    {0.72f, "Loading lights"},
                    {0.96f, "Loading portals and water"}});

    vessarine::level full = flat_level();
    full.horizon_wall.present = true;
    struct vessarine::level::paint_layer grass;
    grass.name = "grass";
    full.terrain.paint_layers = {grass};
    // With four of each, the counted steps divide their span evenly: scenery starts at 0.2 and
    // moves by 0.5 / 4 = 0.125, townsfolk start at 0.8 and move by 0.15 / 4 = 0.0375. The first
    // item is reported at the start of its span, so the fourth prop stands at 0.575 and not at
    // 0.7.
    for (int i = 0; i < 4; ++i) {
        full.props.push_back(prop("props/crate.gltf", {float(i) * 3, 0, 0}));
        full.npcs.push_back(npc("n" + std::to_string(i), "villager_wizard", {float(i) * 2, 0, 5}));
    }
    zorl::test::console_capture quiet;
    expect_reports(apply(level, full),
                   {{0.0f, "Unloading the last level"},
                    {0.03f, "Loading terrain data"},
                    {0.06f, "Loading terrain paint"},
                    {0.09f, "Loading terrain textures"},
                    {0.13f, "Loading terrain heights"},
                    {0.18f, "Loading the horizon wall"},
                    {0.2f, "Loading scenery  1 / 4"},
                    {0.325f, "Loading scenery  2 / 4"},
                    {0.45f, "Loading scenery  3 / 4"},
                    {0.575f, "Loading scenery  4 / 4"},
                    {0.72f, "Loading lights"},
                    {0.8f, "Loading townsfolk  1 / 4"},
                    {0.8375f, "Loading townsfolk  2 / 4"},
                    {0.875f, "Loading townsfolk  3 / 4"},
                    {0.9125f, "Loading townsfolk  4 / 4"},
                    {0.96f, "Loading portals and water"}});

    // Silence builds the same scene.
    const std::size_t children = scene->children().size();
    // An empty callback has to be accepted and never called. The same level is already in the
    // scene, so an equal child count also shows that applying it again replaces the objects and
    // does not add to them.
    level.apply_level(full, {});
    EXPECT_EQ(scene->children().size(), children);
    EXPECT_EQ(level.townsfolk.size(), 4u);
    EXPECT_EQ(level.prop_count(), 4u);
}

TEST_F(gl_level_apply, a_second_level_leaves_nothing_of_the_first_and_reads_no_file_again)
{
    ASSERT_TRUE(window);
    vessarine::level_scene level(scene, assets.path().string());
    zorl::test::console_capture console;

    const vessarine::level a = busy_level();
    level.apply_level(a, {});
    // Everything of A, held weakly so that nothing here keeps it alive.
    std::vector<std::weak_ptr<zorl::object_3d>> of_a;
    // Weak pointers let the later check tell apart an object that was destroyed, one that
    // something still holds, and one that is still in the scene. Strong ones would keep all of
    // them alive.
    for (const auto& child : scene->children())
        of_a.push_back(child);
    ASSERT_EQ(level.portal_rings.size(), 2u);
    ASSERT_EQ(level.water_surfaces.size(), 1u);
    // Two entries although the ghost's kind is unknown: a failed npc keeps an empty place in the
    // list, and only the mage counts among the scene's children.
    ASSERT_EQ(level.townsfolk.size(), 2u);
    ASSERT_FALSE(level.wall_instances.empty());
    ASSERT_EQ(scene->point_lights().size(), 2u);
    // Terrain, 3 props (one failed), 2 lights and a flame, 1 townsperson, 2 rings, 1 surface, the wall.
    EXPECT_EQ(scene->children().size(), 1u + 3u + 3u + 1u + 2u + 1u + level.wall_instances.size());

    vessarine::level b = flat_level();
    b.props = {prop("props/well.gltf", {1, 0, 1})};
    struct vessarine::level::light lamp;
    lamp.id = "lamp";
    b.lights = {lamp};
    level.apply_level(b, {});
    // Taken after the first application of B, so whatever that one had to read is left out. The
    // second application of the same level must then add nothing to the count.
    const int reads_after_b = source->reads();
    level.apply_level(b, {});
    EXPECT_EQ(source->reads(), reads_after_b) << "the caches serve the same level again";

    // Only B: its terrain, its prop and its light.
    const zorl::object_set now = scene->children();
    EXPECT_EQ(now.size(), 3u);
    EXPECT_TRUE(now.count(level.terrain()));
    EXPECT_TRUE(now.count(level.props[0]));
    EXPECT_TRUE(now.count(level.lights[0].light));
    ASSERT_EQ(scene->point_lights().size(), 1u);
    EXPECT_EQ(scene->point_lights()[0], level.lights[0].light);
    // An expired pointer passes. One that still locks is allowed as well, as something outside the
    // scene may hold the object, as long as it is no longer a child of the scene.
    for (const auto& old : of_a) {
        if (auto still = old.lock()) {
            EXPECT_FALSE(now.count(still)) << "an object of level A is still in the scene";
        }
    }
    EXPECT_TRUE(level.portal_rings.empty());
    EXPECT_TRUE(level.water_surfaces.empty());
    EXPECT_TRUE(level.townsfolk.empty());
    // foot_offsets runs parallel to townsfolk, one entry for each npc, so the two have to be
    // emptied together or the offsets would belong to the wrong people.
    EXPECT_TRUE(level.foot_offsets.empty());
    EXPECT_TRUE(level.wall_instances.empty());
    EXPECT_EQ(level.level_blockers.size(), 0u);
}

TEST_F(gl_level_apply, fog_sky_and_sun_come_from_the_level)
{
    ASSERT_TRUE(window);
    vessarine::level_scene level(scene, assets.path().string());
    vessarine::level l = flat_level();
    l.sky.horizon = {0.9f, 0.4f, 0.2f};
    l.fog.enabled = true;
    l.fog.near = 30;
    l.fog.far = 400;
    // Differs from the sky's horizon on purpose of the check: with match_background set, the
    // horizon colour has to win over this one, and equal colours could not show which was used.
    l.fog.color = {0.1f, 0.2f, 0.3f};
    l.fog.match_background = true;
    struct vessarine::level::fog_bank bank;
    bank.position = {1, 2, 3};
    bank.inner_radius = 5;
    bank.spin = 0.5f;
    l.fog_banks = {bank};
    l.lighting.sun_rotation = {40, 10, 0};
    l.lighting.ambient = {0.2f, 0.3f, 0.4f};
    l.lighting.sun_color = {1, 0.9f, 0.8f};
    l.day_and_night = true;
    level.apply_level(l, {});

    const zorl::fog_settings& fog = scene->fog();
    EXPECT_TRUE(fog.distance_fog_enabled);
    EXPECT_EQ(fog.distance_fog_near, 30.0f);
    EXPECT_EQ(fog.distance_fog_far, 400.0f);
    EXPECT_EQ(fog.distance_fog_color, l.sky.horizon) << "the fog matches the sky behind it";
    ASSERT_EQ(fog.banks.size(), 1u);
    EXPECT_EQ(fog.banks[0].centre, bank.position);
    EXPECT_EQ(fog.banks[0].inner, 5.0f);
    EXPECT_EQ(fog.banks[0].spin, 0.5f);
    // The level scene keeps its own copy of the fog settings next to the scene's, and the matched
    // colour has to reach both.
    EXPECT_EQ(level.fog.distance_fog_color, l.sky.horizon);
    EXPECT_TRUE(level.fog_matches_background);
    EXPECT_TRUE(level.day_and_night);
    ASSERT_TRUE(scene->sky());
    EXPECT_EQ(level.sky.horizon, l.sky.horizon);
    const auto sun = scene->light();
    // Day and night is switched on here, yet right after apply_level the sun still has the level's
    // own rotation and colours. The flag is only carried over to the level scene at this point.
    EXPECT_EQ(sun->rotation(), l.lighting.sun_rotation);
    EXPECT_EQ(sun->ambient(), l.lighting.ambient);
    EXPECT_EQ(sun->diffuse(), l.lighting.diffuse);
    EXPECT_EQ(sun->colour(), l.lighting.sun_color);

    // Applying again with the flag off must bring the level's own colour back, so the horizon
    // colour of the first application may not linger in the settings.
    l.fog.match_background = false;
    level.apply_level(l, {});
    EXPECT_EQ(scene->fog().distance_fog_color, l.fog.color);
    EXPECT_FALSE(level.fog_matches_background);
}

TEST_F(gl_level_apply, townsfolk_keep_their_index_stand_on_their_feet_and_play_their_idle)
{
    ASSERT_TRUE(window);
    vessarine::level_scene level(scene, assets.path().string());
    vessarine::level l = flat_level();
    l.terrain.noise.amplitude = 4;
    auto mage = npc("mage", "villager_wizard", {3, 0, -2});
    // The mage is the plain case: its scale and clip come from its kind, and being on the ground
    // lifts its origin by the distance down to its feet.
    mage.on_ground = true;
    mage.facing = 90;
    auto ghost = npc("ghost", "villager_ghost", {0, 0, 0});
    auto guard = npc("guard", "villager_wizard", {-5, 0, 4});
    // A model set on the npc takes the place of the kind's model, and then the kind's scale and
    // idle clip no longer apply either.
    guard.model = "people/guard.gltf";
    auto big = npc("big", "villager_wizard", {6, 0, 6});
    big.scale = 2;
    big.on_ground = true;
    auto lost = npc("lost", "villager_wizard", {0, 0, 6});
    lost.idle_clip = "Dance";
    // The kind is empty here and the model path alone decides, so the reported failure is about
    // the file and not about the kind.
    auto broken = npc("broken", "", {0, 0, 0});
    broken.model = "people/missing.gltf";
    l.npcs = {mage, ghost, guard, big, lost, broken};

    zorl::test::console_capture console;
    level.apply_level(l, {});
    const std::string lines = console.text();

    ASSERT_EQ(level.townsfolk.size(), 6u);
    ASSERT_EQ(level.foot_offsets.size(), 6u);
    EXPECT_NE(lines.find("level: npc,ghost,wants unknown kind,villager_ghost"), std::string::npos) << lines;
    EXPECT_NE(lines.find("level: npc,lost,wants a clip its model does not have:,Dance"), std::string::npos) << lines;
    EXPECT_NE(lines.find("level: could not load,people/missing.gltf"), std::string::npos) << lines;
    // The ghost and the broken npc fail for different reasons but end alike: an empty pointer and
    // an offset of 0 at their own index, so those after them keep the index they have in the
    // level.
    for (std::size_t failed : {1u, 5u}) {
        EXPECT_FALSE(level.townsfolk[failed]) << failed;
        EXPECT_EQ(level.foot_offsets[failed], 0.0f) << failed;
        EXPECT_FALSE(level.npc_render_object(failed)) << failed;
    }
    // Six npcs make 5 the last index. Asking for 6, one past the end, gives an empty result just
    // as a failed entry does.
    EXPECT_FALSE(level.npc_render_object(6));

    const auto& ground = *level.terrain();
    const auto instance = [&](std::size_t i) {
        return std::dynamic_pointer_cast<zorl::gltf_instance_3d>(level.townsfolk[i]);
    };
    // Turns a missing clip into an empty name, so a figure that stands still makes a failed
    // comparison and not a null dereference. The entry itself must exist, since the instance is
    // not checked here.
    const auto clip_of = [&](std::size_t i) {
        const auto clip = instance(i)->animator()->current_clip();
        return clip ? clip->name : std::string();
    };
    // The villager: its kind's scale and clip, its feet on the ground.
    ASSERT_TRUE(instance(0));
    EXPECT_EQ(instance(0)->scale(), glm::vec3(0.62f));
    EXPECT_EQ(instance(0)->rotation(), glm::vec3(0.0f, 90.0f, 0.0f));
    // The offset is the depth of the feet under the origin times the scale: 0.9 x 0.62 = 0.558. It
    // is kept for each npc so that moving one later can use it again.
    EXPECT_NEAR(level.foot_offsets[0], 0.9f * 0.62f, 1e-5f);
    EXPECT_NEAR(instance(0)->position().y, ground.height_at(3, -2) + 0.9f * 0.62f, 1e-4f);
    EXPECT_EQ(clip_of(0), "Idle");
    EXPECT_EQ(instance(0)->render_layer(), 3);
    // Its own model: scale 1 and the idle clip its clips offer, whatever its kind.
    EXPECT_EQ(instance(2)->scale(), glm::vec3(1.0f));
    // The guard's model lists Idle before Flying_Idle, and the flying one is still taken, so the
    // choice goes by name and not by the order of the clips.
    EXPECT_EQ(clip_of(2), "Flying_Idle");
    // Not on the ground: its origin at the ground's height.
    EXPECT_NEAR(instance(2)->position().y, ground.height_at(-5, 4), 1e-4f);
    // Scale 2 and on the ground: 1.8 above it.
    EXPECT_NEAR(level.foot_offsets[3], 1.8f, 1e-5f);
    // The npc's own scale replaces the kind's and is not multiplied with it: 0.9 x 2 = 1.8, where
    // both together would give 0.9 x 2 x 0.62 = 1.116.
    EXPECT_NEAR(instance(3)->position().y, ground.height_at(6, 6) + 1.8f, 1e-4f);
    // A clip it does not have: placed, standing still.
    ASSERT_TRUE(instance(4));
    // The missing clip is reported once on the console and the figure stays in the scene with no
    // clip running; no other clip is put in its place.
    EXPECT_FALSE(instance(4)->animator()->current_clip());

    level.play_npc_clip(0, "Idle");
    level.play_npc_clip(9, "Idle"); // past the list: nothing

    // Moved townsfolk follow their npcs; extra npcs and failed entries are passed over.
    auto moved = l.npcs;
    moved[0].position = {-8, 0, -8};
    moved[0].facing = 10;
    moved.push_back(npc("extra", "villager_wizard", {1, 0, 1}));
    // The list has seven entries for six figures, two of them empty. Existing figures are moved by
    // index, with the ground's height taken anew at the new spot plus the stored foot offset; the
    // seventh npc gets no figure.
    level.replace_townsfolk(moved);
    EXPECT_NEAR(instance(0)->position().x, -8.0f, 1e-5f);
    EXPECT_NEAR(instance(0)->position().y, ground.height_at(-8, -8) + 0.9f * 0.62f, 1e-4f);
    EXPECT_EQ(instance(0)->rotation().y, 10.0f);
    EXPECT_EQ(level.townsfolk.size(), 6u);
}

TEST_F(gl_level_apply, portal_rings_stand_on_the_ground_and_water_keeps_its_own_height)
{
    ASSERT_TRUE(window);
    vessarine::level_scene level(scene, assets.path().string());
    vessarine::level l = flat_level();
    l.terrain.noise.amplitude = 5;
    struct vessarine::level::portal one, two;
    // The heights of 40 and -3 lie off the ground on both sides, so a ring that kept its portal's
    // height would be caught either way.
    one.position = {5, 40, 5};
    two.position = {-7, -3, 2};
    two.color = {0.2f, 1.0f, 0.4f};
    l.portals = {one, two};
    struct vessarine::level::water_area lake, swamp, ice;
    lake.shape = vessarine::area_shape::rectangle;
    lake.size = {24, 16};
    lake.facing = 30;
    lake.position = {0, 1.5f, 0};
    swamp.kind = vessarine::liquid_kind::swamp;
    swamp.position = {10, -50, 10}; // under the ground, and left there
    ice.kind = vessarine::liquid_kind::ice;
    ice.radius = 7;
    l.water = {lake, swamp, ice};
    level.apply_level(l, {});

    const auto& ground = *level.terrain();
    ASSERT_EQ(level.portal_rings.size(), 2u);
    EXPECT_NEAR(level.portal_rings[0]->position().y, ground.height_at(5, 5), 1e-4f);
    EXPECT_NEAR(level.portal_rings[1]->position().y, ground.height_at(-7, 2), 1e-4f);
    // One step of 1 brings both rings to 216 degrees. Nothing animates after this, so the rebuilt
    // ring further down can only show 216 if the turn was handed over.
    level.animate(1.0f);
    for (const auto& ring : level.portal_rings)
        EXPECT_NEAR(ring->rotation().y, 216.0f, 1e-3f);
    const auto ring = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(level.portal_rings[1]);
    ASSERT_TRUE(ring && ring->mesh());
    EXPECT_EQ(ring->mesh()->vertices().size(), 160u);
    // The colour is baked into the mesh's vertices, here at a quarter of the portal's: {0.05,
    // 0.25, 0.1}. A changed colour therefore needs a rebuilt mesh, not just a changed material.
    EXPECT_EQ(ring->mesh()->vertices()[3].colour, two.color * 0.25f);
    EXPECT_FLOAT_EQ(ring->mesh()->material()->dissolve(), 0.42f);
    EXPECT_FALSE(ring->mesh()->material()->accept_light());

    ASSERT_EQ(level.water_surfaces.size(), 3u);
    const auto surface = [&](std::size_t i) {
        return std::dynamic_pointer_cast<zorl::mesh_instance_3d>(level.water_surfaces[i]);
    };
    EXPECT_EQ(surface(0)->position(), lake.position);
    // The mesh is scaled by half the size on each axis: 24 x 16 gives 12 and 8. The height keeps a
    // scale of 1, as the surface is flat.
    EXPECT_EQ(surface(0)->scale(), glm::vec3(12, 1, 8));
    EXPECT_EQ(surface(0)->rotation(), glm::vec3(0, 30, 0));
    EXPECT_EQ(surface(0)->mesh()->vertices().size(), 25u);
    EXPECT_EQ(surface(1)->position(), swamp.position);
    EXPECT_EQ(surface(1)->scale(), glm::vec3(12, 1, 12));
    // The ice sets a radius and no shape and gets 65 vertices, against 25 for the rectangular
    // lake, so the two shapes do not share a mesh.
    EXPECT_EQ(surface(2)->mesh()->vertices().size(), 65u);
    const auto& lake_row = vessarine::find_liquid(vessarine::liquid_kind::lake);
    const auto& ice_row = vessarine::find_liquid(vessarine::liquid_kind::ice);
    const auto lake_material = surface(0)->material();
    ASSERT_TRUE(lake_material);
    // The fourth number of a liquid's colour is its opacity and goes to dissolve; the first three
    // are the diffuse colour. Reading them from the table keeps this check right when a liquid's
    // colour is changed.
    EXPECT_FLOAT_EQ(lake_material->dissolve(), lake_row.colour[3]);
    EXPECT_FLOAT_EQ(lake_material->waves(), lake_row.waves);
    EXPECT_EQ(lake_material->diffuse(), glm::vec3(lake_row.colour[0], lake_row.colour[1], lake_row.colour[2]));
    EXPECT_FALSE(lake_material->accept_light());
    EXPECT_EQ(lake_material->specular(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(surface(2)->material()->dissolve(), 0.72f);
    EXPECT_FLOAT_EQ(surface(2)->material()->waves(), ice_row.waves);
    EXPECT_TRUE(surface(0)->is_transparent());

    // An edited portal is rebuilt in place and keeps its turn; a bad index changes nothing.
    const auto old = level.portal_rings[0];
    one.radius = 6;
    // The new ring takes over index 0, so index i goes on meaning portal i, and the old ring must
    // leave the scene or both would be drawn.
    level.rebuild_portal(0, one);
    EXPECT_NE(level.portal_rings[0], old);
    EXPECT_FALSE(scene->children().count(old));
    EXPECT_TRUE(scene->children().count(level.portal_rings[0]));
    EXPECT_NEAR(level.portal_rings[0]->rotation().y, 216.0f, 1e-3f);
    const std::size_t before = scene->children().size();
    level.rebuild_portal(2, one);
    // Empties the list's entry only; the ring itself stays a child of the scene. Rebuilding an
    // empty entry must neither make a ring nor remove one, which is why the child count is the
    // same afterwards.
    level.portal_rings[1].reset();
    level.rebuild_portal(1, one);
    EXPECT_FALSE(level.portal_rings[1]);
    EXPECT_EQ(scene->children().size(), before);

    level.rebuild_water({lake});
    ASSERT_EQ(level.water_surfaces.size(), 1u);
    // Three surfaces went and one came, so the scene is two children smaller. Rebuilding the water
    // replaces the whole list and leaves the rings alone.
    EXPECT_EQ(scene->children().size(), before - 2);
}

TEST_F(gl_level_apply, monster_figures_stand_at_their_slots_walkers_never_below_the_ground)
{
    ASSERT_TRUE(window);
    assets.write("monsters/bee.gltf",
                 box_gltf({0.9f, 0.8f, 0.1f}, 0.3f, 0.3f, 0.6f, 0.0f, 0.0f, {"Flying_Idle", "Hit"}));
    vessarine::catalogue_entry bee, rat;
    bee.name = "bee";
    bee.model_path = "monsters/bee.gltf";
    bee.scale = 0.5f;
    bee.flying = true;
    // The rat copies the bee and differs only in its name and in not flying, so any difference in
    // the height of the two figures comes from that flag.
    rat = bee;
    rat.name = "rat";
    rat.flying = false;
    vessarine::catalogue().push_back(bee);
    vessarine::catalogue().push_back(rat);

    vessarine::level_scene level(scene, assets.path().string());
    vessarine::level l = flat_level();
    l.terrain.noise.amplitude = 4;
    // Figures take their height from the terrain, so a level is applied before the first one is
    // placed.
    level.apply_level(l, {});
    const auto& ground = *level.terrain();

    struct vessarine::level::monster_slot low_bee, low_rat, big_rat, ghost;
    low_bee.kind = "bee";
    low_bee.position = {3, 0, 3};
    low_bee.hover_height = -1;
    low_rat = low_bee;
    low_rat.kind = "rat";
    low_rat.position = {-3, 0, 3};
    big_rat = low_rat;
    big_rat.position = {0, 0, -4};
    big_rat.hover_height = 2;
    big_rat.scale = 1.5f;
    big_rat.idle_clip = "Hit";
    ghost.kind = "nothing_of_the_kind";
    level.place_monster_figures({low_bee, ghost, low_rat, big_rat});

    // Unlike townsfolk, an unknown kind leaves no empty entry: four slots give three figures, and
    // the rat from slot 2 stands at index 1. A figure's index is therefore not its slot's index.
    ASSERT_EQ(level.monster_figures.size(), 3u) << "an unknown kind is passed over";
    EXPECT_NEAR(level.monster_figures[0]->position().y, ground.height_at(3, 3) - 1.0f, 1e-4f);
    // Both low slots ask for -1. The flying bee sinks to 1 below the ground, while the walking rat
    // is held at the ground's height; the big rat's hover of 2 is positive and is kept.
    EXPECT_NEAR(level.monster_figures[1]->position().y, ground.height_at(-3, 3), 1e-4f);
    EXPECT_NEAR(level.monster_figures[2]->position().y, ground.height_at(0, -4) + 2.0f, 1e-4f);
    EXPECT_EQ(level.monster_figures[0]->scale(), glm::vec3(0.5f));
    // The slot's scale of 1.5 replaces the catalogue's 0.5; multiplied, they would give 0.75. The
    // slot's idle clip wins over the default in the same way.
    EXPECT_EQ(level.monster_figures[2]->scale(), glm::vec3(1.5f));
    EXPECT_EQ(level.monster_figures[0]->animator()->current_clip()->name, "Flying_Idle");
    EXPECT_EQ(level.monster_figures[2]->animator()->current_clip()->name, "Hit");
    EXPECT_EQ(level.monster_figures[0]->render_layer(), 2);

    // Placing again replaces them; applying another level leaves them be.
    const auto first = level.monster_figures[0];
    level.place_monster_figures({low_rat});
    ASSERT_EQ(level.monster_figures.size(), 1u);
    EXPECT_FALSE(scene->children().count(first));
    // Only another placing removes the figures; apply_level does not touch them, so whoever
    // changes the level has to place them anew or clear them.
    level.apply_level(l, {});
    EXPECT_TRUE(scene->children().count(level.monster_figures[0]));
    // The catalogue is shared by the whole process, so the two kinds are taken out again before
    // other tests look into it.
    vessarine::catalogue().clear();
}

// The showcase level of the fixtures (also what level-view is shown with) read and applied.
TEST_F(gl_level_apply, the_showcase_fixture_is_applied_with_all_it_places)
{
    ASSERT_TRUE(window);
    const vessarine::level l =
        vessarine::load_level((zorl::test::source_dir() / "tests/data/levels/showcase.json").string());
    vessarine::level_scene level(scene, assets.path().string());
    zorl::test::console_capture console;
    std::vector<report> reports = apply(level, l);
    EXPECT_NE(console.text().find("level: npc,stranger,wants unknown kind,villager_nobody"), std::string::npos);
    // Six steps are always reported, the wall adds one and each npc adds one. The stranger of
    // unknown kind counts too, since its step is reported whether or not a figure comes of it.
    EXPECT_EQ(reports.size(), 6u + 1u + 2u); // the wall and two townsfolk
    EXPECT_EQ(level.portal_rings.size(), 2u);
    EXPECT_EQ(level.water_surfaces.size(), 3u);
    EXPECT_EQ(level.lights.size(), 2u);
    ASSERT_EQ(level.townsfolk.size(), 2u);
    EXPECT_TRUE(level.townsfolk[0]);
    EXPECT_FALSE(level.townsfolk[1]);
    EXPECT_FALSE(level.wall_instances.empty());
    EXPECT_EQ(scene->fog().distance_fog_color, l.sky.horizon);
}

} // namespace

namespace {

// Compares pointers, so it answers whether this very object is in the scene and not whether an
// equal one is.
bool scene_holds(zorl::scene_3d& scene, const std::shared_ptr<zorl::object_3d>& object)
{
    for (const auto& child : scene.children())
        if (child == object)
            return true;
    return false;
}

// Edits shown without applying the level again: the placed things of a changed level
// put back over the same ground, wall and sky; props moved where they stand; new
// ground under the placed things; and the clips a model offers.
TEST_F(gl_level_apply, edits_are_shown_without_applying_the_level_again)
{
    ASSERT_TRUE(window);
    vessarine::level_scene level(scene, assets.path().string());
    vessarine::level l = busy_level();
    // Taken out before the level is applied, which leaves the two crates at 0 and 1 and the well
    // at 2.
    l.props.erase(l.props.begin() + 2); // the missing model's line is another test's
    {
        zorl::test::console_capture quiet;
        level.apply_level(l, {});
    }
    // These are copies of shared pointers. They keep the old objects alive after the level scene
    // lets go of them, so a new object cannot turn up at an old address and pass for the same one.
    const auto ground = level.terrain();
    const auto wall = level.wall_instances;
    const auto sky = scene->sky();
    const auto first_crate = level.prop_object(0);
    ASSERT_TRUE(ground && first_crate && sky);
    ASSERT_FALSE(wall.empty());
    const int reads = source->reads();

    // The changed level's props, lights, townsfolk, portals, water and blockers; the
    // ground, the wall and the sky stay, and no file is read again.
    vessarine::level changed = l;
    changed.props = {prop("props/crate.gltf", {8, 0, 8})};
    changed.lights.pop_back();
    changed.npcs.pop_back();
    changed.portals.pop_back();
    changed.water.clear();
    changed.blockers.push_back(changed.blockers.front());
    // The sky and the terrain size are changed in the data as well, and rebuild_placed has to pass
    // over both: the ground of size 60 stays although the level now says 20.
    changed.sky.zenith = {1, 0, 0};
    changed.terrain.size = 20;
    level.rebuild_placed(changed);
    EXPECT_EQ(level.terrain(), ground);
    EXPECT_EQ(level.wall_instances, wall);
    EXPECT_EQ(scene->sky(), sky);
    EXPECT_NE(level.sky.zenith, changed.sky.zenith) << "the sky is not touched";
    EXPECT_FALSE(scene_holds(*scene, first_crate));
    ASSERT_EQ(level.prop_count(), 1u);
    EXPECT_TRUE(scene_holds(*scene, level.prop_object(0)));
    EXPECT_NEAR(level.prop_object(0)->position().x, 8.0f, 1e-4f);
    // Boxes that come from props and blockers that the level lists are kept apart: one prop gives
    // one box here, while level_blockers holds the two listed ones.
    EXPECT_EQ(level.prop_blocker_list().size(), 1u);
    EXPECT_EQ(level.lights.size(), 1u);
    EXPECT_EQ(level.townsfolk.size(), 1u);
    EXPECT_EQ(level.portal_rings.size(), 1u);
    EXPECT_TRUE(level.water_surfaces.empty());
    EXPECT_EQ(level.level_blockers.size(), 2u);
    EXPECT_EQ(source->reads(), reads);

    // Moved props are placed again where they stand, as far as both lists go; the
    // object and its box follow, and nothing is made anew.
    const auto crate = level.prop_object(0);
    // One object stands and two props are given, so only the first is used. The well is not added;
    // a longer list of props needs rebuild_placed.
    level.replace_props({prop("props/crate.gltf", {-8, 0, -6}), prop("props/well.gltf", {1, 0, 1})});
    ASSERT_EQ(level.prop_count(), 1u);
    EXPECT_EQ(level.prop_object(0), crate);
    EXPECT_NEAR(crate->position().x, -8.0f, 1e-4f);
    EXPECT_NEAR(crate->position().z, -6.0f, 1e-4f);
    // The box is a separate record from the object, so both have to be moved, or things would
    // collide with the place where the crate used to stand.
    EXPECT_NEAR(level.prop_blocker_list()[0].position.x, -8.0f, 1e-4f);
    EXPECT_NEAR(level.prop_blocker_list()[0].position.z, -6.0f, 1e-4f);

    // New ground: the old terrain leaves the scene, the new one of the edited size
    // comes with a new wall around it, and the placed things stay.
    struct vessarine::level::terrain edited = changed.terrain;
    edited.size = 80;
    // Only the terrain is passed in, so the wall is built from settings the level scene already
    // holds. At size 80 it stands 80 / 2 - 18 = 22 from the centre; at the 20 of the changed level
    // there would be no room for one.
    level.rebuild_ground(edited);
    ASSERT_TRUE(level.terrain());
    EXPECT_NE(level.terrain(), ground);
    EXPECT_FALSE(scene_holds(*scene, ground));
    EXPECT_TRUE(scene_holds(*scene, level.terrain()));
    EXPECT_FLOAT_EQ(level.terrain()->size(), 80.0f);
    ASSERT_FALSE(level.wall_instances.empty());
    EXPECT_NE(level.wall_instances.front(), wall.front());
    EXPECT_FALSE(scene_holds(*scene, wall.front()));
    EXPECT_EQ(level.prop_object(0), crate);

    // The clips of a model that can carry them; none for one that is not there.
    EXPECT_EQ(level.clip_names_of("people/guard.gltf"), (std::vector<std::string>{"Idle", "Flying_Idle"}));
    // A file that is not there and an empty path both give an empty list, so a caller can show the
    // clips without checking the path first.
    EXPECT_TRUE(level.clip_names_of("props/missing.gltf").empty());
    EXPECT_TRUE(level.clip_names_of("").empty());
}

} // namespace
