// Scattering instances over a terrain: the draw order, the filters, the scene
// container bookkeeping, and the random sequence underneath.
#include "engine/terrain/seeded_random.h"
#include "engine/terrain/terrain_3d.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "tests/support/gl_test.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/paths.h"

#include <cmath>
#include <random>

namespace {

// Checks scattering by replaying it: a test scatters with a known seed, then draws from its own
// seeded_random with that seed and expects the same positions, scales and yaws. That only works
// while the number and order of draws per instance stay fixed, so adding a draw or moving one
// breaks these tests even if the result still looks random. Most tests start from the wide-open
// settings of everywhere() and a factory that counts its calls, then tighten one setting at a
// time. The rest cover the list of scattered objects and how it keeps in step with a scene
// container.
class gl_terrain_scatter : public zorl::test::gl_test {};

using objects = std::vector<std::shared_ptr<zorl::object_3d>>;

// The factory holds a reference to the caller's counter, so the counter must outlive it. Each call
// returns a fresh object, and the count shows how often the terrain really asked for one.
zorl::terrain_3d::instance_factory counting(int& made)
{
    return [&made](int) {
        ++made;
        return std::make_shared<zorl::object_3d>("");
    };
}

// Limits so wide that the first try for an instance is accepted on the grounds used here, which
// keeps the draw count predictable. With the margin at -1 the places span the whole square, -20 to
// 20 for a size of 40.
zorl::terrain_scatter everywhere(int count)
{
    zorl::terrain_scatter s;
    s.seed = 42;
    s.count = count;
    s.max_slope = 90.0f;
    s.min_height = -1000.0f;
    s.max_height = 1000.0f;
    s.clear_radius = 0.0f;
    s.margin = -1.0f;
    s.min_scale = 0.5f;
    s.max_scale = 2.0f;
    s.attempts = 4;
    return s;
}

TEST(seeded_random, one_output_per_draw)
{
    // The raw engine is the reference: one 32-bit output divided by 2^32 must equal one unit()
    // draw, bit for bit.
    std::mt19937 reference(7);
    zorl::seeded_random random(7);
    for (int k = 0; k < 1000; ++k) {
        const float expected = static_cast<float>(reference()) / 4294967296.0f;
        // A float keeps 24 bits, so outputs from 4294967168 up round to 2^32 and the quotient
        // becomes exactly 1. The largest float below 1 stands in for it, keeping the range
        // half-open.
        EXPECT_EQ(random.unit(), expected < 1.0f ? expected : std::nextafter(1.0f, 0.0f));
    }
    // Skipping ten on both sides keeps them in step only if discard counts raw outputs, one for
    // each draw.
    random.discard(10);
    reference.discard(10);
    EXPECT_EQ(random.uniform(2.0f, 4.0f), 2.0f + static_cast<float>(reference()) / 4294967296.0f * 2.0f);
    // An output close enough to 2^32 to round to 1 is held below 1.
    EXPECT_LT(static_cast<float>(0xffffffffu) * 2.3283064365386963e-10f, 1.0000001f);
}

TEST_F(gl_terrain_scatter, draws_in_order_and_stands_instances_on_the_ground)
{
    auto t = std::make_shared<zorl::terrain_3d>(16, 40.0f);
    // An offset on all three axes makes local and world coordinates differ, so mixing them up
    // shows in the positions below.
    t->set_position({100.0f, 3.0f, -50.0f});
    t->set_height_function([](float x, float z) { return 0.1f * x + 0.05f * z; });
    zorl::terrain_scatter settings = everywhere(5);
    settings.random_yaw = true;
    int made = 0;
    const objects placed = t->scatter_instances(counting(made), settings);
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(made, 5);
    EXPECT_EQ(t->scattered(), placed);

    // Every try here is accepted: x, z, scale and yaw are four draws an instance.
    zorl::seeded_random random(42);
    for (const auto& object : placed) {
        // The two declarators are evaluated left to right, so x is drawn before z. As arguments of
        // one function call their order would be unspecified and the replay could swap them.
        const float x = random.uniform(-20.0f, 20.0f), z = random.uniform(-20.0f, 20.0f);
        const float s = random.uniform(0.5f, 2.0f), yaw = random.uniform(0.0f, 360.0f);
        // The draws are local, and the terrain's position is added afterwards. Exact equality
        // holds only while the same float operations run in the same order.
        EXPECT_EQ(object->position(), glm::vec3(x + 100.0f, t->local_height(x, z) + 3.0f, z - 50.0f));
        EXPECT_FLOAT_EQ(object->position().y, t->height_at(object->position().x, object->position().z));
        EXPECT_EQ(object->scale(), glm::vec3(s));
        EXPECT_EQ(object->rotation(), glm::vec3(0.0f, yaw, 0.0f));
    }

    // Pinned: the same seed places the same way on every run and machine.
    EXPECT_FLOAT_EQ(placed[0]->position().x, 100.0f + (-20.0f + 0.37454012f * 40.0f));
    // Each call starts its sequence again from settings.seed, so nothing carries over from the
    // first scatter except the list of objects, which grows from 5 to 10.
    const objects again = t->scatter_instances(counting(made), settings);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(again[k]->position(), placed[k]->position());
        EXPECT_EQ(again[k]->rotation(), placed[k]->rotation());
    }
    EXPECT_EQ(t->scattered().size(), 10u) << "a second scatter adds to the list";
    settings.seed = 43;
    EXPECT_NE(t->scatter_instances(counting(made), settings)[0]->position(), placed[0]->position());
}

