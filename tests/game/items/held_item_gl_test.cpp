// Held items on a real rig: the grip and tip against matrices worked out by hand, the
// model cache and when show rebuilds, the tint, light and level-effect figures, and a
// picture of a fire sword and a lightning staff in the rig's hand.
#include "game/items/held_item.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "tests/support/console_capture.h"
#include "tests/support/held_item_gltf.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <filesystem>

namespace {

using vessarine::bag_slot;
using vessarine::element;
using vessarine::held_item;
using vessarine::item_def;
using vessarine::item_kind;
using vessarine::rarity;

// Builds a definition with the same small hold offset for all items, 0.05 along the item's own y.
// The tip is a distance along that axis too, and the body path stays empty unless a test fills it
// in.
item_def weapon(const char* id, item_kind kind, rarity r, element e, const char* model, float tip)
{
    item_def item;
    item.id = id;
    item.name = id;
    item.kind = kind;
    item.rarity = r;
    item.element = e;
    item.model = model;
    item.hold.tip = tip;
    item.hold.offset = {0.0f, 0.05f, 0.0f};
    return item;
}

// Compares component by component, as the expected vectors are worked out by hand and the matrices
// carry rounding. The text names the row or place that failed.
void expect_near(const glm::vec3& got, const glm::vec3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// Gives the tests a scene, small model files in a temporary folder and a table of weapons that
// differ in one respect at a time: element, rarity, kind or body path.
class gl_held_items : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        // Without a window nothing below is made, so the tests begin with ASSERT_TRUE(window)
        // before they touch the rig model or the scene.
        if (!window)
            return;
        assets.write("items/sword.glb", zorl::test::rod_glb(0.8f, 0.03f, {0.8f, 0.8f, 0.85f, 1.0f}));
        assets.write("items/staff.glb", zorl::test::rod_glb(1.4f, 0.035f, {0.45f, 0.3f, 0.2f, 1.0f}));
        assets.write("characters/rig.glb", zorl::test::hand_rig_glb());
        auto& table = vessarine::item_defs();
        table.clear();
        table.push_back(weapon("fire_sword", item_kind::sword, rarity::rare, element::fire, "items/sword.glb", 0.8f));
        table.push_back(
            weapon("plain_sword", item_kind::sword, rarity::common, element::none, "items/sword.glb", 0.8f));
        table.push_back(weapon("ice_sword", item_kind::sword, rarity::rare, element::ice, "items/sword.glb", 0.8f));
        table.push_back(
            weapon("storm_staff", item_kind::staff, rarity::legendary, element::lightning, "items/staff.glb", 1.4f));
        table.push_back(
            weapon("sun_staff", item_kind::staff, rarity::legendary, element::holy, "items/staff.glb", 1.4f));
        auto arc_sword =
            weapon("arc_sword", item_kind::sword, rarity::epic, element::lightning, "items/sword.glb", 0.8f);
        // Three points along the blade form a path for the effects. The copy below keeps just the
        // middle one, to show where a single point is treated differently from a path.
        arc_sword.hold.body = {{0, 0.2f, 0}, {0, 0.5f, 0}, {0, 0.8f, 0}};
        table.push_back(arc_sword);
        auto pin_sword = arc_sword;
        pin_sword.id = "pin_sword";
        pin_sword.hold.body = {{0, 0.5f, 0}};
        table.push_back(pin_sword);
        // The bow borrows the sword's file and tip on purpose: differences from the fire sword
        // then come from the item kind alone.
        table.push_back(weapon("fire_bow", item_kind::bow, rarity::rare, element::fire, "items/sword.glb", 0.8f));
        // Two ways to have no model: an empty name, for which no load is tried, and a file that
        // does not exist, for which the load fails and is remembered.
        table.push_back(weapon("no_model", item_kind::sword, rarity::rare, element::fire, "", 0.8f));
        table.push_back(weapon("broken", item_kind::sword, rarity::rare, element::fire, "items/none.glb", 0.8f));

        scene->set_shader(lit);
        scene->camera()->set_fov(0.8f);
        // Loaded only after the rig file has been written above. The tests then make their rigs as
        // instances of this one model.
        rig_model = std::make_shared<zorl::model_gltf>((assets / "characters/rig.glb").string());
    }
    void TearDown() override
    {
        vessarine::item_defs().clear();
        // Released before the base class tears down, so that the model does not outlive the window
        // and renderer it was loaded under.
        rig_model.reset();
        renderer_test::TearDown();
    }

