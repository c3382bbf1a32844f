// The unit lookups of the visuals on real units: a monster, the local player with a held
// staff, and other players' avatars holding a staff or a bow, hidden, far from their
// model, or gone.
#include "game/world/unit_lookups.h"

#include "engine/model/gltf_instance_3d.h"
#include "game/items/held_item.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "tests/support/avatar_world.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using vessarine::unit;
using zorl::test::avatar_entry;

void expect_near(const glm::vec3& got, const glm::vec3& want, const char* what)
{
    EXPECT_LT(glm::distance(got, want), 1e-4f) << what << ": " << got.x << "," << got.y << "," << got.z;
}

class gl_unit_lookups : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        // One mesh of the dressed character outlives the test; until it is traced, the
        // dressing suites leave the GPU count unchecked.
        allow_cached_gpu_objects();
        zorl::test::write_avatar_assets(assets);
        world = std::make_unique<zorl::test::avatar_world>(assets);
        sources.avatar = [this](std::uint32_t id) { return world->others.visuals_of(id); };
        sources.player_weapon = [this]() -> const vessarine::held_item* { return player_item.get(); };
    }
    void TearDown() override
    {
        player_item.reset();
        world.reset();
        zorl::test::unload_avatar_tables();
        gl_test::TearDown();
    }
    void step()
    {
        zorl::test::console_capture quiet;
        world->step();
    }

    zorl::test::temp_dir assets;
    std::unique_ptr<zorl::test::avatar_world> world;
    std::unique_ptr<vessarine::held_item> player_item;
    vessarine::unit_lookup_sources sources;
};

TEST_F(gl_unit_lookups, instances_of_monsters_players_and_avatars)
{
    const auto body = world->dresser.model("bodies/hero.glb");
    ASSERT_TRUE(body);
    const auto wolf = std::make_shared<vessarine::monster>("Wolf", body, glm::vec3(4, 0, 4), "Idle", "RecieveHit",
                                                           "Death", "Slash", "Walk", 50.0f, 1.0f);
    const auto user = std::make_shared<vessarine::player>(vessarine::character_class_id::warrior, body,
                                                          vessarine::faction::humans, nullptr);
    world->client.players().push_back(avatar_entry(7, "Gorm"));
    step();
    const std::shared_ptr<unit> gorm = world->find(7)->unit;
    const auto lookups = vessarine::make_unit_lookups(sources);

    EXPECT_EQ(lookups.instance_of_unit(wolf), wolf->instance());
    EXPECT_TRUE(wolf->instance() != nullptr);
    EXPECT_EQ(lookups.instance_of_unit(user), user->instance());
    EXPECT_EQ(lookups.instance_of_unit(gorm), nullptr);
    EXPECT_EQ(lookups.instance_of_unit(nullptr), nullptr);
    EXPECT_EQ(lookups.instance_of_unit_with_avatars(gorm), world->find(7)->instance);
    EXPECT_EQ(lookups.instance_of_unit_with_avatars(wolf), wolf->instance());
    EXPECT_EQ(lookups.instance_of_unit_with_avatars(nullptr), nullptr);
    expect_near(lookups.casting_point_of_unit(nullptr), glm::vec3(0.0f), "no unit");
    expect_near(lookups.casting_point_of_unit(wolf), wolf->aim_point(), "a monster");

    // The record gone, the unit still held by someone: no instance.
    world->client.players().clear();
    step();
    EXPECT_EQ(lookups.instance_of_unit_with_avatars(gorm), nullptr);
    expect_near(lookups.casting_point_of_unit(gorm), gorm->aim_point(), "a gone avatar");
}

TEST_F(gl_unit_lookups, casting_points_from_the_hand_within_three_metres)
{
    auto& list = world->client.players();
    list.push_back(avatar_entry(7, "Gorm", 2, 0));
    list.back().weapon = "staff";
    list.push_back(avatar_entry(8, "Hild", -2, 0));
    list.back().weapon = "bow";
    step();
    step(); // posed items know their grip and tip
    auto* gorm = world->find(7);
    auto* hild = world->find(8);
    const std::optional<glm::vec3> tip = gorm->weapon.tip_position();
    const std::optional<glm::vec3> grip = hild->weapon.grip_position();
    ASSERT_TRUE(tip && grip);
    ASSERT_TRUE(hild->weapon.is_bow());
    expect_near(vessarine::casting_point_of_unit(gorm->unit, sources), *tip, "a staff's tip");
    expect_near(vessarine::casting_point_of_unit(hild->unit, sources), *grip, "a bow's grip");

    // The same tip 1.2 m from the aim point counts; 3.5 m away it belongs to a model far
    // from its unit.
    for (const float away : {1.2f, 3.5f}) {
        gorm->unit->set_position(*tip + glm::vec3(away, 0, 0) - glm::vec3(0, 0.6f, 0));
        const glm::vec3 want = away < 3 ? *tip : gorm->unit->aim_point();
        expect_near(vessarine::casting_point_of_unit(gorm->unit, sources), want, away < 3 ? "near" : "far");
    }

    // A hidden avatar casts from its aim point.
    vessarine::status_effect hiding;
    hiding.kind = vessarine::status_kind::hidden;
    hiding.seconds_left = 30;
    list[1].statuses.add(hiding);
    step();
    step();
    ASSERT_TRUE(hild->hidden);
    expect_near(vessarine::casting_point_of_unit(hild->unit, sources), hild->unit->aim_point(), "hidden");

    // The local player casts from the tip of its own weapon.
    const auto user = std::make_shared<vessarine::player>(vessarine::character_class_id::warrior,
                                                          world->dresser.model("bodies/hero.glb"),
                                                          vessarine::faction::humans, nullptr);
    player_item = std::make_unique<vessarine::held_item>(world->scene, assets.path().string());
    player_item->hang_on_rig(user->instance(), gorm->model.weapon_rig);
    player_item->show(vessarine::bag_slot{"staff", 1, 0, 0});
    player_item->update(0);
    ASSERT_TRUE(player_item->tip_position());
    const float reach = glm::distance(*player_item->tip_position(), user->aim_point());
    const glm::vec3 want = reach <= 3 ? *player_item->tip_position() : user->aim_point();
    expect_near(vessarine::casting_point_of_unit(user, sources), want, "the local player");
    EXPECT_LT(reach, 3.0f);
}

} // namespace
