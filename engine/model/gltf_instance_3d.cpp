/*
 * Places one loaded glTF model in a scene and records its draw commands, either alone or together
 * with other instances of the same model. Both paths first advance the animator, then read the
 * joint matrices from it, so the pose is current before matrices are recorded. Drawing alone
 * handles skinned parts, hidden nodes, an overriding material and a fog limit. The batch path
 * handles none of these, so batch_key returns null for such instances and keeps them out of it.
 * Both paths put back the list state they switch on.
 */
#include "engine/model/gltf_instance_3d.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/model/animator.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/multimesh_3d.h"

#include <algorithm>
#include <cmath>

namespace zorl {

namespace {

constexpr int gl_front_and_back = 0x0408;
constexpr int gl_fill = 0x1B02;
constexpr int gl_triangles = 0x0004;

// The base class is given an empty multimesh when there is no model, so it never receives a null
// pointer from here.
std::shared_ptr<multimesh_3d> meshes_of(const std::shared_ptr<model_gltf>& model)
{
    return model ? model->multimesh() : std::make_shared<multimesh_3d>();
}

// The names recorded every frame, interned once for the run.
struct gltf_instance_names {
    const uniform_name skinning_enabled{"u_skinning_enabled"};
    const uniform_name model{"u_model"};
    const uniform_name joint_matrices{"u_joint_matrices"};
    const uniform_name fog_limit{"u_material.fog_limit"};
    const uniform_name instanced{"u_instanced"};
};

const gltf_instance_names& gltf_instance_uniforms()
{
    static const gltf_instance_names made;
    return made;
}

} // namespace

// Bases are initialised before members, so meshes_of reads the pointer before it is moved into
// model_.
gltf_instance_3d::gltf_instance_3d(std::shared_ptr<model_gltf> model)
    : multimesh_instance_3d(meshes_of(model))
    , model_(std::move(model))
{
    if (model_) {
        // auto yields a separate list, so moving it into the animator does not empty the model's
        // own.
        auto clips = model_->clips();
        animator_ = std::make_shared<zorl::animator>(model_->skeleton(), std::move(clips));
    }
}

gltf_instance_3d::~gltf_instance_3d() = default;

int gltf_instance_3d::find_joint(const std::string& name) const
{
    if (!model_ || !model_->skeleton()) {
        return -1;
    }
    return model_->skeleton()->find_joint(name);
}

void gltf_instance_3d::set_node_visible(const std::string& node_name, bool visible)
{
    // An unknown name or a missing skeleton gives a negative index, and the call then changes
    // nothing.
    const int j = find_joint(node_name);
    if (j < 0) {
        return;
    }
    if (visible) {
        hidden_nodes_.erase(j);
    } else {
        hidden_nodes_.insert(j);
    }
}

void gltf_instance_3d::advance_animation(const draw_context& context)
{
    // != is true against NaN, so a NaN frame time still advances.
    if (animating_ && animator_ && !(context.time == last_frame_time_)) {
        // A second draw with the same context.time finds the stored value and keeps the pose. The
        // stored time starts at -1, so a first frame at time 0 still advances.
        animator_->advance(context.frame_seconds);
        last_frame_time_ = context.time;
    }
}

void gltf_instance_3d::draw(draw_list& list, const draw_context& context)
{
    if (!model_ || !animator_) {
        return;
    }
    advance_animation(context);
    list.polygon_mode(gl_front_and_back, render_mode_);
    list.use_shader(shader_);
    const glm::mat4 m = model_matrix();
    // Neighbouring primitives with one skin share a single upload of bone matrices: skins 0, 0, 1
    // record two. A rigid part between them leaves the uploaded array as it is.
    int last_skin = -1;
    float skinned_reach = -1.0f; // the instance's sphere, found once for its skinned parts
    for (const auto& p : model_->primitives()) {
        if (!p.mesh || !node_visible(p.node)) {
            continue;
        }
        // The instance's material replaces the mesh's own, while the texture still comes from the
        // mesh.
        const std::shared_ptr<zorl::material> surface = material_ ? material_ : p.mesh->material();
        list.set_surface(context, p.mesh->texture(), surface);
        // A rigid part lies within its mesh's sphere carried by its matrix; a skinned
        // one within the instance's own sphere, by which the renderer culls it too.
        auto rigid_bounds = [&](const glm::mat4& placed) {
            // The root of the summed squared column lengths is never below the matrix's largest
            // stretch, so the sphere holds under uneven scale too. With no scaling it is about
            // 1.73, so a radius of 2 gives about 3.47 with the margin.
            const glm::mat3 turn(placed);
            list.set_bounds(glm::vec3(placed[3]),
                            p.mesh->radius() *
                                    std::sqrt(glm::dot(turn[0], turn[0]) + glm::dot(turn[1], turn[1]) +
                                              glm::dot(turn[2], turn[2])) +
                                0.01f);
        };
        if (p.skin < 0) {
            list.set_int(gltf_instance_uniforms().skinning_enabled, 0);
            const glm::mat4 placed = m * animator_->joint_matrix(p.node);
            list.set_mat4(gltf_instance_uniforms().model, placed);
            rigid_bounds(placed);
        } else {
            const auto& bones = animator_->skin_matrices(static_cast<std::size_t>(p.skin));
            // Without bone matrices the part is drawn as a rigid one at the instance's own matrix,
            // with no joint matrix applied.
            if (bones.empty()) {
                list.set_int(gltf_instance_uniforms().skinning_enabled, 0);
                rigid_bounds(m);
            } else {
                // The radius walks over the model's primitives, so it is worked out at the first
                // skinned part and reused. It cannot be negative, which lets -1 mean not yet
                // known.
                if (skinned_reach < 0.0f)
                    skinned_reach = bounding_radius();
                list.set_bounds(position(), skinned_reach);
                list.set_int(gltf_instance_uniforms().skinning_enabled, 1);
                if (p.skin != last_skin) {
                    list.set_mat4_array(gltf_instance_uniforms().joint_matrices, bones);
                    last_skin = p.skin;
                }
            }
            // The bone matrices already hold the whole joint chain.
            list.set_mat4(gltf_instance_uniforms().model, m);
        }
        // The same test as is_transparent. Blended parts leave depth unwritten so that they do not
        // hide what is drawn behind them later.
        const bool see_through = material_ && material_->dissolve() < 1.0f;
        if (see_through) {
            list.blend_mode(material_->blend_mode());
            list.depth_mask(false);
        }
        // The stricter limit wins: 0.6 here against 0.8 in the material records 0.6. A missing
        // material counts as 1.
        if (fog_limit_ < 1.0f) {
            list.set_float(gltf_instance_uniforms().fog_limit,
                           std::min(fog_limit_, surface ? surface->fog_limit() : 1.0f));
        }
        draw_with_sheen(list, static_cast<unsigned>(primitive_), *p.mesh, false,
                        draws_opaque(surface.get(), p.mesh->texture_pointer()));
        if (see_through) {
            // Later primitives and objects use the same list, so the state must not leak into
            // them.
            list.depth_mask(true);
            list.blend_mode(0);
        }
    }
}

bool gltf_instance_3d::is_transparent() { return material_ && material_->dissolve() < 1.0f; }

float gltf_instance_3d::bounding_radius()
{
    if (!model_ || !animator_) {
        return 0.0f;
    }
    float r = 0.0f;
    for (const auto& p : model_->primitives()) {
        if (!p.mesh) {
            continue;
        }
        if (p.skin >= 0) {
            r = std::max(r, p.mesh->radius());
            continue;
        }
        // A rigid part reaches as far as its joint's offset plus its stretched radius: radius 1,
        // stretch 2 and offset 3 give 5, or 6.75 after the final factor at unit scale.
        const glm::mat4& j = animator_->joint_matrix(p.node);
        const float stretch =
            std::max({glm::length(glm::vec3(j[0])), glm::length(glm::vec3(j[1])), glm::length(glm::vec3(j[2]))});
        r = std::max(r, p.mesh->radius() * stretch + glm::length(glm::vec3(j[3])));
    }
    // Absolute values keep a mirrored, negative scale from shrinking the radius.
    const glm::vec3 s = scale();
    return r * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) * 1.35f;
}