    // Puts an instance of the rig in the scene and returns it. The rig is a child of the scene
    // itself, so a scene with one rig and nothing held counts one child.
    std::shared_ptr<zorl::gltf_instance_3d> add_rig(glm::vec3 at)
    {
        auto rig = rig_model->make_gltf_instance();
        scene->add_child(rig);
        rig->set_material(zorl::test::plain_material(1.0f, false));
        rig->set_position(at);
        return rig;
    }

    // Hung on hand_r with the test's pad: 0.1 up the bone, turned 90 degrees about x.
    std::unique_ptr<held_item> hung(const std::shared_ptr<zorl::gltf_instance_3d>& rig, bool normalise = true,
                                    glm::quat orientation = glm::quat(1, 0, 0, 0))
    {
        // A new held item has its own model cache, so the counts of cached models in a test start
        // from zero.
        auto item = std::make_unique<held_item>(scene, assets.path().string());
        vessarine::item_hold pad;
        pad.offset = {0.0f, 0.1f, 0.0f};
        pad.rotation = {90.0f, 0.0f, 0.0f};
        // The empty fallback name means that only hand_r will do. With normalise on, the bone's
        // scale of 2 is kept out of the item's placement.
        item->hang_on_rig(rig, "hand_r", "", pad, orientation, normalise);
        return item;
    }

    zorl::test::temp_dir assets;
    std::shared_ptr<zorl::model_gltf> rig_model;
};

TEST(held_item_pad, grip_pad_matrix_turns_in_x_y_z_order_and_ignores_a_scale_of_zero_or_less)
{
    vessarine::item_hold h;
    h.offset = {1, 2, 3};
    // Two turns are needed to tell the order apart. The item's y is left alone by the y turn and
    // then taken to z by the x turn; the other way round it would end on x.
    h.rotation = {90, 90, 0};
    h.scale = 2;
    // x then y about the turned axes: the item's y ends on z, its z on x.
    const glm::mat4 m = vessarine::grip_pad_matrix(h);
    expect_near(glm::vec3(m[3]), {1, 2, 3}, "translation");
    expect_near(glm::vec3(m * glm::vec4(0, 1, 0, 0)), {0, 0, 2}, "y axis");
    expect_near(glm::vec3(m * glm::vec4(0, 0, 1, 0)), {2, 0, 0}, "z axis");
    // A scale of zero would flatten the item and a negative one would mirror it, so both are read
    // as 1 and the y axis keeps its length of 1.
    for (const float scale : {0.0f, -1.0f}) {
        h.scale = scale;
        expect_near(glm::vec3(vessarine::grip_pad_matrix(h) * glm::vec4(0, 1, 0, 0)), {0, 0, 1}, "unscaled");
    }
}

