// The loot chests on the ground: placing, reach on the ground plane, the nearest own
// closed chest, opening, expiry and ids. The chest model is the test crate with its
// "Open" clip, written where the field looks for it.
#include "game/items/chest_field.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using vessarine::chest_field;
using vessarine::loot;

// Loot with no items, where the amount alone decides whether there is something to take.
loot coins(std::int64_t n)
{
    loot l;
    l.coins = n;
    return l;
}

// The counterpart to the above: items and no coins, which must also be enough for a chest.
loot one_loot(const char* id, std::int32_t count = 1)
{
    loot l;
    l.items.push_back({id, count, 0, 0});
    return l;
}

// Supplies a scene and a chest field whose asset folder holds the test crate under the name the
// field loads.
class gl_chest_field : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        // The base SetUp can fail or skip, for example by an assertion, and that ends only the
        // base call. Stopping here leaves scene and field null, which TearDown can still reset.
        if (HasFatalFailure() || IsSkipped())
            return;
        assets.write(chest_field::model_name, zorl::test::crate_gltf().glb());
        scene = std::make_shared<zorl::scene_3d>();
        field = std::make_unique<chest_field>(scene, assets.path().string());
    }
    void TearDown() override
    {
        // The field goes before the scene it was given, and both go before the base class takes
        // down the GL test.
        field.reset();
        scene.reset();
        gl_test::TearDown();
    }

    // Places a chest that is expected to succeed and returns its id. On failure the test is marked
    // and 0 comes back, which is also a valid id for a server chest.
    std::uint32_t place(glm::vec3 at, loot contents = coins(5))
    {
        const std::optional<std::uint32_t> id = field->spawn(at, std::move(contents));
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    zorl::test::temp_dir assets;
    std::shared_ptr<zorl::scene_3d> scene;
    std::unique_ptr<chest_field> field;
};