const void* gltf_instance_3d::batch_key()
{
    // Each condition is something draw_batch does not apply per member. A new per-instance display
    // setting needs a test here, or batched instances will ignore it.
    if (!model_ || !animator_ || material_ || sheen_strength_ > 0.0f || fog_limit_ < 1.0f || !hidden_nodes_.empty() ||
        render_mode_ != gl_fill || primitive_ != gl_triangles) {
        return nullptr;
    }
    for (const auto& p : model_->primitives()) {
        if (p.skin >= 0) {
            return nullptr;
        }
    }
    return model_.get();
}

void gltf_instance_3d::draw_batch(draw_list& list, const draw_context& context,
                                  const std::vector<render_object_3d*>& batch)
{
    if (!model_) {
        return;
    }
    // Members share this instance's key, so each is an instance of the same model. The list
    // is kept between frames so that a warm frame does not allocate it again.
    auto& members = batch_scratch_;
    members.clear();
    for (render_object_3d* object : batch) {
        auto* instance = dynamic_cast<gltf_instance_3d*>(object);
        // Objects of another type or model, and those without an animator, are left out. Members
        // are advanced here because their own draw is not called.
        if (instance && instance->model_ == model_ && instance->animator_) {
            instance->advance_animation(context);
            members.push_back(instance);
        }
    }
    list.polygon_mode(gl_front_and_back, gl_fill);
    list.use_shader(shader_);
    list.set_int(gltf_instance_uniforms().skinning_enabled, 0);
    // Stays on for all primitives of the batch and must be switched off afterwards, or later draws
    // would inherit it.
    list.set_int(gltf_instance_uniforms().instanced, 1);
    for (const auto& p : model_->primitives()) {
        if (!p.mesh) {
            continue;
        }
        std::vector<glm::mat4> matrices = list.take_matrices();
        matrices.reserve(members.size());
        for (gltf_instance_3d* instance : members) {
            // Each member contributes its own placement and pose, so instances in one batch may be
            // at different points of their animation.
            matrices.push_back(instance->model_matrix() * instance->animator_->joint_matrix(p.node));
        }
        list.set_surface(context, p.mesh->texture(), p.mesh->material());
        list.draw_with_matrices(gl_triangles, p.mesh->vertex_array(), p.mesh->index_buffer(), p.mesh->indices().size(),
                                std::move(matrices), false,
                                draws_opaque(p.mesh->material().get(), p.mesh->texture_pointer()));
    }
    list.set_int(gltf_instance_uniforms().instanced, 0);
    // Drops the raw pointers, which could outlive their objects, but keeps the capacity.
    members.clear();
}

} // namespace zorl
