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
    std::shared_ptr<::zorl::material> effective_material() const;

private:
    std::shared_ptr<mesh_3d> mesh_;
};

} // namespace zorl