TEST_F(gl_held_items, grip_and_tip_follow_the_bone)
{
    ASSERT_TRUE(window);
    // The rig stands at (2, 0, 0); hand_r at (0.5, 1.2, 0) is turned 90 degrees about z
    // (its y along -x) and scaled 2. Pad: 0.1 along the bone's y, turned 90 about x
    // (y onto z); the sword's hold: 0.05 along its y, tip 0.8. Worked by hand:
    struct row {
        const char* what;
        bool normalise;
        glm::quat orientation;
        glm::vec3 grip, tip;
    };
    const glm::quat none(1, 0, 0, 0);
    const glm::quat undo_hand = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1));
    const row rows[] = {
        // B x G x H on (0,0,0): (2.5,1.2,0) + Rz90 (0, 0.1, 0) + Rz90 Rx90 (0, 0.05, 0).
        {"normalised bone", true, none, {2.4f, 1.2f, 0.05f}, {2.4f, 1.2f, 0.85f}},
        // The bone's scale of 2 doubles every offset and the tip.
        {"scaled bone", false, none, {2.3f, 1.2f, 0.1f}, {2.3f, 1.2f, 1.7f}},
        // The orientation undoes the hand's turn: the pad acts along the rig's own axes.
        {"orientation", true, undo_hand, {2.5f, 1.3f, 0.05f}, {2.5f, 1.3f, 0.85f}},
    };
    const auto rig = add_rig({2, 0, 0});
    for (const row& r : rows) {
        // Each row hangs a fresh item on the same rig, and the last row's item is destroyed with
        // its model before the next is made, so no pose is carried over.
        auto item = hung(rig, r.normalise, r.orientation);
        EXPECT_EQ(item->joint_index(), rig->find_joint("hand_r"));
        // Showing makes the model but does not place it. The grip and tip stay empty until update
        // has read the bone's matrix, so a caller must allow for both being absent.
        item->show({"fire_sword", 1, 0, 0});
        EXPECT_FALSE(item->grip_position()) << "not placed before the first update";
        // A step of zero seconds is enough to place the item, since the pose depends on the bone
        // and not on elapsed time.
        item->update(0.0f);
        ASSERT_TRUE(item->grip_position()) << r.what;
        expect_near(*item->grip_position(), r.grip, r.what);
        expect_near(*item->tip_position(), r.tip, r.what);
        // The model's origin is the grip itself: the hold offset is already part of its matrix and
        // must not be added a second time.
        expect_near(glm::vec3(item->item_model()->model_matrix()[3]), r.grip, r.what);
    }
}

TEST_F(gl_held_items, show_rebuilds_only_when_the_slot_changes_and_loads_each_model_once)
{
    ASSERT_TRUE(window);
    auto item = hung(add_rig({0, 0, 0}));
    item->show({"fire_sword", 3, 1, 0});
    // Keeping this pointer also keeps the old model alive, so a rebuilt one cannot reuse its
    // address and pass for the same object.
    const auto first = item->item_model();
    ASSERT_TRUE(first);
    EXPECT_EQ(scene->children().count(first), 1u);
    item->show({"fire_sword", 3, 1, 0});
    // The slot's figures are count, level and binding after the id. Only the count differs here,
    // so the call returns early and the remembered slot still says 3.
    item->show({"fire_sword", 5, 1, 0});
    EXPECT_EQ(item->item_model(), first) << "same slot, or only the count changed: nothing rebuilt";
    EXPECT_EQ(item->shown_item().count, 3);

    item->show({"fire_sword", 5, 2, 0});
    EXPECT_NE(item->item_model(), first) << "an upgrade rebuilds";
    // A rebuild must take the old model out of the scene, or the hand would be drawn holding both.
    EXPECT_EQ(scene->children().count(first), 0u);
    const auto upgraded = item->item_model();
    item->show({"fire_sword", 5, 2, 1});
    EXPECT_NE(item->item_model(), upgraded) << "so does binding";

    item->show({"fire_sword", 0, 2, 1});
    EXPECT_FALSE(item->item_model()) << "a count of 0 holds nothing";
    EXPECT_FALSE(item->main_emitter());

    // Back again, and onto another item that uses the same file: the cache answers.
    std::filesystem::remove(assets / "items/sword.glb");
    item->show({"fire_sword", 1, 2, 1});
    EXPECT_TRUE(item->item_model());
    item->show({"ice_sword", 1, 0, 0});
    EXPECT_TRUE(item->item_model());
    // The cache goes by model file and not by item id: two swords have been shown, but they share
    // one entry.
    EXPECT_EQ(item->cached_models(), 1u);

    // No definition, no model name, or a file that does not load: nothing is held, and
    // the failed load is cached too.
    item->show({"unknown", 1, 0, 0});
    EXPECT_FALSE(item->item_model());
    item->show({"no_model", 1, 0, 0});
    EXPECT_FALSE(item->item_model());
    {
        zorl::test::console_capture console;
        item->show({"broken", 1, 0, 0});
        // The empty slot in between is needed: showing the same broken slot twice in a row would
        // stop at the unchanged-slot check and never reach the cache.
        item->show({});
        item->show({"broken", 1, 0, 0});
        // If the first and the last place where the message is found are the same, it was not
        // printed twice.
        EXPECT_EQ(console.text().find("held item: could not load"), console.text().rfind("held item: could not load"))
            << console.text();
    }
    EXPECT_FALSE(item->item_model());
    // The sword file and the failed one. The unknown item and the one without a model name add no
    // entry.
    EXPECT_EQ(item->cached_models(), 2u);

    // The sword's file is still deleted, so this too comes from the cache, which the failed load
    // has not disturbed.
    item->show({"fire_sword", 1, 3, 0});
    // Detaching lets go of the item and its effects but not of the rig, so another item can be
    // shown later without hanging it again.
    item->detach();
    EXPECT_FALSE(item->item_model());
    EXPECT_EQ(item->shown_item(), bag_slot{});
    EXPECT_FALSE(item->grip_position());
    EXPECT_FALSE(item->main_emitter());
    EXPECT_TRUE(item->rig()) << "the rig stays";
    EXPECT_EQ(scene->children().size(), 1u) << "only the rig is left in the scene";
}

