// The wardrobe on real models: two generated humanoid rigs, loaded, matched, retargeted
// and dressed by the engine's own model and retargeting classes.
#include "game/front/wardrobe.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/humanoid.h"
#include "engine/model/retarget.h"
#include "engine/model/model_gltf.h"
#include "game/front/looks.h"
#include "game/items/item_defs.h"
#include "tests/support/character_rigs.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using vessarine::character_class_id;
using vessarine::faction;
using vessarine::rarity;
namespace looks = vessarine::looks;

// Exact comparison, so this asks whether an orientation was left untouched rather than whether it
// is close to no turn. The negated quaternion (-1, 0, 0, 0) is the same rotation but fails here.
bool is_identity(const glm::quat& q) { return q == glm::quat(1, 0, 0, 0); }

// Counts occurrences that may overlap, since each search restarts one character after the last
// hit: "aa" is found twice in "aaa". The tests use it to show that a message was printed exactly
// once, which a plain find could not tell.
std::size_t wardrobe_count_of(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// Gives each test a GL context, a temporary asset folder holding the generated rigs, and item
// definitions for one bow, one sword and one shield. Looks and item definitions live in shared
// tables outside the fixture, so TearDown has to empty them or the next test would start with this
// one's data.
class gl_wardrobe : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        zorl::test::write_character_rigs(assets);
        // The longbow and the buckler supply the kinds "bow" and "shield" that the look's grips
        // are keyed by. The blade is there as an item whose kind has no grip of its own.
        vessarine::item_defs().clear();
        vessarine::parse_item_defs(nlohmann::json::parse(R"([
            {"id": "longbow", "type": "bow"}, {"id": "blade", "type": "sword"}, {"id": "buckler", "type": "shield"}])"),
                                   vessarine::item_defs());
    }
    void TearDown() override
    {
        looks::all().clear();
        vessarine::item_defs().clear();
        gl_test::TearDown();
    }

    // The warrior in the fixture body, with the given "animations" value.
    void warrior_look(const std::string& animations)
    {
        // The argument is pasted in as raw JSON, so a caller passes either a quoted string or an
        // array, brackets and quotes included. The human body exists in the asset folder and the
        // smorc one does not, which gives the tests a look whose body fails to load.
        assets.write("characters/looks.json",
                     R"({"classes": {"warrior": {
            "animations": )" +
                         animations + R"(,
            "models": {"humans": {"common": "bodies/hero.glb"}, "smorcs": {"common": "bodies/missing.glb"}},
            "weapon_bone": "mixamorig:hand.l", "offhand_bone": "mixamorig:hand.h",
            "weapon_grip": {"offset": [0, 0.1, 0], "scale": 1.5},
            "clips": {"idle": "Idle", "walk": "Walk"},
            "grips": {"weapon": {"bow": {"rotation": [0, 90, 0]}}, "offhand": {"shield": {"bone": "mixamorig:forearm.h"}}}}}})");
        looks::load(assets.path().string());
        // An ASSERT inside a helper returns from the helper only. The calling test is marked as
        // failed but carries on.
        ASSERT_EQ(looks::all().size(), 1u);
    }

    zorl::test::temp_dir assets;
};

