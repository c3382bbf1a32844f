/*
 * Checks what a scene decides and owns: the camera and light it falls back to, the point lights it
 * picks for a view, and the links it makes to its drawables and its sky. Adding a drawable gives
 * that object a strong pointer back to the scene, so the scene must itself be held by a shared
 * pointer, and it lives until such links are cut. Point lights have a list of their own, filled
 * either by adding a child or by a direct call. The JSON functions do their object part and then
 * throw.
 */
#include "engine/scene/scene_3d.h"

#include "engine/scene/camera.h"
#include "engine/render/frustum.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/gpu/shader.h"
#include "engine/scene/sky.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

// The range is the radius of the sphere that is tested against the view, so a lamp can count as in
// view from outside it.
std::shared_ptr<zorl::point_light> lamp_at(glm::vec3 position, float range = 5.0f)
{
    auto light = std::make_shared<zorl::point_light>(glm::vec3(1.0f), range);
    light->set_position(position);
    return light;
}

TEST(scene_3d, falls_back_to_its_default_camera_and_light)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    EXPECT_EQ(scene->camera(), scene->default_camera());
    auto camera = std::make_shared<zorl::camera>();
    scene->set_camera(camera);
    EXPECT_EQ(scene->camera(), camera);
    scene->set_camera(nullptr);
    EXPECT_EQ(scene->camera(), scene->default_camera());

    // The default light is kept here before it is replaced, to show that clearing the light brings
    // back the same object and not a new one.
    const auto default_light = scene->light();
    ASSERT_TRUE(default_light);
    EXPECT_FALSE(default_light->is_point_light());
    auto light = std::make_shared<zorl::light>();
    scene->set_light(light);
    EXPECT_EQ(scene->light(), light);
    scene->set_light(nullptr);
    EXPECT_EQ(scene->light(), default_light);
}

TEST(scene_3d, nearest_point_lights_are_the_eight_nearest_enabled_ones_in_view)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    // Looking down -z from the origin.
    auto camera = scene->camera();
    const zorl::frustum view(camera->projection_matrix(1.0f) * camera->view_matrix());
    // The lamps go in farthest first, from z -11 to z -2, so the order of the result cannot come
    // from the order of adding. The two farthest, at -10 and -11, are the ones cut off by the
    // limit of eight.
    for (int i = 9; i >= 0; --i)
        scene->add_point_light(lamp_at({0.0f, 0.0f, -2.0f - float(i)}));
    // At distance 1 this lamp would head the list if its being switched off were ignored.
    auto off = lamp_at({0, 0, -1});
    off->set_enabled(false);
    scene->add_point_light(off);
    scene->add_point_light(lamp_at({0, 0, 30}, 5.0f)); // behind, out of reach of the frustum
    scene->add_point_light(nullptr);

    // Into a list that held a choice before, as the renderer's does from frame to frame.
    std::vector<zorl::point_light_data> chosen(3);
    scene->nearest_point_lights(glm::vec3(0.0f), view, chosen);
    ASSERT_EQ(chosen.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(chosen[std::size_t(i)].position.z, -2.0f - float(i));
    // Ten lamps in a row, the disabled one and the one behind make twelve; the null pointer was
    // not stored.
    EXPECT_EQ(scene->point_lights().size(), 12u);
}

