#include "engine/scene/mesh_instance_3d.h"

#include "engine/render/draw_list.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/shader.h"
#include "engine/gpu/texture.h"
#include "engine/render/draw_context.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace zorl {

namespace {

// The names this file records every frame, interned once for the run.
struct mesh_instance_names {
    const uniform_name skinning_enabled{"u_skinning_enabled"};
    const uniform_name model{"u_model"};
    const uniform_name fog_limit{"u_material.fog_limit"};
};

const mesh_instance_names& mesh_instance_uniforms()
{
    static const mesh_instance_names made;
    return made;
}

} // namespace

mesh_instance_3d::mesh_instance_3d(const std::shared_ptr<mesh_3d>& mesh) : render_object_3d(""), mesh_(mesh) {}

mesh_instance_3d::~mesh_instance_3d() = default;

const std::shared_ptr<zorl::material>& mesh_instance_3d::effective_material() const
{
    static const std::shared_ptr<zorl::material> none;
    if (material_)
        return material_;
    return mesh_ ? mesh_->material() : none;
}

void mesh_instance_3d::draw(draw_list& list, const draw_context& context)
{
    if (!mesh_)
        return;
    const std::shared_ptr<zorl::material>& surface = effective_material();

    list.polygon_mode(GL_FRONT_AND_BACK, render_mode());
    list.use_shader(shader());
    list.set_surface(context, mesh_->texture(), surface);
    list.set_int(mesh_instance_uniforms().skinning_enabled, 0);
    const glm::mat4 model = model_matrix();
    list.set_mat4(mesh_instance_uniforms().model, model);

    const bool transparent = surface && surface->dissolve() < 1.0f;
    if (transparent) {
        list.blend_mode(surface->blend_mode());
        list.depth_mask(false);
    }

    push_uniforms(list, context);

    // Overrides what the surface block sent.
    if (fog_limit_ < 1.0f)
        list.set_float(mesh_instance_uniforms().fog_limit,
                       surface ? std::min(fog_limit_, surface->fog_limit()) : fog_limit_);

    // The placed mesh lies within its radius grown by the longest a unit vector can
    // grow under the model matrix, and waves lift it by up to their height.
    const glm::mat3 turn(model);
    const float reach = mesh_->radius() *
            std::sqrt(glm::dot(turn[0], turn[0]) + glm::dot(turn[1], turn[1]) + glm::dot(turn[2], turn[2])) +
        (surface ? surface->waves() : 0.0f);
    draw_mesh(list, context, model, glm::vec4(glm::vec3(model[3]), reach + 0.01f),
              hides_back_faces(context, model, surface.get()), draws_opaque(surface.get(), mesh_->texture_pointer()));
    if (transparent) {
        list.depth_mask(true);
        list.blend_mode(0);
    }
}

void mesh_instance_3d::draw_mesh(draw_list& list, const draw_context&, const glm::mat4&, const glm::vec4& bounds,
                                 bool back_faces_hidden, bool opaque)
{
    list.set_bounds(glm::vec3(bounds), bounds.w);
    draw_with_sheen(list, static_cast<unsigned>(primitive()), *mesh_, back_faces_hidden, opaque);
}

bool mesh_instance_3d::hides_back_faces(const draw_context& context, const glm::mat4& model,
                                        const zorl::material* surface)
{
    if (!mesh_ || primitive() != GL_TRIANGLES || render_mode() != GL_FILL)
        return false;
    if (!draws_opaque(surface, mesh_->texture_pointer()))
        return false;
    const glm::mat3 turn(model);
    if (!(glm::determinant(turn) > 0.0f))
        return false; // mirrored: its faces wind the other way round
    // A sphere around the placed mesh: the longest a unit vector can grow under turn
    // is at most the root of the sum of its squared entries.
    const float reach = mesh_->radius() *
        std::sqrt(glm::dot(turn[0], turn[0]) + glm::dot(turn[1], turn[1]) + glm::dot(turn[2], turn[2]));
    const glm::vec4& near_plane = context.frustum.planes()[frustum::near];
    const glm::vec3 centre(model[3]);
    if (!(glm::dot(glm::vec3(near_plane), centre) + near_plane.w > reach * 1.001f + 0.0001f))
        return false;
    return mesh_->closed();
}

bool mesh_instance_3d::is_transparent()
{
    const zorl::material* surface = effective_material().get();
    return surface && surface->dissolve() < 1.0f;
}

float mesh_instance_3d::bounding_radius()
{
    if (!mesh_)
        return 0.0f;
    const glm::vec3 s = scale();
    return mesh_->radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

void mesh_instance_3d::push_uniforms(draw_list&, const draw_context&) {}

} // namespace zorl
