#include "engine/scene/multimesh_instance_3d.h"

#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/multimesh_3d.h"

#include <algorithm>
#include <cmath>

namespace zorl {

multimesh_instance_3d::multimesh_instance_3d(const std::shared_ptr<multimesh_3d>& multimesh)
    : render_object_3d("")
    , multimesh_(multimesh)
{
    if (multimesh_) {
        for (const std::shared_ptr<mesh_3d>& mesh : multimesh_->meshes())
            render_object_3d::add_child(std::make_shared<mesh_instance_3d>(mesh));
    }
    update_directions();
}

multimesh_instance_3d::~multimesh_instance_3d() = default;

void multimesh_instance_3d::update_directions() { render_object_3d::update_directions(); }

void multimesh_instance_3d::draw(draw_list& list, const draw_context& context)
{
    // A copy of the children, so a draw that changes the set does not disturb the
    // walk; kept in a reused list so that a frame allocates nothing once warm.
    draw_scratch_.assign(drawable_children_.begin(), drawable_children_.end());
    for (const std::shared_ptr<render_object_3d>& child : draw_scratch_) {
        child->set_sheen(sheen_colour_, sheen_strength_, sheen_tint_);
        child->set_fog_limit(fog_limit_);
        child->draw(list, context);
    }
    draw_scratch_.clear();
}

bool multimesh_instance_3d::is_transparent() { return material_ && material_->dissolve() < 1.0f; }

float multimesh_instance_3d::bounding_radius()
{
    if (!multimesh_)
        return 0.0f;
    float largest = 0.0f;
    for (const std::shared_ptr<mesh_3d>& mesh : multimesh_->meshes()) {
        if (mesh)
            largest = std::max(largest, mesh->radius());
    }
    const glm::vec3 s = scale();
    return largest * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}) * 1.35f;
}

void multimesh_instance_3d::set_material(std::shared_ptr<zorl::material> material)
{
    render_object_3d::set_material(material);
    // Over a copy: a child's set_material may change this object's children.
    for (const std::shared_ptr<render_object_3d>& child : drawable_children())
        child->set_material(material);
}

} // namespace zorl