// Dresses the same class twice through one wardrobe and checks that the body is loaded once, that
// clips are borrowed once, and that the look's fields reach the rigs.
TEST_F(gl_wardrobe, two_dressings_share_one_body_and_borrow_once)
{
    warrior_look(R"(["rigs/anim.glb"])");
    vessarine::wardrobe closet(assets.path().string());
    zorl::test::console_capture capture;
    const auto first = closet.dress(character_class_id::warrior, faction::humans, rarity::common, "");
    // The look lists neither monsters nor an epic body, yet the result is the human common one: a
    // missing faction or rarity falls back instead of giving no model.
    const auto second = closet.dress(character_class_id::warrior, faction::monsters, rarity::epic, "");
    const std::string printed = capture.text();

    ASSERT_TRUE(first.model);
    // Pointer equality: both results must hold the very same model object, not two loads of one
    // file.
    EXPECT_EQ(first.model, second.model);
    EXPECT_EQ(first.model, closet.model("bodies/hero.glb"));
    // Two clips are borrowed although the rig offers three names, because Idle is already in the
    // body. A count of 1 shows that the second dressing did not borrow again.
    EXPECT_EQ(wardrobe_count_of(printed, "wardrobe:,bodies/hero.glb,borrowed,2,clips from,rigs/anim.glb"), 1u)
        << printed;
    // The body's own Idle wins over the lent one.
    EXPECT_EQ(first.model->clip_names(), (std::vector<std::string>{"Idle", "Walk", "Spell1"}));
    const auto instance = second.model->make_gltf_instance();
    // A borrowed clip has to be playable by name on an instance, not merely be listed by the
    // model.
    EXPECT_TRUE(instance->animator()->play("Walk", true));

    EXPECT_EQ(first.definition.model_path, "bodies/hero.glb");
    // The tier follows the rarity asked for, even though the body fell back to the common one.
    EXPECT_EQ(second.armour_tier, std::uint8_t(rarity::epic));
    EXPECT_EQ(first.weapon_rig.bone, "mixamorig:hand.l");
    // A look hangs the weapon on a bone, so the node name stays empty. The built-in classes fill
    // it in instead, as the rogue test shows.
    EXPECT_TRUE(first.weapon_rig.node.empty());
    EXPECT_TRUE(first.weapon_rig.strip_bone_scale);
    EXPECT_EQ(first.weapon_rig.grip.scale, 1.5f);
    // The shield entry under "grips" names its own bone, which replaces the look's general
    // off-hand bone for that kind only.
    EXPECT_EQ(first.offhand_rigs.at("shield").bone, "mixamorig:forearm.h");
    // The grips were authored on another rig: every hand is turned to the body's.
    EXPECT_FALSE(is_identity(first.weapon_rig.orientation));
    EXPECT_FALSE(is_identity(first.offhand_rig.orientation));
    EXPECT_FALSE(is_identity(first.weapon_rigs.at("bow").orientation));
    EXPECT_NEAR(glm::length(first.weapon_rig.orientation), 1.0f, 1e-5f);
    // Compared exactly, because both dressings use the same shared body. A correction applied on
    // top of an earlier one would make the second orientation differ.
    EXPECT_EQ(first.weapon_rig.orientation, second.weapon_rig.orientation);
}

// Recomputes the rest-pose difference between the animation rig and the body with the engine's own
// functions, then checks that the wardrobe's orientation is its inverse. The look gives
// "animations" as a bare string here, so that form is covered besides the array.
TEST_F(gl_wardrobe, the_grip_correction_undoes_the_rest_turn)
{
    warrior_look(R"("rigs/anim.glb")");
    vessarine::wardrobe closet(assets.path().string());
    zorl::test::console_capture quiet;
    const auto dressed = closet.dress(character_class_id::warrior, faction::humans, rarity::common, "");
    const auto body = closet.model("bodies/hero.glb");
    const auto rig = closet.model("rigs/anim.glb");
    // Argument order matters: the rig comes first and the body second. The resulting map is
    // indexed by body joint and holds the matching rig joint, or a negative number where there is
    // none.
    const auto map = zorl::match_humanoid_joints(*rig->skeleton(), *body->skeleton());
    const int hand = body->skeleton()->find_joint("mixamorig:hand.l");
    const glm::quat q = zorl::joint_rest_correction(*rig->skeleton(), *body->skeleton(), map, hand);
    // If the orientation is the inverse of q, the product is no rotation at all.
    const glm::quat product = dressed.weapon_rig.orientation * q;
    ASSERT_GE(map[std::size_t(hand)], 0);
    // Without a real difference between the two rest poses, an uncorrected orientation would also
    // pass the check below.
    ASSERT_FALSE(is_identity(q));
    // The absolute value accepts both (1, 0, 0, 0) and (-1, 0, 0, 0), which are the same rotation.
    // For a unit quaternion, w at 1 or -1 leaves nothing for x, y and z.
    EXPECT_NEAR(std::abs(product.w), 1.0f, 1e-5f);
    // A bone the body lacks keeps the identity.
    vessarine::hand_rig lost;
    lost.bone = "no such bone";
    // Called directly with a bone name the skeleton cannot find, which no look in this fixture
    // would produce.
    vessarine::wardrobe::correct_grip(*body, *rig, map, lost);
    EXPECT_TRUE(is_identity(lost.orientation));
}

