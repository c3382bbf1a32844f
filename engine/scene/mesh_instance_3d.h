// zorl::mesh_instance_3d places one mesh in the scene and records it with its own
// transform, shader, material (its own, else the mesh's), sheen and fog limit.
// The sky and the terrain derive from it; push_uniforms is their hook for their
// own uniforms, called after the material setup.
#pragma once

#include "engine/scene/render_object_3d.h"

namespace zorl {

class mesh_3d;

class mesh_instance_3d : public render_object_3d {
public:
    // A null mesh draws nothing.
    explicit mesh_instance_3d(const std::shared_ptr<mesh_3d>& mesh);
    ~mesh_instance_3d() override;

    std::shared_ptr<mesh_3d> mesh() const { return mesh_; }
    void set_mesh(std::shared_ptr<mesh_3d> mesh) { mesh_ = std::move(mesh); }

    // Polygon mode, shader, surface block, skinning off, "u_model", the transparent
    // blend and depth state when the material's dissolve is below 1, push_uniforms,
    // the object's fog limit and sheen when set, the draw, then sheen and blend state
    // put back.
    void draw(draw_list& list, const draw_context& context) override;
    // The effective material's dissolve is below 1.
    bool is_transparent() override;
    // Mesh radius times the largest absolute scale component; 0 without a mesh.
    float bounding_radius() override;
    // Empty here.
    virtual void push_uniforms(draw_list& list, const draw_context& context);

protected:
    // The object's own material when it has one, else the mesh's (may be null).
    const std::shared_ptr<::zorl::material>& effective_material() const;
    // Whether this instance, placed by model and drawn with surface (its effective
    // material), hides its back faces from the context's eye, so that they may be
    // culled without changing the picture: a closed mesh (mesh_3d::closed) of filled
    // triangles, drawn opaque (dissolve 1, an opaque texture or none) by a solid
    // program (shader::solid_surface), not mirrored, and wholly in front of the near
    // plane, so that the eye is outside it and every look at a back face passes a
    // front face first.
    bool hides_back_faces(const draw_context& context, const glm::mat4& model, const ::zorl::material* surface);
    // Records the mesh's draw (draw_with_sheen) within bounds, the placed mesh's
    // sphere (world centre, radius). The terrain records its mesh in parts instead,
    // each within its own sphere.
    virtual void draw_mesh(draw_list& list, const draw_context& context, const glm::mat4& model,
                           const glm::vec4& bounds, bool back_faces_hidden, bool opaque);

private:
    std::shared_ptr<mesh_3d> mesh_;
};

} // namespace zorl
