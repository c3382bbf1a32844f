// zorl::model_gltf: a model read from one glTF 2.0 file (".gltf" with its external files,
// or ".glb"): GPU meshes with materials and base-colour textures, the skeleton (one joint
// per node) with its skins, and the animation clips. Node transforms are not baked into
// vertices: each primitive keeps its node, whose animated joint matrix places it at draw
// time. Loading needs the GL context and runs on the main thread; a file that cannot be
// loaded throws std::runtime_error ("model_gltf: failed to load '<path>': ...").
// Create it with std::make_shared: instances take a shared pointer to it.
#pragma once

#include "engine/model/animation_clip.h"
#include "engine/model/model.h"
#include "engine/model/skeleton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {

class mesh_3d;

struct gltf_primitive {
    std::shared_ptr<mesh_3d> mesh;
    std::int32_t node = -1; // the node, and joint, that carries it
    std::int32_t skin = -1; // index into the skeleton's skins; -1 for a rigid primitive
};

class model_gltf : public model {
public:
    explicit model_gltf(const std::string& path);
    ~model_gltf() override;

    std::shared_ptr<gltf_instance_3d> make_instance() override;
    // Run once, by the constructor.
    void load(const std::string& path) override;
    // Throws std::bad_weak_ptr when the model is not owned by a shared pointer.
    std::shared_ptr<gltf_instance_3d> make_gltf_instance();

    const std::vector<gltf_primitive>& primitives() const { return primitives_; }
    // Never null.
    std::shared_ptr<::zorl::skeleton> skeleton() const { return skeleton_; }
    std::vector<std::shared_ptr<animation_clip>>& clips() { return clips_; }
    const std::vector<std::shared_ptr<animation_clip>>& clips() const { return clips_; }
    std::vector<std::string> clip_names() const; // an empty string for an empty slot
    // True when any skin has at least one joint.
    bool has_skin() const;
    const std::string& path() const { return path_; }

    // Adds the clips of another humanoid rig, retargeted to this one; with replace, a lent
    // clip takes the slot of this model's clip of the same name, else that clip is kept.
    // Returns the number taken. Instances made earlier keep the clips they had.
    std::uint64_t borrow_clips(const model_gltf& from, bool replace);

private:
    std::string path_;
    std::vector<gltf_primitive> primitives_;
    std::shared_ptr<::zorl::skeleton> skeleton_;
    std::vector<std::shared_ptr<animation_clip>> clips_;
};

} // namespace zorl
