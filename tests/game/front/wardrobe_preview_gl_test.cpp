// The previews' wardrobe seam on the real wardrobe, looks and held items: the dressing for
// an armour's look tier with its grips in the record, the portrait turn, the glow, and
// hands that hang real items on the preview's instance.
#include "game/front/wardrobe_preview.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/scene_3d.h"
#include "game/front/outfit.h"
#include "game/front/skin_catalogue.h"
#include "game/front/wardrobe.h"
#include "game/world/character_model.h"
#include "tests/support/avatar_world.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"

#include <gtest/gtest.h>

namespace {

class gl_wardrobe_preview : public zorl::test::gl_test {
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

TEST_F(gl_wardrobe_preview, dresses_by_the_armour_tier_and_hangs_real_items)
{
    zorl::test::console_capture quiet;
    vessarine::wardrobe closet(assets.path().string());
    vessarine::wardrobe_preview seam(closet);

    const auto common = seam.dress(vessarine::character_class_id::warrior, vessarine::faction::humans, "tunic", "");
    const auto rare = seam.dress(vessarine::character_class_id::warrior, vessarine::faction::humans, "mail", "");
    ASSERT_TRUE(common.model && rare.model);
    EXPECT_EQ(common.model, closet.model("bodies/hero.glb"));
    EXPECT_EQ(rare.model, closet.model("bodies/hero_rare.glb"));
    EXPECT_EQ(common.idle_clip, "Idle");
    const auto* record = std::any_cast<vessarine::character_model>(&rare.record);
    ASSERT_TRUE(record != nullptr);
    EXPECT_EQ(record->armour_tier, 1);
    EXPECT_EQ(record->weapon_rig.bone, "mixamorig:RightHand");
    const auto skinned =
        seam.dress(vessarine::character_class_id::warrior, vessarine::faction::humans, "tunic", "bodies/shadow.glb");
    EXPECT_EQ(skinned.model, closet.model("bodies/shadow.glb"));
    const auto missing = seam.dress(vessarine::character_class_id::warrior, vessarine::faction::humans, "plate", "");
    EXPECT_EQ(missing.model, nullptr);
    EXPECT_FLOAT_EQ(seam.portrait_turn("nobody"), 0.0f);

    const auto scene = std::make_shared<zorl::scene_3d>();
    const auto body = common.model->make_gltf_instance();
    scene->add_child(body);
    auto hands = seam.make_hands(scene, assets.path().string());
    vessarine::outfit worn;
    worn.weapon = "blade";
    worn.offhand = "staff";
    hands->hold(body, common, worn);
    hands->update(0.0f);
    EXPECT_EQ(scene->children().size(), 3u); // the body and both items
    hands->detach();
    EXPECT_EQ(scene->children().size(), 1u);

    // The glow: a skin with the stronger sheen gives its own.
    const vessarine::skin* garb = vessarine::skin_catalogue::find("shadow_garb");
    ASSERT_TRUE(garb != nullptr);
    seam.apply_glow(*body, "tunic", garb);
    EXPECT_FLOAT_EQ(body->sheen_strength(), garb->sheen_amount);
    EXPECT_EQ(body->sheen_colour(), garb->sheen_colour);
}

} // namespace
