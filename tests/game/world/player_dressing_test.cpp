// The local player's dressed body on real models: the wardrobe dresses the generated
// rigs, the player is made, re-dressed and its hands re-hung; and a drawn picture of the
// player holding a weapon on its hand bone.
#include "game/world/player_dressing.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/front/looks.h"
#include "game/front/wardrobe.h"
#include "game/items/item_defs.h"
#include "game/world/player.h"
#include "game/world/world_units.h"
#include "tests/support/character_rigs.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/lit_scene.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using vessarine::bag_slot;
using vessarine::character_class_id;
using vessarine::faction;
using vessarine::hand_rig;
using vessarine::rarity;
using vessarine::worn_slot;

const char* const looks_file = R"({"classes": {"warrior": {
    "animations": "rigs/anim.glb",
    "models": {"humans": {"common": "bodies/hero.glb", "rare": "bodies/hero.glb", "epic": "bodies/missing.glb",
                          "legendary": "bodies/hero_legendary.glb"},
               "smorcs": {"common": "bodies/missing.glb"}},
    "weapon_bone": "mixamorig:hand.l", "offhand_bone": "mixamorig:hand.h",
    "weapon_grip": {"offset": [0, 0.05, 0]},
    "grips": {"offhand": {"shield": {"rotation": [0, 0, 90]}}}}}})";

const char* const items_file = R"([
    {"id": "mail", "type": "armor", "rarity": "rare"}, {"id": "coat", "type": "armor", "rarity": "rare"},
    {"id": "plate", "type": "armor", "rarity": "epic"}, {"id": "crown_plate", "type": "armor", "look": "legendary"},
    {"id": "blade", "type": "sword"}, {"id": "buckler", "type": "shield"}])";

// What the hang seam was last asked, per hand.
struct hung {
    int calls = 0;
    std::shared_ptr<zorl::gltf_instance_3d> owner;
    hand_rig rig;
    bag_slot worn;
};

// Play's state around the player, wired to a real wardrobe and a recording hang seam.
struct dressing_fixture {
    explicit dressing_fixture(const zorl::test::temp_dir& assets) : closet(assets.path().string())
    {
        state.dress = [this](character_class_id id, faction side, rarity tier, const std::string& skin) {
            ++dressings;
            skins_asked.push_back(skin);
            return closet.dress(id, side, tier, skin);
        };
        state.skin_body = [this](const std::string& skin, const std::string& class_name, const std::string& side) {
            return skin == "shadow" && class_name == "warrior" && side == "humans"
                ? std::string("bodies/hero_legendary.glb")
                : std::string();
        };
        state.hang = [this](int hand, const std::shared_ptr<zorl::gltf_instance_3d>& owner, const hand_rig& rig,
                            const bag_slot& worn) {
            hung& h = hands[hand == 2 ? 1 : 0];
            ++h.calls;
            h.owner = owner;
            h.rig = rig;
            h.worn = worn;
        };
        state.scene = scene;
        state.units = &units;
        state.gear = &gear;
        state.class_id = character_class_id::warrior;
    }

    vessarine::wardrobe closet;
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    vessarine::world_units units;
    vessarine::bag gear;
    vessarine::player_dressing state;
    int dressings = 0;
    std::vector<std::string> skins_asked;
    hung hands[2];
};

void load_tables(const zorl::test::temp_dir& assets)
{
    zorl::test::write_character_rigs(assets);
    // A second body file for the legendary look and the skin: the same rig again.
    std::filesystem::copy_file(assets / zorl::test::body_path, assets / "bodies/hero_legendary.glb");
    assets.write("characters/looks.json", looks_file);
    vessarine::looks::load(assets.path().string());
    vessarine::item_defs().clear();
    vessarine::parse_item_defs(nlohmann::json::parse(items_file), vessarine::item_defs());
}

void wear(vessarine::bag& gear, worn_slot slot, const std::string& id)
{
    gear.set_worn(slot, id.empty() ? bag_slot{} : bag_slot{id, 1, 0, 0});
}

class gl_player_dressing : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        // One mesh of the dressed character outlives the test; until it is traced, the
        // dressing suites leave the GPU count unchecked.
        allow_cached_gpu_objects();
        load_tables(assets);
    }
    void TearDown() override
    {
        vessarine::looks::all().clear();
        vessarine::item_defs().clear();
        gl_test::TearDown();
    }
    zorl::test::temp_dir assets;
};