// Loot without coins or items gives no chest and uses no number, so the first real placement still
// gets id 1.
TEST_F(gl_chest_field, places_a_chest_only_for_something_to_take)
{
    EXPECT_FALSE(field->spawn({0, 0, 0}, coins(0)));
    EXPECT_FALSE(field->spawn({0, 0, 0}, coins(-3)));
    EXPECT_EQ(field->count(), 0u);
    EXPECT_EQ(field->spawn({1, 2, 3}, coins(1)), 1u);
    EXPECT_EQ(field->spawn({4, 0, 0}, one_loot("sword")), 2u);
    ASSERT_EQ(field->count(), 2u);

    const vessarine::chest& first = *field->chests()[0];
    EXPECT_EQ(first.position(), glm::vec3(1, 2, 3)); // no terrain: the given height
    ASSERT_TRUE(first.model());
    EXPECT_EQ(first.model()->position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(first.model()->scale(), glm::vec3(0.5f));
    EXPECT_EQ(first.model()->render_layer(), 1);
    // The chest's model must be in the scene itself, since that is what gets drawn.
    EXPECT_EQ(scene->children().count(first.model()), 1u);
    EXPECT_TRUE(first.is_mine());
    EXPECT_FALSE(first.is_open());
    // Both chests share one loaded model.
    EXPECT_EQ(first.model()->model(), field->chests()[1]->model()->model());
}

// With a terrain set, the ground decides the height and only x and z are kept from the position
// asked for.
TEST_F(gl_chest_field, chests_stand_on_the_terrain_once_one_is_set)
{
    auto ground = std::make_shared<zorl::terrain_3d>(4, 32.0f);
    ground->set_height_function([](float, float) { return 2.5f; });
    // The constant height 2.5 plus the terrain's own offset of 1 gives 3.5; the requested 40 is
    // ignored.
    ground->set_position({0.0f, 1.0f, 0.0f});
    field->set_terrain(ground);
    place({3, 40, -2});
    EXPECT_EQ(field->chests()[0]->position(), glm::vec3(3, 3.5f, -2));
    EXPECT_EQ(field->chests()[0]->model()->position(), glm::vec3(3, 3.5f, -2));
}

// Distance counts x and z only, and exactly 3 is still within reach.
TEST_F(gl_chest_field, reach_is_measured_on_the_ground)
{
    struct row {
        glm::vec3 chest;
        bool within;
    };
    const row rows[] = {
        {{3.0f, 10.0f, 0.0f}, true}, // 10 above the player: the height is ignored
        {{3.01f, 0.0f, 0.0f}, false},
        {{0.0f, -4.0f, -3.0f}, true},
        {{2.2f, 0.0f, 2.2f}, false}, // 3.11 away along the diagonal
    };
    for (const row& r : rows) {
        // Each row needs an empty field, or index 0 would still be the chest of the first row.
        field->clear();
        place(r.chest);
        EXPECT_EQ(field->chests()[0]->within({0, 0, 0}, chest_field::reach), r.within) << r.chest.x;
        // The search must agree with the direct check for the same chest and point.
        EXPECT_EQ(field->nearest_closed({0, 0, 0}).found != nullptr, r.within) << r.chest.x;
    }
}

// One search considers only the player's own chests and the other takes any owner; both pass over
// opened chests and those out of reach.
TEST_F(gl_chest_field, nearest_closed_takes_own_closed_chests_the_earlier_on_a_tie)
{
    place({-2, 0, 0});
    const std::uint32_t tied = place({2, 0, 0});
    place({0, 0, 1.5f});
    // Not mine, however near.
    ASSERT_TRUE(field->spawn_with_id(900, {0.1f, 0, 0}, coins(1), false));

    vessarine::nearest_chest near = field->nearest_closed({0, 0, 0});
    ASSERT_TRUE(near.found);
    EXPECT_EQ(near.found->id(), 3u);
    // The distance is handed back squared: 1.5 times 1.5.
    EXPECT_FLOAT_EQ(near.distance_squared, 2.25f);
    EXPECT_EQ(field->nearest({0, 0, 0}).found->id(), 900u); // whoever owns it

    // nearest, too, takes closed chests within reach only.
    place({5, 0, 0});
    // Opening the nearest foreign chest makes the search move on to number 3.
    field->find(900)->open();
    ASSERT_TRUE(field->nearest({0, 0, 0}).found);
    EXPECT_EQ(field->nearest({0, 0, 0}).found->id(), 3u) << "an opened chest is passed over";
    EXPECT_FALSE(field->nearest({4.5f, 0, 4}).found) << "the chest at 5 is out of reach from here";
    // This chest is 2 away. Its id is 5 because the server chest used up the fourth placement,
    // although it carries the number 900.
    EXPECT_EQ(field->nearest({5, 0, 2}).found->id(), 5u);

    near.found->open();
    near = field->nearest_closed({0, 0, 0});
    ASSERT_TRUE(near.found);
    EXPECT_EQ(near.found->id(), 1u) << "two at the same distance: the one placed first";
    near.found->open();
    // Chests 1 and 2 were equally far, so with 1 opened only the other is left at that distance.
    EXPECT_EQ(field->nearest_closed({0, 0, 0}).found->id(), tied);
}

// The first opening returns the contents and leaves the chest empty, so a repeated opening cannot
// give the same loot twice.
TEST_F(gl_chest_field, opening_hands_the_contents_out_once)
{
    loot both = one_loot("sword", 2);
    both.coins = 7;
    const std::uint32_t id = place({0, 0, 0}, both);
    vessarine::chest* c = field->find(id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->open(), both);
    EXPECT_TRUE(c->is_open());
    EXPECT_EQ(c->contents(), loot{});

    const std::shared_ptr<zorl::animator> animator = c->model()->animator();
    ASSERT_TRUE(animator);
    EXPECT_TRUE(animator->playing());
    EXPECT_FALSE(animator->looping());
    // Moves the clip away from its start, so that a restart would show as a time of 0.
    animator->advance(0.5f);
    EXPECT_EQ(c->open(), loot{});
    EXPECT_FLOAT_EQ(animator->time(), 0.5f) << "a second open does not restart the clip";
}

// Two separate clocks: the age since placement counts while a chest is closed, and opening starts
// a shorter one. Both limits are reached inclusively.
TEST_F(gl_chest_field, chests_expire_unopened_after_20_s_and_opened_after_1_6_s)
{
    const std::uint32_t unopened = place({0, 0, 0});
    const std::uint32_t late = place({5, 0, 0});
    // Half seconds are exact in binary floating point, so the steps add up to 19.5 and 20 without
    // rounding.
    for (int step = 0; step < 38; ++step)
        field->update(0.5f); // 19 s
    field->find(late)->open();
    field->update(0.5f);
    EXPECT_TRUE(field->find(unopened)) << "19.5 s";
    field->update(0.5f);
    EXPECT_FALSE(field->find(unopened)) << "gone on the update that reaches 20 s";
    ASSERT_TRUE(field->find(late)) << "opened at 19 s: its age no longer counts";
    field->update(0.5f);
    EXPECT_TRUE(field->find(late)) << "1.5 s after opening";
    field->update(0.1f);
    EXPECT_FALSE(field->find(late)) << "1.6 s after opening";
    EXPECT_EQ(field->count(), 0u);
    EXPECT_TRUE(scene->children().empty()) << "the models left the scene";
}

// Chests can carry an id chosen by the server, over the full unsigned 32-bit range, while local
// ids come from a counter of placements.
TEST_F(gl_chest_field, server_ids_are_unsigned_and_the_counter_is_never_reset)
{
    EXPECT_EQ(place({0, 0, 0}), 1u);
    EXPECT_EQ(place({0, 0, 0}), 2u);
    // Loot id 0 is a chest like any other, and ids above the signed range keep their value.
    EXPECT_TRUE(field->spawn_with_id(0, {1, 0, 0}, coins(3), true));
    // Above 2147483647, the largest signed 32-bit value, so an id stored as signed would turn
    // negative.
    EXPECT_TRUE(field->spawn_with_id(4000000000u, {2, 0, 0}, coins(3), true));
    // The rule against empty chests holds for server ids too, and this refusal does not advance
    // the counter.
    EXPECT_FALSE(field->spawn_with_id(77, {2, 0, 0}, coins(0), true));
    ASSERT_TRUE(field->find(0));
    EXPECT_EQ(field->find(0)->position(), glm::vec3(1, 0, 0));
    ASSERT_TRUE(field->find(4000000000u));
    EXPECT_FALSE(field->find(77));

    // Opening by id plays the chest open without returning its contents to the caller.
    field->open_by_id(4000000000u);
    EXPECT_TRUE(field->find(4000000000u)->is_open());
    EXPECT_EQ(field->find(4000000000u)->contents(), loot{}) << "what the server handed out is dropped";
    field->open_by_id(12345); // nobody has it: nothing happens

    field->clear();
    EXPECT_EQ(field->count(), 0u);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_EQ(place({0, 0, 0}), 5u) << "placements counted on: 1, 2 and the two server chests took 3 and 4";
}

// A failed model load is reported and refuses the placement, but it is not remembered.
TEST_F(gl_chest_field, a_missing_chest_model_places_nothing_until_it_is_there)
{
    const zorl::test::temp_dir empty;
    chest_field bare(scene, empty.path().string());
    {
        zorl::test::console_capture console;
        EXPECT_FALSE(bare.spawn({0, 0, 0}, coins(5)));
        EXPECT_NE(console.text().find("loot: could not load,scenery/Chest.glb,:,"), std::string::npos)
            << console.text();
    }
    // The file appears while the field is already in use, and the same field has to pick it up.
    empty.write(chest_field::model_name, zorl::test::crate_gltf().glb());
    // Id 1 shows that the failed attempt took no number.
    EXPECT_EQ(bare.spawn({0, 0, 0}, coins(5)), 1u) << "the next placement tries again";
}

} // namespace