TEST_F(gl_held_items, tint_by_element_rarity_and_level)
{
    ASSERT_TRUE(window);
    struct row {
        bag_slot slot;
        glm::vec3 glow;
        float width, sheen, tint;
        bool effects;
    };
    // Read from the colour functions rather than written out, so a change of palette does not
    // break the rows. Only the factors are fixed here.
    const glm::vec3 fire = vessarine::element_colour(element::fire);
    const glm::vec3 common = vessarine::rarity_colour(rarity::common);
    const glm::vec3 lightning = vessarine::element_colour(element::lightning);
    // The glow factor for the upgradable items is 0.5 + 0.5 x level / 3: 0.5 at level 0, about
    // 0.667 at level 1 and 1 at level 3. The common sword stays at 0.5 even at level 3. Only the
    // legendary staff has an outline width, and it has effects without any upgrade.
    const row rows[] = {
        {{"plain_sword", 1, 3, 0}, common * 0.5f, 0, 0, 0, false},    // common: no strength, no sheen
        {{"fire_sword", 1, 3, 0}, fire * 1.0f, 0, 1.35f, 0.4f, true}, // rare at level 3
        {{"fire_sword", 1, 0, 0}, fire * 0.5f, 0, 0, 0.4f, false},    // not upgraded, not legendary
        {{"fire_sword", 1, 1, 0}, fire * (0.5f / 3 + 0.5f), 0, 0.45f, 0.4f, true},
        {{"storm_staff", 1, 0, 0}, lightning * 0.5f, 0.0022f, 0, 0.4f, true}, // legendary at level 0
        {{"storm_staff", 1, 3, 0}, lightning * 1.0f, 0.0046f, 1.35f, 0.4f, true},
    };
    // One held item goes through all the rows, so a value left over from the item before would
    // show up as a wrong figure in the next row.
    auto item = hung(add_rig({0, 0, 0}));
    for (const row& r : rows) {
        item->show(r.slot);
        ASSERT_TRUE(item->item_model()) << r.slot.id;
        auto& m = *item->item_model();
        expect_near(m.glow_colour(), r.glow, r.slot.id.c_str());
        EXPECT_NEAR(m.glow_width(), r.width, 1e-6f) << r.slot.id;
        EXPECT_NEAR(m.sheen_strength(), r.sheen, 1e-6f) << r.slot.id;
        EXPECT_NEAR(m.sheen_tint(), r.tint, 1e-6f) << r.slot.id;
        expect_near(m.sheen_colour(), vessarine::item_element_colour(r.slot.id), r.slot.id.c_str());
        EXPECT_EQ(m.render_layer(), 1);
        EXPECT_EQ(item->main_emitter() != nullptr, r.effects) << r.slot.id;
    }
    // The last row left a level 3 legendary staff in the hand, with an outline, a sheen and an
    // emitter. The plain look has to replace all of these on the model already shown.
    item->set_plain_glow({0.5f, 0.5f, 0.5f});
    EXPECT_FALSE(item->main_emitter()) << "the stone look has no effects";
    EXPECT_FLOAT_EQ(item->item_model()->sheen_tint(), 9.0f);
    EXPECT_FLOAT_EQ(item->item_model()->sheen_strength(), 0.12f);
    EXPECT_FLOAT_EQ(item->item_model()->glow_width(), 0.0f);
}

