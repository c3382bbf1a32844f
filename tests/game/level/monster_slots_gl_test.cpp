// Monster slots turned into monsters in a real GL context: where they stand (within the
// radius, on the ground or hovering), what the slot overrides of its kind, and the slots
// that make nothing.
#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/level/level_scene.h"
#include "game/level/monster_slots.h"
#include "game/world/monster.h"
#include "game/world/world_units.h"
#include "tests/support/box_gltf.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using zorl::test::box_gltf;

// Runs spawn_slot_monsters against a temporary asset folder and a small global catalogue, then
// reads the results back from units. SetUp must fill the catalogue and build the level before a
// test spawns, and TearDown empties both again because the catalogue outlives the fixture. Tests
// take a default slot, change a few fields and pass it to spawn, while units keeps growing within
// one test.
class gl_monster_slots : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        // The path is relative to the asset folder, which is also the root handed to level_scene,
        // so it has to match model_path below.
        assets.write("monsters/rat.gltf", box_gltf({0.8f, 0.2f, 0.2f}, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, {"Idle", "Walk"}));
        vessarine::catalogue_entry rat;
        rat.name = "rat";
        rat.display_name = "Sewer rat";
        rat.model_path = "monsters/rat.gltf";
        rat.level = 2;
        rat.scale = 0.7f;
        rat.flying = false;
        rat.max_health = 40;
        // Copying rat keeps its health, level and display name, so a difference in a bat's
        // behaviour comes from the flying flag.
        vessarine::catalogue_entry bat = rat;
        bat.name = "bat";
        bat.flying = true;
        vessarine::catalogue_entry ghost = rat;
        ghost.name = "ghost";
        // No such file is written to the folder, so loading this kind fails.
        ghost.model_path = "monsters/missing.gltf";
        vessarine::catalogue() = {rat, bat, ghost};
        level = std::make_unique<vessarine::level_scene>(scene, assets.path().string());
    }
    void TearDown() override
    {
        // Mirrors the early return in SetUp: without a window there is no level or catalogue to
        // undo.
        if (window) {
            // The instances are reached through the monsters, so they must leave the scene before
            // units is cleared.
            for (const auto& member : units.all())
                if (auto m = std::dynamic_pointer_cast<vessarine::monster>(member))
                    scene->remove_child(m->instance());
            units.all().clear();
            level.reset();
            vessarine::catalogue().clear();
        }
        renderer_test::TearDown();
    }

    // New monsters are appended to units, so those from the old size onwards belong to this call.
    // A member of another type would come back as null.
    std::vector<std::shared_ptr<vessarine::monster>> spawn(const struct vessarine::level::monster_slot& slot)
    {
        const std::size_t before = units.all().size();
        vessarine::spawn_slot_monsters({*level, terrain, scene, units}, slot);
        std::vector<std::shared_ptr<vessarine::monster>> made;
        for (std::size_t i = before; i < units.all().size(); ++i)
            made.push_back(std::dynamic_pointer_cast<vessarine::monster>(units.all()[i]));
        return made;
    }
    static struct vessarine::level::monster_slot slot(const std::string& kind)
    {
        struct vessarine::level::monster_slot s;
        s.kind = kind;
        // The height of 5 differs from the expected ground heights, which shows whether a walker
        // wrongly keeps it.
        s.position = {10.0f, 5.0f, -4.0f};
        s.radius = 6;
        s.count = 8;
        return s;
    }

    zorl::test::temp_dir assets;
    std::unique_ptr<vessarine::level_scene> level;
    // Stays null unless a test creates it; the second test relies on that.
    std::shared_ptr<zorl::terrain_3d> terrain;
    vessarine::world_units units;
};

TEST_F(gl_monster_slots, monsters_lie_within_the_radius_on_the_ground_and_a_seed_repeats_them)
{
    ASSERT_TRUE(window);
    terrain = std::make_shared<zorl::terrain_3d>(16, 80.0f);
    zorl::terrain_noise hills;
    hills.amplitude = 4;
    // Uneven ground makes the height check below depend on each monster's own x and z.
    terrain->set_noise(hills);

    std::srand(7);
    const auto made = spawn(slot("rat"));
    ASSERT_EQ(made.size(), 8u);
    for (const auto& m : made) {
        ASSERT_TRUE(m);
        const glm::vec3 at = m->home();
        // Measured in x and z alone, since the height follows the hills; the small margin absorbs
        // float rounding.
        EXPECT_LE(glm::distance(glm::vec2(at.x, at.z), glm::vec2(10.0f, -4.0f)), 6.0f + 1e-4f);
        EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z), 1e-4f) << "walkers stand on the ground";
        EXPECT_FALSE(m->is_flying());
        EXPECT_EQ(m->name(), "Sewer rat");
        EXPECT_FLOAT_EQ(m->max_health(), 40.0f);
        EXPECT_EQ(m->level(), 2);
        EXPECT_FALSE(m->is_boss());
        EXPECT_EQ(m->slot_id(), "rat");
        EXPECT_EQ(m->instance()->render_layer(), 2);
        EXPECT_TRUE(scene->children().count(m->instance()));
    }
    // The same seed gives the same spots; a second call adds as many again.
    std::srand(7);
    const auto again = spawn(slot("rat"));
    ASSERT_EQ(again.size(), 8u);
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i]->home(), made[i]->home());
    EXPECT_EQ(units.all().size(), 16u);
}

TEST_F(gl_monster_slots, what_a_slot_overrides_and_what_makes_nothing)
{
    ASSERT_TRUE(window);
    // No terrain: walkers at height 0 whatever the slot's height; radius 0: on the spot.
    auto exact = slot("rat");
    exact.radius = 0;
    exact.count = 3;
    for (const auto& m : spawn(exact)) {
        EXPECT_EQ(m->home(), glm::vec3(10.0f, 0.0f, -4.0f));
    }

    // Hovering walkers: the hover height with the jitter, flying; named, strong bosses.
    auto hover = slot("rat");
    // Rat is not a flying kind, so the hover height alone must make these fly. With no terrain the
    // base is 0, and a jitter of 0.4 either way gives 2.6 to 3.4.
    hover.hover_height = 3;
    hover.name = "Rat king";
    hover.max_health = 500;
    hover.level = 7;
    hover.boss = true;
    for (const auto& m : spawn(hover)) {
        EXPECT_GE(m->home().y, 2.6f - 1e-5f);
        EXPECT_LE(m->home().y, 3.4f + 1e-5f);
        EXPECT_TRUE(m->is_flying());
        EXPECT_EQ(m->name(), "Rat king");
        EXPECT_FLOAT_EQ(m->max_health(), 500.0f);
        EXPECT_EQ(m->level(), 7);
        EXPECT_TRUE(m->is_boss());
    }
    // A kind that flies with hover height 0 gets the jitter alone.
    for (const auto& m : spawn(slot("bat"))) {
        EXPECT_LE(std::abs(m->home().y), 0.4f + 1e-5f);
        EXPECT_TRUE(m->is_flying());
    }

    const std::size_t before = units.all().size();
    auto none = slot("rat");
    none.count = 0;
    EXPECT_TRUE(spawn(none).empty());
    // A negative count must act like zero, not wrap into a huge unsigned number.
    none.count = -3;
    EXPECT_TRUE(spawn(none).empty());
    EXPECT_TRUE(spawn(slot("unknown")).empty());
    EXPECT_TRUE(spawn(slot("ghost")).empty()) << "a model that does not load makes nothing";
    // Covers all four calls at once, and would also catch units shrinking, which spawn reports as
    // empty.
    EXPECT_EQ(units.all().size(), before);
}

} // namespace