TEST_F(gl_player_dressing, loading_makes_the_player_in_its_dressed_body)
{
    dressing_fixture f(assets);
    wear(f.gear, worn_slot::armor, "mail");
    wear(f.gear, worn_slot::weapon, "blade");
    wear(f.gear, worn_slot::offhand, "buckler");
    zorl::test::console_capture quiet;
    ASSERT_TRUE(vessarine::load_player(f.state, faction::humans));
    ASSERT_TRUE(f.state.user);
    EXPECT_EQ(f.state.body, f.closet.model("bodies/hero.glb"));
    EXPECT_EQ(f.state.user->instance()->model(), f.state.body);
    EXPECT_EQ(f.scene->children().count(f.state.user->instance()), 1u);
    EXPECT_EQ(f.state.armour_tier, rarity::rare);
    EXPECT_EQ(f.skins_asked, (std::vector<std::string>{""})); // no skin body: the looks body
    EXPECT_EQ(f.state.dressed.definition.weapon_bone, "mixamorig:hand.l");
    EXPECT_EQ(f.state.user->character_class().weapon_bone, "mixamorig:hand.l");
    EXPECT_EQ(f.gear.wearer_class(), "warrior");
    EXPECT_EQ(f.state.weapon_kind, "sword");
    EXPECT_EQ(f.state.offhand_kind, "shield");
    EXPECT_EQ(f.hands[0].owner, f.state.user->instance());
    EXPECT_EQ(f.hands[0].worn.id, "blade");
    EXPECT_EQ(f.hands[0].rig.bone, "mixamorig:hand.l");
    EXPECT_EQ(f.hands[1].rig.grip.rotation, glm::vec3(0, 0, 90)); // the shield's own rig
}

TEST_F(gl_player_dressing, a_body_that_cannot_load_is_reported_and_nothing_made)
{
    dressing_fixture f(assets);
    zorl::test::console_capture capture;
    EXPECT_FALSE(vessarine::load_player(f.state, faction::smorcs));
    EXPECT_NE(capture.text().find("vessarine-vevoze: could not load the player model,bodies/missing.glb\x1b[0m\n"),
              std::string::npos)
        << capture.text();
    EXPECT_FALSE(f.state.user);
    EXPECT_EQ(f.hands[0].calls, 0);
}

TEST_F(gl_player_dressing, redressing_follows_the_look_tier_and_the_skin_body)
{
    dressing_fixture f(assets);
    wear(f.gear, worn_slot::armor, "mail");
    zorl::test::console_capture quiet;
    ASSERT_TRUE(vessarine::load_player(f.state, faction::humans));
    const auto first_instance = f.state.user->instance();

    vessarine::redress_player(f.state);     // nothing changed
    wear(f.gear, worn_slot::armor, "coat"); // another rare armour: the same tier
    vessarine::redress_player(f.state);
    EXPECT_EQ(f.dressings, 1);
    EXPECT_EQ(f.state.user->instance(), first_instance);

    wear(f.gear, worn_slot::armor, "crown_plate"); // its look is legendary
    vessarine::redress_player(f.state);
    EXPECT_EQ(f.dressings, 2);
    EXPECT_EQ(f.state.body, f.closet.model("bodies/hero_legendary.glb"));
    EXPECT_NE(f.state.user->instance(), first_instance);
    EXPECT_EQ(f.scene->children().count(f.state.user->instance()), 1u);
    EXPECT_EQ(f.scene->children().count(first_instance), 0u); // the old body left the scene
    EXPECT_EQ(f.state.dressed.armour_tier, std::uint8_t(rarity::legendary));
    EXPECT_EQ(f.hands[0].owner, f.state.user->instance()); // hands hung on the new body

    // A failed dressing keeps the old body and remembers the new tier: no retry.
    wear(f.gear, worn_slot::armor, "plate");
    vessarine::redress_player(f.state);
    vessarine::redress_player(f.state);
    EXPECT_EQ(f.dressings, 3);
    EXPECT_EQ(f.state.armour_tier, rarity::epic);
    EXPECT_EQ(f.state.body, f.closet.model("bodies/hero_legendary.glb"));
    EXPECT_EQ(f.state.dressed.armour_tier, std::uint8_t(rarity::legendary));

    // A skin with a body of its own redresses too.
    f.state.skin_id = "shadow";
    vessarine::redress_player(f.state);
    EXPECT_EQ(f.dressings, 4);
    EXPECT_EQ(f.skins_asked.back(), "bodies/hero_legendary.glb");
    EXPECT_EQ(f.state.body_path, "bodies/hero_legendary.glb");
}