TEST_F(gl_held_items, body_sheen_of_worn_armour_and_the_material_given)
{
    ASSERT_TRUE(window);
    auto& table = vessarine::item_defs();
    auto plate = weapon("plate", item_kind::armor, rarity::common, element::fire, "", 0);
    // The table stores a copy, so the same variable can be renamed, made rare and pushed again
    // without changing the common plate.
    table.push_back(plate);
    plate.id = "ember_plate";
    plate.rarity = rarity::rare;
    table.push_back(plate);
    struct row {
        const char* armour;
        std::uint8_t level;
        float skin_amount;
        float strength;
        glm::vec3 colour;
    };
    const glm::vec3 fire = vessarine::element_colour(element::fire);
    const glm::vec3 skin(0.2f, 0.9f, 0.4f);
    // The sheen for levels 1, 2 and 3 is 0.45, 0.95 and 1.35, which is not a plain multiple of the
    // level. The stronger of armour and skin wins and brings its own colour: a skin of 1.2 beats
    // 0.95 at level 2 but loses to 1.35 at level 3.
    const row rows[] = {
        {"plate", 3, 0, 0, fire}, // a common armour shows no level
        {"ember_plate", 2, 0, 0.95f, fire},
        {"ember_plate", 2, 1.2f, 1.2f, skin},    // the skin's sheen is stronger
        {"ember_plate", 3, 1.2f, 1.35f, fire},   // and here weaker
        {"", 1, 0, 0.45f, {0.92f, 0.95f, 1.0f}}, // nothing worn or unknown: pale
    };
    const auto body = add_rig({0, 0, 0});
    for (const row& r : rows) {
        // The rows reuse one body, so strength and colour must be written even when the strength
        // is 0, as it is for the common plate.
        vessarine::apply_item_glow(*body, r.level, r.armour, r.skin_amount, skin);
        EXPECT_FLOAT_EQ(body->sheen_strength(), r.strength) << r.armour << " +" << int(r.level);
        expect_near(body->sheen_colour(), r.colour, r.armour);
        EXPECT_FLOAT_EQ(body->sheen_tint(), 0.0f);
    }

    auto item = hung(body);
    const auto stone = zorl::test::plain_material(1.0f, false);
    // No model is shown yet, so the held item has to remember the material and give it to the
    // model that show makes next.
    item->set_render_resource(stone);
    item->show({"fire_sword", 1, 0, 0});
    EXPECT_EQ(item->item_model()->material(), stone) << "later models get it when shown";
    const auto other = zorl::test::plain_material(1.0f, true);
    item->set_render_resource(other);
    EXPECT_EQ(item->item_model()->material(), other) << "and the shown model at once";
}