// A skin whose file is missing must not leave the character without a body. The look's own body
// stands in, and the failure is printed for the first request only.
TEST_F(gl_wardrobe, a_missing_skin_body_is_reported_once_and_the_looks_body_used)
{
    warrior_look(R"(["rigs/anim.glb"])");
    vessarine::wardrobe closet(assets.path().string());
    std::string printed;
    {
        // The inner scope ends this capture before the next one begins, so the output of the
        // second dressing is judged alone.
        zorl::test::console_capture capture;
        const auto dressed = closet.dress(character_class_id::warrior, faction::humans, rarity::rare, "skins/gone.glb");
        printed = capture.text();
        EXPECT_EQ(dressed.model, closet.model("bodies/hero.glb"));
    }
    // The escape sequence switches the terminal to red. Counting it shows there was a single
    // error, whereas the borrowing message may appear beside it without that colour.
    EXPECT_EQ(wardrobe_count_of(printed, "\x1b[31m"), 1u) << printed;
    EXPECT_EQ(wardrobe_count_of(printed, "wardrobe: could not load,skins/gone.glb,-,model_gltf: failed to load"), 1u)
        << printed;
    zorl::test::console_capture capture;
    const auto again = closet.dress(character_class_id::warrior, faction::humans, rarity::rare, "skins/gone.glb");
    // Nothing at all may be printed: the failed path is remembered, and the look's body already
    // has its borrowed clips.
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(again.model, closet.model("bodies/hero.glb"));
}

// Checks that a path is turned down for its form, before any question of whether the file exists
// or loads.
TEST_F(gl_wardrobe, paths_that_leave_the_asset_folder_are_refused)
{
    warrior_look(R"(["rigs/anim.glb"])");
    // This file lies one level above the folder given to the wardrobe, so "../outside.glb" points
    // at something that exists. The refusal therefore cannot come from a missing file.
    assets.write("outside.glb", "not read");
    vessarine::wardrobe closet((assets / "characters").string());
    for (const char* path : {"../outside.glb", "/etc/passwd", "bodies\\hero.glb"}) {
        SCOPED_TRACE(path);
        zorl::test::console_capture capture;
        EXPECT_FALSE(closet.model(path));
        EXPECT_FALSE(closet.model(path)); // once only
        // The reason text is part of the match, which keeps this apart from the "model_gltf:
        // failed to load" message of an ordinary missing file.
        EXPECT_EQ(wardrobe_count_of(capture.text(),
                                    "wardrobe: could not load," + std::string(path) +
                                        ",-,not a relative path inside the asset folder"),
                  1u)
            << capture.text();
    }
}

// The skin replaces only the model that is shown. The definition keeps naming the look's body, and
// clips are borrowed for the skin alone.
TEST_F(gl_wardrobe, a_skin_body_is_dressed_while_the_definition_names_the_looks_body)
{
    warrior_look(R"(["rigs/anim.glb"])");
    // The skin is a copy of the animation rig under another name.
    assets.write("skins/shadow.glb", [&] {
        // The same joint prefix lets the joints be matched by name, while the smaller size makes
        // it a different body.
        zorl::test::rig_options o;
        o.prefix = "mixamorig:";
        o.size = 0.9f;
        const auto s = zorl::test::make_humanoid_rig(o);
        return zorl::test::humanoid_gltf(s, {}, "Shadow").glb();
    }());
    vessarine::wardrobe closet(assets.path().string());
    zorl::test::console_capture capture;
    const auto dressed = closet.dress(character_class_id::warrior, faction::humans, rarity::common, "skins/shadow.glb");
    EXPECT_EQ(dressed.model, closet.model("skins/shadow.glb"));
    EXPECT_EQ(dressed.definition.model_path, "bodies/hero.glb");
    EXPECT_TRUE(closet.has_borrowed("skins/shadow.glb"));
    // The look's body was not dressed here, so no clips were added to it. Borrowing belongs to a
    // model path, not to a class.
    EXPECT_FALSE(closet.has_borrowed("bodies/hero.glb"));
    // Three clips are borrowed, against two for the hero body, because this skin has no Idle of
    // its own to keep.
    EXPECT_NE(capture.text().find("wardrobe:,skins/shadow.glb,borrowed,3,clips from,rigs/anim.glb"), std::string::npos)
        << capture.text();
}

