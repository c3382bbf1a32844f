// The level scene's record: what removing placed things, the wall and the terrain
// takes out of the scene and what it keeps, props and their blocker boxes moving
// together, and a destroyed level scene leaving the scene as it was.
#include "engine/scene/light.h"
#include "engine/scene/object_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/level/level_scene.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<zorl::object_3d> thing(const std::string& id) { return std::make_shared<zorl::object_3d>(id); }

bool in_scene(zorl::scene_3d& scene, const std::shared_ptr<zorl::object_3d>& object)
{
    return scene.children().count(object) > 0;
}

class level_scene_record : public ::testing::Test {
protected:
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    vessarine::level_scene level{scene, "assets"};

    // Three props with boxes told apart by their x, a townsman, a ring, a water
    // surface, a light and a wall piece, all in the scene.
    void place()
    {
        for (int i = 0; i < 3; ++i) {
            level.props.push_back(thing("prop" + std::to_string(i)));
            vessarine::blocker_box box;
            box.position.x = static_cast<float>(i);
            level.prop_blockers.push_back(box);
        }
        level.props.insert(level.props.begin() + 1, nullptr); // a prop whose model failed
        level.prop_blockers.insert(level.prop_blockers.begin() + 1, vessarine::blocker_box{});
        level.townsfolk = {thing("townsman")};
        level.foot_offsets = {0.4f};
        level.portal_rings = {thing("ring")};
        level.water_surfaces = {thing("lake")};
        vessarine::scene_light light;
        light.light = std::make_shared<zorl::point_light>(glm::vec3(1.0f), 10.0f);
        level.lights.push_back(light);
        level.wall_instances = {thing("wall")};
        for (const auto* list :
             {&level.props, &level.townsfolk, &level.portal_rings, &level.water_surfaces, &level.wall_instances})
            for (const auto& object : *list)
                if (object)
                    scene->add_child(object);
        scene->add_child(light.light);
        level.level_blockers = {vessarine::blocker_box{}};
    }
};

TEST_F(level_scene_record, starts_empty_with_the_default_settings)
{
    EXPECT_EQ(level.scene, scene);
    EXPECT_EQ(level.asset_folder, "assets");
    EXPECT_FALSE(level.terrain());
    EXPECT_EQ(level.prop_count(), 0u);
    EXPECT_FALSE(level.horizon_wall.present);
    EXPECT_EQ(level.horizon_wall.style, "stone");
    EXPECT_TRUE(level.lights_on);
    EXPECT_FALSE(level.fog_matches_background);
    EXPECT_FALSE(level.fog.distance_fog_enabled);
    EXPECT_FLOAT_EQ(level.fog.distance_fog_far, 1000.0f);
    EXPECT_EQ(level.sky, zorl::sky_settings{});
    EXPECT_EQ(level.lighting, (struct vessarine::level::lighting){});
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(level_scene_record, removing_a_prop_moves_its_box_along_with_the_later_ones)
{
    place();
    const auto first = level.props[0];
    const auto second = level.props[2];
    level.remove_prop(level.prop_count()); // out of range: nothing
    EXPECT_EQ(level.prop_count(), 4u);
    EXPECT_FALSE(level.prop_object(4));

    level.remove_prop(0);
    ASSERT_EQ(level.prop_count(), 3u);
    ASSERT_EQ(level.prop_blockers.size(), 3u);
    EXPECT_FALSE(level.prop_object(0)); // the failed one moved down
    EXPECT_EQ(level.prop_object(1), second);
    EXPECT_FLOAT_EQ(level.prop_blockers[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(level.prop_blockers[2].position.x, 2.0f);
    EXPECT_FALSE(in_scene(*scene, first));
    EXPECT_EQ(scene->children().size(), 7u); // props 1 and 2, townsman, ring, lake, wall, light

    level.remove_prop(0); // an empty entry goes without touching the scene
    EXPECT_EQ(level.prop_count(), 2u);
    EXPECT_EQ(level.prop_object(0), second);
}

TEST_F(level_scene_record, remove_placed_takes_everything_but_the_wall_and_the_level_blockers)
{
    place();
    const auto light = level.lights[0].light;
    const auto wall = level.wall_instances[0];
    level.remove_placed();
    EXPECT_EQ(level.prop_count(), 0u);
    EXPECT_TRUE(level.prop_blockers.empty());
    EXPECT_TRUE(level.townsfolk.empty() && level.foot_offsets.empty());
    EXPECT_TRUE(level.portal_rings.empty() && level.water_surfaces.empty() && level.lights.empty());
    EXPECT_EQ(level.level_blockers.size(), 1u);
    EXPECT_TRUE(scene->point_lights().empty());
    ASSERT_EQ(scene->children().size(), 1u);
    EXPECT_TRUE(in_scene(*scene, wall));

    level.clear();
    EXPECT_TRUE(scene->children().empty());
    EXPECT_TRUE(level.wall_instances.empty());
    EXPECT_EQ(level.level_blockers.size(), 1u); // kept until the next level
}

TEST_F(level_scene_record, a_destroyed_level_scene_leaves_its_objects_in_the_scene)
{
    {
        vessarine::level_scene other(scene, "assets");
        other.props = {thing("kept")};
        scene->add_child(other.props[0]);
    }
    EXPECT_EQ(scene->children().size(), 1u);
}

} // namespace