TEST_F(gl_held_items, level_effect_emitter_figures)
{
    ASSERT_TRUE(window);
    struct row {
        bag_slot slot;
        std::uint64_t main_count;
        float intensity, size, radius;
        std::uint64_t arc_count; // 0: no arc emitter
        float arc_radius;
        bool cloud;
    };
    // The emitter size is scaled by kind: 0.22 x 0.8 = 0.176 for the fire sword, 0.22 x 0.45 =
    // 0.099 for the fire bow, and the staffs unscaled. The arcs come with lightning, and the cloud
    // here only with the lightning staff, not with the lightning swords.
    const row rows[] = {
        {{"fire_sword", 1, 3, 0}, 182, 1.6f, 0.22f * 0.8f, 0.09f, 0, 0, false},
        {{"ice_sword", 1, 3, 0}, 145, 0.9f, 0.11f * 0.8f * 1.35f, 0.11f, 0, 0, false},
        {{"storm_staff", 1, 0, 0}, 14, 0.22f, 0.2f, 0.09f, 150, 0.3f, true},
        {{"sun_staff", 1, 3, 0}, 96, 1.6f, 0.2f, 0.1f, 0, 0, false},
        // Body points: count ((14 + 10) x 1.9 cut to 45) x 2, and the arc's body settings.
        {{"arc_sword", 1, 3, 0}, 90, 1.05f, 0.2f * 0.8f, 0.09f, 420, 0.1f, false},
        {{"pin_sword", 1, 3, 0}, 90, 1.05f, 0.2f * 0.8f, 0.09f, 420, 0.1f, false}, // one point counts here
        {{"fire_bow", 1, 3, 0}, 288, 1.6f, 0.22f * 0.45f, 0.09f * 0.4f, 0, 0, false},
    };
    auto item = hung(add_rig({0, 0, 0}));
    for (const row& r : rows) {
        item->show(r.slot);
        const auto& main = item->main_emitter();
        // Stops the test if there is no emitter, because the lines below read through the pointer.
        ASSERT_TRUE(main) << r.slot.id;
        EXPECT_EQ(main->count(), r.main_count) << r.slot.id;
        EXPECT_NEAR(main->intensity(), r.intensity, 1e-5f) << r.slot.id;
        EXPECT_NEAR(main->size(), r.size, 1e-6f) << r.slot.id;
        EXPECT_NEAR(main->radius(), r.radius, 1e-6f) << r.slot.id;
        // The presence of the arc emitter is checked for all rows, so a row with a count of 0
        // fails if one was left over from the lightning item before it.
        EXPECT_EQ(item->arc_emitter() != nullptr, r.arc_count != 0) << r.slot.id;
        if (item->arc_emitter()) {
            EXPECT_EQ(item->arc_emitter()->count(), r.arc_count) << r.slot.id;
            EXPECT_NEAR(item->arc_emitter()->radius(), r.arc_radius, 1e-6f) << r.slot.id;
        }
        EXPECT_EQ(item->cloud_emitter() != nullptr, r.cloud) << r.slot.id;
        if (item->cloud_emitter()) {
            EXPECT_EQ(item->cloud_emitter()->count(), 64u);
        }
        // An emitter is a child of the scene in its own right, so it has to be added and removed
        // together with the model.
        EXPECT_EQ(scene->children().count(main), 1u);
    }
}

TEST_F(gl_held_items, effects_are_placed_along_the_item)
{
    ASSERT_TRUE(window);
    auto item = hung(add_rig({0, 0, 0}));
    // Showing alone leaves the effects unplaced; the update is what moves them to the item. Level
    // 3 makes sure that the rare items have effects at all.
    const auto place = [&](const char* id) {
        item->show({id, 1, 3, 0});
        item->update(0.0f);
    };
    // The normalised pad puts the grip at (0.4, 1.2, 0.05) with the item along +z.
    const glm::vec3 grip(0.4f, 1.2f, 0.05f);
    place("fire_sword");
    // The flames start 0.42 x 0.8 = 0.336 from the grip and span the other 0.464, so they end
    // exactly at the tip, at z = 0.85.
    expect_near(item->main_emitter()->position(), grip + 0.42f * glm::vec3(0, 0, 0.8f), "sword: 0.42 up the blade");
    expect_near(item->main_emitter()->span(), 0.58f * glm::vec3(0, 0, 0.8f), "to the tip");

    place("fire_bow");
    // A bow is held in the middle, so its effect runs the tip length both ways from the grip: from
    // z = -0.75 to 0.85, a span of 1.6.
    expect_near(item->main_emitter()->position(), grip - glm::vec3(0, 0, 0.8f), "a bow from -T");
    expect_near(item->main_emitter()->span(), glm::vec3(0, 0, 1.6f), "to +T");

    place("storm_staff");
    expect_near(item->main_emitter()->position(), grip + glm::vec3(0, 0, 1.4f), "a staff at its tip");
    expect_near(item->arc_emitter()->position(), grip + glm::vec3(0, 0, 1.4f), "arcs at the tip");
    // The staff points along z here, yet the cloud is 0.28 higher in y: it is raised in the
    // world's up direction and not further along the staff.
    expect_near(item->cloud_emitter()->position(), grip + glm::vec3(0, 0.28f, 1.4f), "the cloud above the tip");

    place("arc_sword");
    // With a path the emitter stays at the grip and has no span.
    expect_near(item->main_emitter()->position(), grip, "with a body: at the grip");
    expect_near(item->main_emitter()->span(), glm::vec3(0.0f), "no span");
    place("pin_sword");
    // A single point gives the raised particle count in the figures above, but placement needs at
    // least two, so this sword falls back to the stretch used for one without a path.
    expect_near(item->main_emitter()->position(), grip + 0.42f * glm::vec3(0, 0, 0.8f), "one point is no path");

    place("ice_sword");
    // The mist is turned as well as moved. Its y axis follows the blade, and its x axis is the
    // blade crossed with world up, which is (-1, 0, 0) here.
    const glm::mat4 m = item->main_emitter()->model_matrix();
    expect_near(glm::vec3(m[1]), {0, 0, 1}, "mist along the blade");
    expect_near(glm::vec3(m[0]), glm::normalize(glm::cross(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0))), "across");
}

