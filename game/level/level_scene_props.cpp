// The level scene's model cache and props: every model file is read once per level
// scene (a failure too is remembered), measured once per path, and shared by every
// prop that uses it.
#include "game/level/level_scene.h"

#include "engine/console.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/model/posed_bounds.h"
#include "engine/scene/multimesh_3d.h"
#include "engine/scene/render_object_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/asset_path.h"
#include "game/level/print_warning.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <exception>
#include <limits>

namespace vessarine {

namespace {

// The meshes of a model's mesh set, empty entries left out, as vertex lists.
std::vector<const std::vector<zorl::vertex>*> mesh_vertices(zorl::model& model)
{
    // The result points at the vertex lists the meshes themselves own, so nothing is copied, but
    // it must not outlive the model. bounds_of and footprint_of both hold the shared_ptr while
    // they read it.
    std::vector<const std::vector<zorl::vertex>*> out;
    if (auto set = model.multimesh())
        for (const auto& mesh : set->meshes())
            if (mesh)
                out.push_back(&mesh->vertices());
    return out;
}

} // namespace

// Null means an empty path, a refused path or a failed load, so every caller has to test the
// result.
std::shared_ptr<zorl::model> level_scene::cached_model(const std::string& path)
{
    if (path.empty())
        return nullptr;
    if (auto found = model_cache.find(path); found != model_cache.end())
        return found->second;
    std::shared_ptr<zorl::model> result;
    if (!is_safe_asset_path(path)) {
        // A path from a level file never leaves the asset folder.
        print_warning("level: could not load", path, ":", "not a relative path inside the data folder");
    } else {
        // A file that cannot be read must not stop the level: the exception becomes a warning and
        // the result stays null.
        try {
            result = std::make_shared<zorl::model_gltf>(asset_file_path(asset_folder, path));
        } catch (const std::exception& error) {
            print_warning("level: could not load", path, ":", error.what());
        }
    }
    // A null result is stored as well, so a broken file is tried and reported once, however many
    // props name it.
    model_cache.emplace(path, result);
    return result;
}

// The cast shares ownership with the cached model, so a character and a prop that name the same
// path use one loaded file.
std::shared_ptr<zorl::model_gltf> level_scene::load_rigged_model(const std::string& path)
{
    std::shared_ptr<zorl::model> model = cached_model(path);
    if (!model)
        return nullptr;
    auto rigged = std::dynamic_pointer_cast<zorl::model_gltf>(model);
    if (!rigged)
        zorl::console_red({"level:", path, "has no rig -- monsters, npcs and the player must be glTF"});
    return rigged;
}

std::vector<std::string> level_scene::clip_names_of(const std::string& path)
{
    if (auto rigged = load_rigged_model(path))
        return rigged->clip_names();
    return {};
}

// The box is in the model's own units, before any prop or townsperson scale; callers multiply by
// their scale themselves. A path that fails to load is cached too, with the box of a builder that
// was given no points.
model_bounds level_scene::bounds_of(const std::string& path)
{
    if (auto found = bounds_cache.find(path); found != bounds_cache.end())
        return found->second;
    bounds_builder box;
    std::shared_ptr<zorl::model> model = cached_model(path);
    if (auto gltf = std::dynamic_pointer_cast<zorl::model_gltf>(model)) {
        // Rigid parts hang from their nodes: the model is posed at time 0.
        auto instance = gltf->make_gltf_instance();
        std::shared_ptr<zorl::animator> animator = instance ? instance->animator() : nullptr;
        if (animator)
            animator->advance(0.0f);
        const zorl::posed_box posed = zorl::posed_bounds(*gltf, animator.get());
        if (!posed.empty) {
            box.add(posed.min);
            box.add(posed.max);
        }
    } else if (model) {
        for (const auto* vertices : mesh_vertices(*model))
            for (const auto& v : *vertices)
                box.add(v.position);
    }
    bounds_cache.emplace(path, box.box);
    return box.box;
}

// Measured from the raw mesh vertices, not from the posed model as in bounds_of. A missing model
// gives 0 by 0, which update_prop_blocker treats as too small to block.
glm::vec2 level_scene::footprint_of(const std::string& path)
{
    if (auto found = footprint_cache.find(path); found != footprint_cache.end())
        return found->second;
    glm::vec2 footprint(0.0f);
    if (std::shared_ptr<zorl::model> model = cached_model(path))
        footprint = footprint_of_vertices(mesh_vertices(*model));
    footprint_cache.emplace(path, footprint);
    return footprint;
}

void level_scene::add_prop(const struct level::prop& prop)
{
    std::shared_ptr<zorl::model> model = cached_model(prop.model);
    // Both lists grow before anything can fail, so entry i of each belongs to the i-th prop added.
    // A failed prop leaves a null instance and a default blocker.
    props.emplace_back();
    prop_blockers.emplace_back();
    if (!model)
        return;
    std::shared_ptr<zorl::object_3d> instance = model->make_instance();
    if (!instance)
        return;
    if (scene)
        scene->add_child(instance);
    if (auto drawn = std::dynamic_pointer_cast<zorl::render_object_3d>(instance))
        drawn->set_render_layer(1);
    props.back() = instance;
    const std::size_t index = props.size() - 1;
    place_prop(index, prop);
    update_prop_blocker(index, prop);
}

// Rotation and scale are set first because the resting height below is worked out from the matrix
// they produce. The blocker comes last because it reads the final position.
void level_scene::place_prop(std::size_t index, const struct level::prop& prop)
{
    if (index >= props.size() || !props[index])
        return;
    zorl::object_3d& instance = *props[index];
    instance.set_rotation(prop.rotation);
    instance.set_scale(prop.scale);
    if (auto* drawn = dynamic_cast<zorl::render_object_3d*>(&instance)) {
        drawn->set_render_layer(prop.landmark ? 0 : 1);
        drawn->set_fog_limit(prop.landmark ? 0.55f : 1.0f);
    }
    glm::vec3 p = prop.position;
    if (prop.on_ground && current_terrain)
        p = current_terrain->on_ground(p);
    // With the position at zero, the matrix gives corner heights relative to the prop's origin. An
    // upright box from y -0.5 to 1.5 at scale 2 has its lowest corner at -1, so p.y rises by 1.
    if (prop.on_ground && prop.bottom_on_ground) {
        // The lowest corner of the turned and scaled box touches the ground.
        instance.set_position(glm::vec3(0.0f));
        const glm::mat4 turn = instance.model_matrix();
        const model_bounds b = bounds_of(prop.model);
        float lowest = std::numeric_limits<float>::infinity();
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner pick max or min for x, y and z: corner 5 (binary 101) is
            // max x, min y, max z.
            glm::vec3 c((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                        (corner & 4) ? b.max.z : b.min.z);
            lowest = std::min(lowest, (turn * glm::vec4(c, 1.0f)).y);
        }
        p.y -= lowest;
    }
    instance.set_position(p);
    update_prop_blocker(index, prop);
}

void level_scene::update_prop_blocker(std::size_t index, const struct level::prop& prop)
{
    if (index >= prop_blockers.size())
        return;
    blocker_box& box = prop_blockers[index];
    // Resetting first means a prop that stops blocking, or fails a check below, loses its earlier
    // box.
    box = blocker_box{};
    if (!prop.blocks || index >= props.size() || !props[index])
        return;
    // Mirrored props have negative scales; sizes need the magnitude.
    const float sx = std::fabs(prop.scale.x), sy = std::fabs(prop.scale.y), sz = std::fabs(prop.scale.z);
    const glm::vec2 footprint = footprint_of(prop.model) * glm::vec2(sx, sz);
    // The limit applies after scaling: a model 0.1 wide is skipped at scale 1 but blocks at scale
    // 2, where it is 0.2.
    if (footprint.x < 0.15f || footprint.y < 0.15f)
        return;
    const model_bounds b = bounds_of(prop.model);
    // A tree blocks by its trunk alone, so one can walk under the crown. The half sizes below
    // still cover the whole model.
    if (is_tree_model(prop.model)) {
        const float r = tree_trunk_radius(b.max.y - b.min.y, sy);
        box.footprint_x = box.footprint_z = box.trunk_radius = r;
    } else {
        box.footprint_x = footprint.x;
        box.footprint_z = footprint.y;
        box.trunk_radius = 0;
    }
    box.position = props[index]->position();
    box.yaw = prop.rotation.y;
    box.half_x = sx * (b.max.x - b.min.x) / 2.0f;
    box.half_z = sz * (b.max.z - b.min.z) / 2.0f;
    // For a model from y -0.5 to 1.5 at scale 2, standing at height 10, the bottom is 9 and the
    // height 4.
    box.bottom = b.min.y * sy + box.position.y;
    box.height = (b.max.y - b.min.y) * sy;
    // The box centre need not be the model's origin, so the scaled centre is turned by the yaw to
    // give the offset from the position. With a centre of (2, 0) and a yaw of 90 degrees the
    // offset is about (0, -2).
    const float cx = sx * (b.max.x + b.min.x) / 2.0f;
    const float cz = sz * (b.max.z + b.min.z) / 2.0f;
    const float yaw = glm::radians(box.yaw);
    const float s = std::sin(yaw), c = std::cos(yaw);
    box.offset_x = cx * c + cz * s;
    box.offset_z = cz * c - cx * s;
}

// Existing instances are moved, not reloaded, so the list must keep the order and models the props
// were added with. Extra entries on either side are left alone.
void level_scene::replace_props(const std::vector<struct level::prop>& list)
{
    for (std::size_t i = 0; i < list.size() && i < props.size(); ++i)
        place_prop(i, list[i]);
}

} // namespace vessarine
