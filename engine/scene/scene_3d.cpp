/*
 * Keeps a scene's side links in step as children come and go, and picks what a frame draws and is
 * lit by. add_child and remove_child leave the tree itself to the base class, and besides that
 * maintain each drawable's container and the point light list. For a frame, draw walks a snapshot
 * of the direct drawables, while nearest_point_lights culls, sorts and caps the lights. The camera
 * and light getters fall back to defaults when nothing is set.
 */
#include "engine/scene/scene_3d.h"

#include "engine/scene/camera.h"
#include "engine/render/frustum.h"
#include "engine/scene/sky.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace zorl {

// The defaults are made once here and not replaced afterwards, so camera() and light() have an
// object to return even before any setter runs.
scene_3d::scene_3d()
    : render_object_3d("")
    , default_camera_(std::make_shared<zorl::camera>())
    , default_light_(std::make_shared<zorl::light>())
{
}

scene_3d::~scene_3d()
{
    // Drawable children hold the scene as their container; by now none can (the
    // last owner is going), but their links are emptied as on any removal.
    const drawable_set drawables = drawable_children_;
    // Removal may change drawable_children_, so the loop runs over the copy, whose pointers also
    // keep each child alive during its own removal.
    for (const std::shared_ptr<render_object_3d>& child : drawables)
        scene_3d::remove_child(child);
}

void empty_scene(scene_3d& scene)
{
    for (const std::shared_ptr<object_3d>& child : scene.children())
        scene.remove_child(child);
    scene.set_sky(nullptr);
}

void scene_3d::set_camera(const std::shared_ptr<zorl::camera>& camera) { camera_ = camera; }

std::shared_ptr<zorl::camera> scene_3d::camera() const { return camera_ ? camera_ : default_camera_; }

void scene_3d::set_light(const std::shared_ptr<zorl::light>& light) { light_ = light; }

std::shared_ptr<zorl::light> scene_3d::light() const { return light_ ? light_ : default_light_; }

void scene_3d::add_point_light(const std::shared_ptr<point_light>& light)
{
    if (!light)
        return;
    if (std::find(point_lights_.begin(), point_lights_.end(), light) != point_lights_.end())
        return;
    point_lights_.push_back(light);
}

void scene_3d::remove_point_light(const std::shared_ptr<point_light>& light)
{
    point_lights_.erase(std::remove(point_lights_.begin(), point_lights_.end(), light), point_lights_.end());
}

void scene_3d::nearest_point_lights(const glm::vec3& point, const zorl::frustum& frustum,
                                    std::vector<point_light_data>& out) const
{
    std::vector<light_candidate>& kept = light_candidates_;
    kept.clear();
    for (const std::shared_ptr<point_light>& light : point_lights_) {
        // point_lights() hands out the list itself for writing, so an empty entry can get in
        // without passing add_point_light's check.
        if (!light || !light->enabled())
            continue;
        const glm::vec3 position = light->position();
        if (!frustum.contains_sphere(position, light->range()))
            continue;
        // The distance runs to the light's centre and ignores its range, so a wide light further
        // off ranks behind a small one close by.
        kept.push_back({glm::length(position - point), light->shader_data()});
    }
    std::sort(kept.begin(), kept.end(),
              [](const light_candidate& a, const light_candidate& b) { return a.distance < b.distance; });
    out.clear();
    // With candidates at distances 9, 2 and 5 and a cap of 2, out would get those at 2 and 5.
    // Lights at equal distance come in no fixed order.
    const std::size_t count = std::min<std::size_t>(kept.size(), max_point_lights);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(kept[i].data);
}

void scene_3d::set_sky(const std::shared_ptr<zorl::sky>& sky)
{
    sky_ = sky;
    if (!sky_)
        return;
    // Throws std::bad_weak_ptr when no shared pointer holds the scene; the slot is already filled
    // by then.
    sky_->set_container(shared_from_this());
    sky_->set_shader(shader());
}

void scene_3d::add_child(std::shared_ptr<object_3d> child)
{
    render_object_3d::add_child(child);
    if (!child)
        return;
    if (auto* drawable = dynamic_cast<render_object_3d*>(child.get()))
        drawable->set_container(shared_from_this());
    // Tested apart from the drawable cast, so a child that is both gets both links.
    if (auto light = std::dynamic_pointer_cast<point_light>(child))
        add_point_light(light);
}

void scene_3d::remove_child(std::shared_ptr<object_3d> child)
{
    if (child) {
        // Only the child's own link: set_container would pass the empty pointer on
        // to its descendants too.
        if (auto* drawable = dynamic_cast<render_object_3d*>(child.get()))
            drop_container(*drawable);
        if (auto light = std::dynamic_pointer_cast<point_light>(child))
            remove_point_light(light);
    }
    // Comes last because the move empties child, which the steps above still read.
    render_object_3d::remove_child(std::move(child));
}

nlohmann::json scene_3d::to_json()
{
    nlohmann::json partial = object_3d::to_json();
    (void)partial;
    throw std::runtime_error("nlohmann::json scene_3d::to_json() not fully implemented");
}

void scene_3d::from_json(const nlohmann::json& document)
{
    object_3d::from_json(document);
    throw std::runtime_error("nlohmann::json scene_3d::from_json() not fully implemented");
}

void scene_3d::draw(draw_list& list, const draw_context& context)
{
    // A copy, so a child whose draw adds or removes scene children cannot upset the loop; one
    // removed midway is still drawn this time.
    const drawable_set drawables = drawable_children_;
    for (const std::shared_ptr<render_object_3d>& child : drawables)
        child->draw(list, context);
}

void scene_3d::drawables_into(std::vector<std::shared_ptr<render_object_3d>>& out) const
{
    out.clear();
    out.insert(out.end(), drawable_children_.begin(), drawable_children_.end());
}

} // namespace zorl