TEST_F(gl_held_items, the_light_needs_the_switch_an_element_and_effects)
{
    ASSERT_TRUE(window);
    auto item = hung(add_rig({0, 0, 0}));
    item->show({"fire_sword", 1, 3, 0});
    EXPECT_FALSE(item->light()) << "switch off";
    // Turning the switch on makes the light for the item already in the hand, with no new call to
    // show.
    item->set_effects_shown(true);
    ASSERT_TRUE(item->light());
    EXPECT_EQ(scene->point_lights().size(), 1u);
    EXPECT_EQ(item->light()->range(), held_item::light_range);
    item->update(0.0f);
    EXPECT_FLOAT_EQ(item->light()->intensity(), 2.2f);
    const glm::vec3 grip(0.4f, 1.2f, 0.05f);
    expect_near(item->light()->position(), grip + glm::vec3(0, 0, 0.8f * 0.71f), "a sword's at 0.71 of its tip");
    // The light flickers with the time added up over the updates. After 0.5 s the sine of about
    // 1.208 is 0.935, so the intensity is 2.2 x 1.168, or about 2.57.
    item->update(0.5f);
    EXPECT_NEAR(item->light()->intensity(), 2.2f * (1 + 0.18f * std::sin(2.41661f * 0.5f)), 1e-5f);

    // The light belongs to the item shown, so a new one is made here, and its place follows the
    // new kind.
    item->show({"fire_bow", 1, 3, 0});
    ASSERT_TRUE(item->light()) << "the switch stays on for the next item";
    item->update(0.0f);
    expect_near(item->light()->position(), grip, "a bow's at the grip");
    EXPECT_TRUE(item->is_bow());

    item->show({"fire_sword", 1, 0, 0});
    EXPECT_FALSE(item->light()) << "no effects, no light";
    item->show({"plain_sword", 1, 3, 0});
    EXPECT_FALSE(item->light()) << "no element, no light";
    // The light returns by itself because the switch was on all along; the two items before it
    // merely did not qualify.
    item->show({"fire_sword", 1, 2, 0});
    EXPECT_TRUE(item->light());
    item->set_effects_shown(false);
    EXPECT_FALSE(item->light());
    EXPECT_TRUE(scene->point_lights().empty());
    // The destructor has to take the model and the emitter out of the scene, since the scene would
    // otherwise keep them. The one child left is the rig.
    item.reset();
    EXPECT_EQ(scene->children().size(), 1u) << "destroying the held item takes everything of it away";
}