// The first animations file serves as the rig the grips were authored on. Both cases must leave
// the grips uncorrected: in one that rig is the body itself, in the other there is no rig.
TEST_F(gl_wardrobe, borrowing_and_correction_depend_on_the_first_animations_file)
{
    const struct {
        const char* animations;
        const char* borrowed_line; // empty: none expected
    } cases[] = {
        // The body as its own first file lends nothing; the other file still does, and the
        // grips were authored on the body itself.
        {R"(["bodies/hero.glb", "rigs/anim.glb"])", "wardrobe:,bodies/hero.glb,borrowed,2,clips from,rigs/anim.glb"},
        {"[]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animations);
        // Loading again replaces the previous look, since the helper insists on exactly one
        // afterwards. The wardrobe is new for each case too, so no clips borrowed earlier carry
        // over.
        warrior_look(c.animations);
        vessarine::wardrobe closet(assets.path().string());
        zorl::test::console_capture capture;
        const auto dressed = closet.dress(character_class_id::warrior, faction::humans, rarity::common, "");
        const std::string printed = capture.text();
        ASSERT_TRUE(dressed.model);
        EXPECT_EQ(printed.find("clips from,bodies/hero.glb"), std::string::npos) << printed;
        // Tests the first character, which is the terminating zero for an empty string. In that
        // case no wardrobe message of any sort is accepted.
        if (*c.borrowed_line)
            EXPECT_NE(printed.find(c.borrowed_line), std::string::npos) << printed;
        else
            EXPECT_EQ(printed.find("wardrobe:"), std::string::npos) << printed;
        EXPECT_TRUE(is_identity(dressed.weapon_rig.orientation));
        EXPECT_TRUE(is_identity(dressed.offhand_rig.orientation));
        // Still the identity although the look gives the bow a rotation of [0, 90, 0]. The
        // orientation holds only the correction between rigs; the authored rotation belongs to the
        // grip.
        EXPECT_TRUE(is_identity(dressed.weapon_rigs.at("bow").orientation));
    }
}

// When the body cannot be loaded, the caller still learns what the look asked for, but the rigs
// stay at their defaults because there is nothing to hang an item on.
TEST_F(gl_wardrobe, a_body_that_fails_gives_the_definition_and_default_rigs)
{
    warrior_look(R"(["rigs/anim.glb"])");
    vessarine::wardrobe closet(assets.path().string());
    zorl::test::console_capture capture;
    const auto dressed = closet.dress(character_class_id::warrior, faction::smorcs, rarity::common, "");
    EXPECT_FALSE(dressed.model);
    EXPECT_EQ(dressed.definition.model_path, "bodies/missing.glb");
    EXPECT_EQ(dressed.definition.weapon_bone, "mixamorig:hand.l");
    EXPECT_TRUE(dressed.weapon_rig.bone.empty());
    EXPECT_FALSE(dressed.weapon_rig.strip_bone_scale);
    EXPECT_TRUE(dressed.weapon_rigs.empty());
    EXPECT_FALSE(closet.has_borrowed("bodies/missing.glb"));
    // The result is dropped on purpose: this second request only serves to show that the failure
    // is not printed again.
    closet.dress(character_class_id::warrior, faction::smorcs, rarity::common, "");
    EXPECT_EQ(wardrobe_count_of(capture.text(), "wardrobe: could not load,bodies/missing.glb"), 1u) << capture.text();
}

// No looks file is loaded, so the class table supplies the model path, the weapon node and the
// bones, and the grip is the default one.
TEST_F(gl_wardrobe, a_class_without_a_look_wears_its_built_in_model)
{
    const auto& rogue = vessarine::character_class_for(character_class_id::rogue);
    // The built-in model: the fixture body with the rogue's weapon node added.
    zorl::test::rig_options o;
    o.prefix = "mixamorig:";
    auto skeleton = zorl::test::make_humanoid_rig(o);
    auto w = zorl::test::humanoid_gltf(skeleton, {}, "Rogue");
    const int hand = skeleton.find_joint("mixamorig:hand.l");
    const int node = w.node({{"name", rogue.weapon_node}, {"translation", {0.0, 0.1, 0.0}}});
    // Uses a joint index as a node index, which works only while the writer puts the joints first
    // and in skeleton order. The same assumption lets the last check compare an instance joint
    // with this number.
    w.doc["nodes"][std::size_t(hand)]["children"].push_back(node);
    assets.write(rogue.model_path, w.gltf());

    vessarine::wardrobe closet(assets.path().string());
    const auto dressed = closet.dress(character_class_id::rogue, faction::smorcs, rarity::legendary, "");
    ASSERT_TRUE(dressed.model);
    EXPECT_EQ(dressed.definition.model_path, rogue.model_path);
    EXPECT_EQ(dressed.weapon_rig.node, rogue.weapon_node);
    EXPECT_EQ(dressed.weapon_rig.bone, rogue.weapon_bone);
    EXPECT_EQ(dressed.offhand_rig.bone, rogue.offhand_bone);
    EXPECT_EQ(dressed.offhand_rig.grip.offset, vessarine::default_weapon_grip().offset);
    EXPECT_EQ(dressed.offhand_rig.grip.rotation, vessarine::default_weapon_grip().rotation);
    // Bone scale is stripped for looks only; a built-in model keeps it.
    EXPECT_FALSE(dressed.offhand_rig.strip_bone_scale);
    EXPECT_TRUE(dressed.weapon_rigs.empty());
    // The item hangs on the built-in weapon joint, which the model has.
    const auto instance = dressed.model->make_gltf_instance();
    // The named node wins over the bone when the model has both.
    EXPECT_EQ(vessarine::hand_joint(*instance, dressed.weapon_rig), instance->find_joint(rogue.weapon_node));
    vessarine::hand_rig bare = dressed.weapon_rig;
    // With a node the model lacks, the lookup must fall back to the bone instead of failing.
    bare.node = "not there";
    bare.bone = "mixamorig:hand.l";
    EXPECT_EQ(vessarine::hand_joint(*instance, bare), hand);
}

// Hand 2 chooses from the off-hand rigs, while 0, 1 and 3 choose from the weapon rigs. Within a
// hand, the item's kind picks a special rig if the look has one; an empty id, an unknown item or a
// kind without an entry gets the general rig.
TEST_F(gl_wardrobe, the_rig_for_an_item_goes_by_hand_and_kind)
{
    warrior_look(R"(["rigs/anim.glb"])");
    vessarine::wardrobe closet(assets.path().string());
    zorl::test::console_capture quiet;
    const auto dressed = closet.dress(character_class_id::warrior, faction::humans, rarity::common, "");
    const struct {
        int hand;
        const char* item;
        // Points into the dressed result above, which must therefore outlive the table.
        const vessarine::hand_rig* expected;
    } cases[] = {
        {1, "longbow", &dressed.weapon_rigs.at("bow")},
        {0, "longbow", &dressed.weapon_rigs.at("bow")},
        {3, "longbow", &dressed.weapon_rigs.at("bow")},
        {1, "blade", &dressed.weapon_rig},
        {1, "", &dressed.weapon_rig},
        {1, "no such item", &dressed.weapon_rig},
        {2, "buckler", &dressed.offhand_rigs.at("shield")},
        {2, "longbow", &dressed.offhand_rig},
        {2, "", &dressed.offhand_rig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hand) + " " + c.item);
        // Compares addresses, not values, so two rigs with equal contents could not be mistaken
        // for each other. This relies on grip returning a reference into the result.
        EXPECT_EQ(&dressed.grip(c.hand, c.item), c.expected);
    }
}

} // namespace
