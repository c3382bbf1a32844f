// zorl::multimesh_instance_3d places a multimesh: it makes one mesh instance per
// mesh (once, in its constructor) as ordinary drawable children and draws them with
// its own sheen and fog limit. Transforms and shared settings reach the children
// through the base classes. glTF model instances derive from it.
#pragma once

#include "engine/scene/render_object_3d.h"

namespace zorl {

class multimesh_3d;

class multimesh_instance_3d : public render_object_3d {
public:
    // A null entry in the list gives a child without a mesh.
    explicit multimesh_instance_3d(const std::shared_ptr<multimesh_3d>& multimesh);
    ~multimesh_instance_3d() override;

    std::shared_ptr<multimesh_3d> multimesh() const { return multimesh_; }

    void update_directions() override;
    // Gives each child this object's sheen and fog limit, then draws it, in the
    // drawable set's order.
    void draw(draw_list& list, const draw_context& context) override;
    // Only the object's own material counts; false without one.
    bool is_transparent() override;
    // Largest mesh radius times the largest absolute scale component, times 1.35.
    float bounding_radius() override;
    // Also sets the material on every drawable child.
    void set_material(std::shared_ptr<::zorl::material> material) override;

private:
    std::shared_ptr<multimesh_3d> multimesh_;
    std::vector<std::shared_ptr<render_object_3d>> draw_scratch_;
};

} // namespace zorl