// A light counts as in view while its range sphere reaches the frustum, even when
// the light itself stands outside it.
TEST(scene_3d, a_point_light_is_kept_while_its_range_reaches_the_view)
{
    // The reach decides. From z 3 a range of 5 extends to z -2, in front of the eye, while a range
    // of 2 stops at z 1, still behind it. At x 20 a range of 1 gets no nearer to the axis than 19.
    const struct {
        const char* name;
        glm::vec3 position;
        float range;
        bool kept;
    } cases[] = {
        {"behind, reaching past the eye", {0, 0, 3}, 5, true},
        {"behind, short of the near plane", {0, 0, 3}, 2, false},
        {"beside the view, reaching in", {20, 0, -5}, 30, true},
        {"beside the view, short", {20, 0, -5}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = std::make_shared<zorl::scene_3d>();
        auto camera = scene->camera();
        const zorl::frustum view(camera->projection_matrix(1.0f) * camera->view_matrix());
        scene->add_point_light(lamp_at(c.position, c.range));
        std::vector<zorl::point_light_data> chosen;
        scene->nearest_point_lights(glm::vec3(0.0f), view, chosen);
        EXPECT_EQ(chosen.size(), c.kept ? 1u : 0u);
    }
}

TEST(scene_3d, a_point_light_is_listed_once_however_it_was_added)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    auto light = lamp_at({0, 0, 0});
    // Adding the light as a child lists it too, so the direct call that follows finds it already
    // there. Removing the child also takes it off the list.
    scene->add_child(light);
    scene->add_point_light(light);
    EXPECT_EQ(scene->point_lights().size(), 1u);
    scene->remove_child(light);
    EXPECT_TRUE(scene->point_lights().empty());

    // Lit and listed without being a child.
    scene->add_point_light(light);
    EXPECT_EQ(scene->point_lights().size(), 1u);
    EXPECT_TRUE(scene->children().empty());
    scene->remove_point_light(light);
    // Removing a light that is no longer listed changes nothing.
    scene->remove_point_light(light);
    EXPECT_TRUE(scene->point_lights().empty());
}

TEST(scene_3d, a_drawable_child_keeps_the_scene_alive_until_it_is_removed)
{
    auto child = std::make_shared<zorl::mesh_instance_3d>(nullptr);
    auto grandchild = std::make_shared<zorl::mesh_instance_3d>(nullptr);
    child->add_child(grandchild);
    // Once the block ends nothing in the test holds the scene strongly, so only the container
    // links of the two meshes can keep it alive.
    std::weak_ptr<zorl::scene_3d> watch;
    {
        auto scene = std::make_shared<zorl::scene_3d>();
        watch = scene;
        scene->add_child(child);
        EXPECT_EQ(child->container(), scene);
        EXPECT_EQ(grandchild->container(), scene);
    }
    ASSERT_FALSE(watch.expired());
    watch.lock()->remove_child(child);
    EXPECT_EQ(child->container(), nullptr);
    // Only the child's own link goes; the grandchild's cycle is its own affair.
    EXPECT_EQ(grandchild->container(), watch.lock());
    grandchild->set_container(nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST(scene_3d, the_sky_gets_the_scene_as_container_and_the_scene_shader)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    auto program = std::make_shared<zorl::shader>("", "", zorl::shader::source_strings);
    // The shader is set before the sky, because the sky takes over the scene's current one on
    // joining.
    scene->set_shader(program);
    auto sky = std::make_shared<zorl::sky>(nullptr);
    scene->set_sky(sky);
    EXPECT_EQ(scene->sky(), sky);
    EXPECT_EQ(sky->container(), scene);
    EXPECT_EQ(sky->shader(), program);
    scene->set_sky(nullptr);
    EXPECT_EQ(scene->sky(), nullptr);
    sky->set_container(nullptr);
}

TEST(scene_3d, a_scene_not_held_by_a_shared_pointer_cannot_take_drawables)
{
    zorl::scene_3d scene;
    auto child = std::make_shared<zorl::mesh_instance_3d>(nullptr);
    // Taking a shared pointer to a scene on the stack throws. By then the child is already in the
    // set, so the failed call still leaves one child behind.
    EXPECT_THROW(scene.add_child(child), std::bad_weak_ptr);
    EXPECT_EQ(scene.children().size(), 1u);
}

TEST(scene_3d, json_always_throws_after_the_object_part)
{
    auto scene = std::make_shared<zorl::scene_3d>();
    try {
        scene->to_json();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "nlohmann::json scene_3d::to_json() not fully implemented");
    }
    // A plain object's form is enough here, since its id and position are read before the throw. A
    // caller that catches the exception is left with a changed scene.
    zorl::object_3d stored("stage");
    stored.set_position({1, 2, 3});
    const nlohmann::json document = stored.to_json();
    try {
        scene->from_json(document);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "nlohmann::json scene_3d::from_json() not fully implemented");
    }
    EXPECT_EQ(scene->id(), "stage");
    EXPECT_EQ(scene->position(), glm::vec3(1, 2, 3));
}

} // namespace