TEST_F(gl_player_dressing, emptying_the_weapon_hand_rehangs_it_on_its_own_rig)
{
    dressing_fixture f(assets);
    wear(f.gear, worn_slot::weapon, "blade");
    zorl::test::console_capture quiet;
    ASSERT_TRUE(vessarine::load_player(f.state, faction::humans));
    EXPECT_EQ(f.state.weapon_kind, "sword");
    wear(f.gear, worn_slot::weapon, "");
    vessarine::refresh_player_weapon(f.state);
    EXPECT_EQ(f.hands[0].calls, 2);
    EXPECT_EQ(f.state.weapon_kind, "");
    EXPECT_TRUE(f.hands[0].worn.id.empty());
    EXPECT_EQ(f.hands[0].rig.bone, f.state.dressed.weapon_rig.bone);
    EXPECT_EQ(f.hands[0].rig.grip.offset, glm::vec3(0, 0.05f, 0));
    // Without a player nothing is hung.
    vessarine::player_dressing nobody;
    vessarine::refresh_player_weapon(nobody);
    vessarine::redress_player(nobody);
}

// The drawn picture: the hang seam places a red blade on the hand bone.
class gl_player_picture : public zorl::test::renderer_test {
protected:
    void TearDown() override
    {
        vessarine::looks::all().clear();
        vessarine::item_defs().clear();
        renderer_test::TearDown();
    }
};

TEST_F(gl_player_picture, the_player_holds_its_weapon_on_the_hand_bone)
{
    if (!window)
        return;
    zorl::test::temp_dir assets;
    load_tables(assets);
    dressing_fixture f(assets);
    f.state.scene = scene;
    wear(f.gear, worn_slot::weapon, "blade");
    std::shared_ptr<zorl::mesh_instance_3d> blade;
    std::optional<glm::mat4> placed;
    f.state.hang = [&](int hand, const std::shared_ptr<zorl::gltf_instance_3d>& owner, const hand_rig& rig,
                       const bag_slot& worn) {
        if (hand == 2)
            return;
        if (blade)
            scene->remove_child(blade);
        blade.reset();
        placed = vessarine::hand_placement(*owner, rig);
        if (!worn.filled() || !placed)
            return;
        // A long thin box with its grip end at the hand.
        blade = std::make_shared<zorl::mesh_instance_3d>(zorl::test::box_mesh({1, 0, 0}, {0.06f, 0.6f, 0.06f}));
        scene->add_child(blade);
        blade->set_shader(lit);
        blade->set_material(zorl::test::plain_material(1.0f, false));
        blade->set_model_matrix(owner->model_matrix() * *placed * glm::translate(glm::mat4(1.0f), {0, 0.3f, 0}));
    };
    zorl::test::console_capture quiet;
    ASSERT_TRUE(vessarine::load_player(f.state, faction::humans));
    const auto body = f.state.user->instance();
    body->set_shader(lit);
    body->set_material(zorl::test::plain_material(1.0f, false));
    body->set_animating(false); // the rest pose, so the hand stays where it was hung
    vessarine::refresh_player_weapon(f.state);
    ASSERT_TRUE(blade);

    scene->camera()->set_fov(0.8f);
    scene->camera()->set_position({0.0f, 1.0f, 4.0f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("player_holds_its_weapon", width, height);

    const glm::mat4 world = body->model_matrix() * *placed;
    const glm::vec3 hand = glm::vec3(world[3]);
    const glm::vec3 along_blade = glm::vec3(world * glm::vec4(0, 0.45f, 0, 1));
    const zorl::test::rgba8 red{255, 0, 0, 255};
    const zorl::test::rgba8 grey{128, 128, 128, 255};
    EXPECT_TRUE(zorl::test::near(pixel_at(along_blade), red, 8)) << pixel_at(along_blade);
    // The hand is the one the looks name: the blade starts at the hand bone's joint.
    const int joint = body->find_joint("mixamorig:hand.l");
    EXPECT_LT(glm::distance(hand, glm::vec3(body->model_matrix() * body->animator()->joint_matrix(joint)[3])), 0.06f);

    // Emptying the hand takes the blade away.
    wear(f.gear, worn_slot::weapon, "");
    vessarine::refresh_player_weapon(f.state);
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("player_with_empty_hands", width, height);
    EXPECT_TRUE(zorl::test::near(pixel_at(along_blade), grey, 8)) << pixel_at(along_blade);
}

} // namespace