TEST_F(gl_terrain_scatter, filters_reject_tries_without_further_draws)
{
    auto t = std::make_shared<zorl::terrain_3d>(16, 40.0f);
    t->set_height_function([](float x, float) { return x > 0.0f ? x * 2.0f : 0.0f; }); // steep east half
    zorl::terrain_scatter settings = everywhere(40);
    // The east half rises 2 units per unit of x, a slope of about 63 degrees, so this limit leaves
    // roughly the flat west half.
    settings.max_slope = 30.0f;
    // About half of the tries land on the steep side, so a generous number of attempts lets all 40
    // instances find a place.
    settings.attempts = 50;
    int made = 0;
    const objects placed = t->scatter_instances(counting(made), settings);
    ASSERT_EQ(placed.size(), 40u);
    for (const auto& object : placed)
        EXPECT_LE(t->slope_at(object->position().x, object->position().z), 30.0f);

    // A rejected try costs two draws and nothing more: replaying the sequence with
    // the same filter finds the same places.
    zorl::seeded_random random(42);
    for (const auto& object : placed) {
        for (;;) {
            const float x = random.uniform(-20.0f, 20.0f), z = random.uniform(-20.0f, 20.0f);
            // The angle between the normal and straight up, in degrees. The clamp matters because
            // a normal rounded to slightly more than 1 would make acos return NaN. The formula has
            // to reach the terrain's own verdict on each try, or the replay drifts out of step.
            if (std::acos(std::clamp(t->local_normal(x, z).y, -1.0f, 1.0f)) * 57.29578f > 30.0f)
                continue;
            EXPECT_EQ(object->position().x, x);
            EXPECT_EQ(object->position().z, z);
            // An accepted place also spends one draw on the scale, and none on yaw because
            // random_yaw is not set here.
            random.unit(); // its scale
            break;
        }
    }

    // The ground tops out at 2 * 20 = 40, so no try can pass. The zero count shows that the
    // factory is asked only once a place has been accepted.
    settings.min_height = 500.0f;
    made = 0;
    EXPECT_TRUE(t->scatter_instances(counting(made), settings).empty());
    EXPECT_EQ(made, 0);

    // Starting over from everywhere() drops the slope and height limits set above, leaving the
    // clear radius as the only filter.
    settings = everywhere(30);
    settings.clear_radius = 12.0f;
    for (const auto& object : t->scatter_instances(counting(made), settings))
        EXPECT_GE(glm::length(glm::vec2(object->position().x, object->position().z)), 12.0f);

    settings = everywhere(6);
    // Half the size is 20, and 20 - 25 would turn the range inside out. It collapses to zero
    // instead, so each place is the centre.
    settings.margin = 25.0f; // more than half the size
    for (const auto& object : t->scatter_instances(counting(made), settings)) {
        EXPECT_EQ(object->position().x, 0.0f);
        EXPECT_EQ(object->position().z, 0.0f);
    }
}

