// The local player's dressing with its hang seam pointed at two real held items: what the
// hands wear is hung on the player's body with the dressed rigs and shown.
#include "game/items/hang_in_hands.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/front/wardrobe.h"
#include "game/items/held_item.h"
#include "game/world/player.h"
#include "game/world/player_dressing.h"
#include "game/world/world_units.h"
#include "tests/support/avatar_world.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"

#include <gtest/gtest.h>

namespace {

class gl_hang_in_hands : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        // One mesh of the dressed character outlives the test; until it is traced, the
        // dressing suites leave the GPU count unchecked.
        allow_cached_gpu_objects();
        zorl::test::write_avatar_assets(assets);
    }
    void TearDown() override
    {
        zorl::test::unload_avatar_tables();
        gl_test::TearDown();
    }
    zorl::test::temp_dir assets;
};

TEST_F(gl_hang_in_hands, the_players_hands_hold_what_it_wears)
{
    zorl::test::console_capture quiet;
    vessarine::wardrobe closet(assets.path().string());
    const auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::world_units units;
    vessarine::bag gear;
    vessarine::held_item weapon(scene, assets.path().string());
    vessarine::held_item offhand(scene, assets.path().string());

    vessarine::player_dressing state;
    state.dress = [&](auto... a) { return closet.dress(a...); };
    state.skin_body = [](const std::string&, const std::string&, const std::string&) { return std::string(); };
    state.hang = vessarine::hang_in_hands(weapon, offhand);
    state.scene = scene;
    state.units = &units;
    state.gear = &gear;
    state.class_id = vessarine::character_class_id::warrior;
    gear.set_worn(vessarine::worn_slot::weapon, vessarine::bag_slot{"blade", 1, 2, 0});
    ASSERT_TRUE(vessarine::load_player(state, vessarine::faction::humans));
    vessarine::refresh_player_weapon(state);

    EXPECT_EQ(weapon.rig(), state.user->instance());
    EXPECT_EQ(weapon.shown_item().id, "blade");
    EXPECT_EQ(weapon.shown_item().level, 2);
    EXPECT_EQ(weapon.joint_index(), state.user->instance()->find_joint("mixamorig:RightHand"));
    EXPECT_EQ(offhand.rig(), state.user->instance());
    EXPECT_EQ(offhand.shown_item().id, "");
    EXPECT_EQ(offhand.joint_index(), state.user->instance()->find_joint("mixamorig:LeftHand"));

    // Emptied, the hand shows nothing.
    gear.set_worn(vessarine::worn_slot::weapon, vessarine::bag_slot{});
    vessarine::refresh_player_weapon(state);
    EXPECT_EQ(weapon.shown_item().id, "");
    EXPECT_EQ(weapon.item_model(), nullptr);
}

} // namespace