TEST_F(gl_held_items, hanging_looks_for_the_bone_then_the_fallback)
{
    ASSERT_TRUE(window);
    const auto rig = add_rig({0, 0, 0});
    const int hand = rig->find_joint("hand_r");
    // Counts which of the rig's nodes 0 to 3 are still drawn, to notice if hanging hides a node it
    // should not.
    const auto visible_joints = [&] {
        int n = 0;
        for (int j = 0; j < 4; ++j)
            n += rig->node_visible(j) ? 1 : 0;
        return n;
    };
    held_item item(scene, assets.path().string());
    {
        zorl::test::console_capture console;
        item.hang_on(rig, "", "claw", {});
        EXPECT_EQ(console.text(), "\x1b[31mheld item: this model has no,claw,to hang anything from\x1b[0m\n");
    }
    // An index of -1 means that neither name was found. The held item stays usable: it can be
    // shown and updated but has no place to put the model.
    EXPECT_EQ(item.joint_index(), -1);
    EXPECT_EQ(visible_joints(), 4) << "no bone named: nothing hidden";
    item.show({"fire_sword", 1, 0, 0});
    item.update(0.0f);
    EXPECT_TRUE(item.item_model()) << "the model is made";
    EXPECT_FALSE(item.grip_position()) << "but never posed";

    // The first name is not in the rig, so the fallback gives the bone. The call also replaces the
    // failed hanging above, with no detach in between.
    item.hang_on(rig, "weapon_joint", "hand_r", {});
    EXPECT_EQ(item.joint_index(), hand);
    // Both names may exist, and then the first one wins.
    item.hang_on(rig, "hand_r", "spine", {});
    EXPECT_EQ(item.joint_index(), hand);
    EXPECT_FALSE(rig->node_visible(hand)) << "the bone's node is hidden once found, too";
}

TEST_F(gl_held_items, a_fire_sword_and_a_lightning_staff_in_hand)
{
    ASSERT_TRUE(window);
    // Bloom would spread the bright effects over their surroundings, and single pixels are read
    // from the picture below.
    renderer->bloom().set_enabled(false);
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({30.0f, 180.0f, 0.0f}); // from behind the camera, a little above
    scene->set_light(sun);
    scene->camera()->set_position({0.1f, 1.75f, 3.4f});
    const auto left = add_rig({-0.6f, 0, 0});
    const auto right = add_rig({0.5f, 0, 0});
    vessarine::item_hold pad; // straight out of the hand: the item's y along the bone's
    auto sword = std::make_unique<held_item>(scene, assets.path().string());
    sword->hang_on_rig(left, "hand_r", "", pad, glm::quat(1, 0, 0, 0), true);
    auto staff = std::make_unique<held_item>(scene, assets.path().string());
    // The hand is turned 90 degrees about z, so the opposite turn makes the staff stand upright.
    // The sword gets no such turn and follows the bone along -x.
    staff->hang_on_rig(right, "hand_r", "", pad, glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)), true);
    sword->set_effects_shown(true);
    staff->set_effects_shown(true);
    sword->show({"fire_sword", 1, 3, 0});
    staff->show({"storm_staff", 1, 3, 0});
    // Updating comes before drawing in each frame, so the items are placed when they are first
    // drawn. Four steps also give the emitters about 0.067 s to put particles out.
    for (int frame = 0; frame < 4; ++frame) {
        sword->update(1.0f / 60);
        staff->update(1.0f / 60);
        renderer->draw_frame();
    }
    zorl::test::save_framebuffer_png("held_items_fire_sword_lightning_staff", width, height);

    // The sword lies along -x from the left hand; the staff stands up from the right.
    const glm::vec3 blade = (*sword->grip_position() + *sword->tip_position()) * 0.5f;
    // A quarter of the way up the 1.4 long staff, well below the arcs and the cloud at its tip, so
    // that the pixel shows the wood.
    const glm::vec3 pole = *staff->grip_position() + glm::vec3(0, 0.35f, 0);
    expect_near(*staff->tip_position() - *staff->grip_position(), {0, 1.4f, 0}, "the staff stands up");
    const zorl::test::rgba8 steel = pixel_at(blade);
    const zorl::test::rgba8 wood = pixel_at(pole);
    // The sum of the three channels must pass 180, an average of 60 per channel, which tells the
    // lit blade from a dark background.
    EXPECT_GT(steel.r + steel.g + steel.b, 3 * 60) << "the blade is drawn: " << steel;
    // The blade's own colour has slightly more blue (0.85) than red (0.8), so red can only draw
    // level through the fire's glow and light.
    EXPECT_GE(steel.r, steel.b) << "warmed by its fire: " << steel;
    // Blue is the weakest channel of the wood's own colour, at 0.2, so a clear amount of it points
    // to the lightning tint.
    EXPECT_GT(wood.b, 40) << "the staff glows blue: " << wood;
}

} // namespace
