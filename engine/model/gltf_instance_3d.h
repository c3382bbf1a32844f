// zorl::gltf_instance_3d: one placement of a model_gltf in a scene, with its own transform,
// display settings, animator and hidden nodes, sharing the model's meshes, skeleton and
// clips. It draws by itself (not through the per-mesh children its base makes): rigid
// primitives with their node's joint matrix, skinned ones with their skin's bone matrices
// (at most 64, as "u_joint_matrices"); unskinned plain instances of one model batch into one
// instanced draw per primitive. Main thread only.
#pragma once

#include "engine/scene/multimesh_instance_3d.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zorl {

class animator;
class model_gltf;

class gltf_instance_3d : public multimesh_instance_3d {
public:
    // A null model draws nothing.
    explicit gltf_instance_3d(std::shared_ptr<model_gltf> model);
    ~gltf_instance_3d() override;

    void draw(draw_list& list, const draw_context& context) override;
    // Only this object's own material counts, not the meshes'.
    bool is_transparent() override;
    // Follows the pose of rigid parts, not the skinned deformation.
    float bounding_radius() override;
    // The model's address for plain, unskinned instances; null to draw alone.
    const void* batch_key() override;
    void draw_batch(draw_list& list, const draw_context& context, const std::vector<render_object_3d*>& batch) override;

    std::shared_ptr<::zorl::animator> animator() const { return animator_; }
    std::shared_ptr<model_gltf> model() const { return model_; }
    // Off: drawing leaves the animator alone (statues pose it once with set_time).
    void set_animating(bool animating) { animating_ = animating; }
    bool animating() const { return animating_; }
    int find_joint(const std::string& name) const;
    // Hides only the primitives carried by that very node, not its children's.
    void set_node_visible(const std::string& node_name, bool visible);
    bool node_visible(int node) const { return hidden_nodes_.count(node) == 0; }
    // Advances the animator by the frame's seconds, once per distinct frame time.
    void advance_animation(const draw_context& context);
    float last_frame_time() const { return last_frame_time_; }

private:
    std::shared_ptr<model_gltf> model_;
    std::shared_ptr<::zorl::animator> animator_;
    bool animating_ = true;
    float last_frame_time_ = -1.0f; // seconds
    std::set<int> hidden_nodes_;
    std::vector<gltf_instance_3d*> batch_scratch_;
};

} // namespace zorl
