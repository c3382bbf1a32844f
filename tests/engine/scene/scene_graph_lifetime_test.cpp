// Lifetimes across the scene graph's strong links: a level's objects, linked to their
// parents and owners as placed objects are, are all freed when the level is replaced.
#include "engine/scene/render_object_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/sky.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

int live_objects = 0;

// A drawable that counts how many of its kind are alive.
class counted : public zorl::render_object_3d {
public:
    counted() : render_object_3d("counted") { ++live_objects; }
    ~counted() override { --live_objects; }
    void draw(zorl::draw_list&, const zorl::draw_context&) override {}
};

constexpr int props_per_level = 20;

// One level's props in the scene: each prop has a flame below it, its parent link on
// the scene and its owner link on itself (passed down to the flame), and the flame's
// parent link on the prop.
std::vector<std::shared_ptr<counted>> place_level(const std::shared_ptr<zorl::scene_3d>& scene)
{
    std::vector<std::shared_ptr<counted>> props;
    for (int i = 0; i < props_per_level; ++i) {
        auto prop = std::make_shared<counted>();
        auto flame = std::make_shared<counted>();
        prop->add_child(flame);
        flame->set_parent(prop);
        prop->set_parent(scene);
        prop->set_owner(prop);
        scene->add_child(prop);
        props.push_back(prop);
    }
    return props;
}

TEST(scene_graph_lifetime, replaced_levels_leave_nothing_alive)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    std::vector<std::shared_ptr<counted>> level;
    for (int replacement = 0; replacement < 100; ++replacement) {
        for (const auto& prop : level)
            scene->remove_child(prop);
        level = place_level(scene);
    }
    EXPECT_EQ(live_objects, 2 * props_per_level) << "only the last level's props and flames";
    EXPECT_EQ(level.front()->parent(), scene) << "a placed object keeps its links while placed";

    for (const auto& prop : level)
        scene->remove_child(prop);
    level.clear();
    EXPECT_EQ(live_objects, 0);
}

// The drawables and the sky hold the scene as their container: let go with them in
// it, the scene lives on with all it holds; emptied first, it goes, and they with it.
TEST(scene_graph_lifetime, a_scene_goes_with_what_it_holds_once_emptied)
{
    for (const bool emptied : {false, true}) {
        auto scene = std::make_shared<zorl::scene_3d>();
        place_level(scene);
        scene->set_sky(std::make_shared<zorl::sky>(nullptr));
        const std::weak_ptr<zorl::scene_3d> watched = scene;
        const std::weak_ptr<zorl::sky> sky = scene->sky();
        if (emptied)
            zorl::empty_scene(*scene);
        scene.reset();
        EXPECT_EQ(watched.expired(), emptied);
        EXPECT_EQ(sky.expired(), emptied);
        EXPECT_EQ(live_objects, emptied ? 0 : 2 * props_per_level);
        if (const std::shared_ptr<zorl::scene_3d> kept = watched.lock())
            zorl::empty_scene(*kept); // the test's own: nothing leaks past it
        EXPECT_EQ(live_objects, 0);
    }
}

} // namespace