TEST_F(gl_terrain_scatter, null_instances_and_empty_settings)
{
    auto t = std::make_shared<zorl::terrain_3d>(4, 20.0f);
    // An empty factory gives an empty list instead of being called.
    EXPECT_TRUE(t->scatter_instances({}, everywhere(3)).empty());
    int made = 0;
    EXPECT_TRUE(t->scatter_instances(counting(made), everywhere(0)).empty());
    EXPECT_EQ(made, 0);

    // Instance 1 comes back null: its two place draws are spent, nothing else.
    const objects placed = t->scatter_instances(
        [](int index) { return index == 1 ? nullptr : std::make_shared<zorl::object_3d>(""); }, everywhere(3));
    ASSERT_EQ(placed.size(), 2u);
    zorl::seeded_random random(42);
    // Instance 0 spent three draws (x, z, scale) and the null one two, so the sixth draw is the x
    // of instance 2, which is placed[1] because nulls leave no gap in the list.
    random.discard(3 + 2);
    EXPECT_EQ(placed[1]->position().x, random.uniform(-10.0f, 10.0f));
}

TEST_F(gl_terrain_scatter, rotations_follow_the_settings)
{
    auto t = std::make_shared<zorl::terrain_3d>(8, 20.0f);
    int made = 0;
    zorl::terrain_scatter settings = everywhere(4);
    settings.align_to_normal = true;
    for (const auto& object : t->scatter_instances(counting(made), settings))
        EXPECT_EQ(object->rotation(), glm::vec3(0.0f)) << "aligned on flat ground";

    // The normal of this ground leans towards -x, and turning the up axis by +45 degrees about z
    // gives that same lean, hence the positive angle below.
    t->set_height_function([](float x, float) { return x; }); // 45 degrees, rising along +x
    for (const auto& object : t->scatter_instances(counting(made), settings)) {
        EXPECT_NEAR(object->rotation().x, 0.0f, 1e-4f);
        EXPECT_NEAR(object->rotation().z, 45.0f, 1e-3f);
    }
}

TEST_F(gl_terrain_scatter, listed_objects_follow_the_container)
{
    auto t = std::make_shared<zorl::terrain_3d>(4, 20.0f);
    auto lone = std::make_shared<zorl::object_3d>("lone");
    // The given height of 99 is replaced by the ground height, 0 here, and the object joins the
    // scattered list. A null object is ignored, so the list still holds one entry.
    t->place_on_ground(lone, {2.0f, 99.0f, 3.0f});
    t->place_on_ground(nullptr, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(lone->position(), glm::vec3(2.0f, 0.0f, 3.0f));
    ASSERT_EQ(t->scattered().size(), 1u);

    auto scene = std::make_shared<zorl::object_3d>("scene");
    // Objects listed before there was a container are moved into it at this point, not only those
    // added later.
    t->set_container(scene);
    EXPECT_EQ(t->container(), scene);
    EXPECT_EQ(scene->children().count(lone), 1u);
    int made = 0;
    const objects placed = t->scatter_instances(counting(made), everywhere(2));
    EXPECT_EQ(scene->children().size(), 3u) << "new ones go straight in";

    // Clearing takes the listed objects out of the container as well as emptying the list.
    t->clear_scatter();
    EXPECT_TRUE(t->scattered().empty());
    EXPECT_TRUE(scene->children().empty());

    // Without a container the list is simply emptied.
    auto other = std::make_shared<zorl::terrain_3d>(4, 20.0f);
    // This terrain has no container, so clearing its list must leave lone where it is, a child of
    // a scene the terrain knows nothing about.
    other->add_scattered(lone);
    scene->add_child(lone);
    other->clear_scatter();
    EXPECT_TRUE(other->scattered().empty());
    EXPECT_EQ(scene->children().size(), 1u);
}

TEST_F(gl_terrain_scatter, scatters_instances_of_a_model)
{
    auto t = std::make_shared<zorl::terrain_3d>(8, 30.0f);
    EXPECT_TRUE(t->scatter(nullptr, everywhere(3)).empty());
    zorl::test::temp_dir dir;
    // The model is loaded from a real file, so the crate built in memory is written to the
    // temporary directory first.
    auto crate = std::make_shared<zorl::model_gltf>(dir.write("crate.glb", zorl::test::crate_gltf().glb()).string());
    const objects placed = t->scatter(crate, everywhere(3));
    ASSERT_EQ(placed.size(), 3u);
    for (const auto& object : placed)
        EXPECT_NE(dynamic_cast<zorl::gltf_instance_3d*>(object.get()), nullptr);
    EXPECT_NE(placed[0], placed[1]);
}

} // namespace
