/*
 * Loads a glTF document into a skeleton, GPU meshes and animation clips that its instances share.
 * The skeleton is read first because the skins decide how geometry is read; meshes follow in node
 * order, then clips. Clips can later be borrowed from another model, retargeted to this skeleton.
 */
#include "engine/model/model_gltf.h"

#include "engine/console.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/model/detail/gltf_file.h"
#include "engine/model/detail/gltf_geometry.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/detail/gltf_skeleton.h"
#include "engine/model/detail/gltf_surface.h"
#include "engine/model/retarget.h"
#include "engine/scene/multimesh_3d.h"

#include <tiny_gltf.h>

#include <stdexcept>
#include <utility>

namespace zorl {

// load writes through skeleton_, so the skeleton must exist before the call.
model_gltf::model_gltf(const std::string& path) : skeleton_(std::make_shared<zorl::skeleton>()) { load(path); }

model_gltf::~model_gltf() = default;

std::shared_ptr<gltf_instance_3d> model_gltf::make_instance() { return make_gltf_instance(); }

std::shared_ptr<gltf_instance_3d> model_gltf::make_gltf_instance()
{
    // shared_from_this needs the model to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_shared<gltf_instance_3d>(std::static_pointer_cast<model_gltf>(shared_from_this()));
}

void model_gltf::load(const std::string& path)
{
    path_ = path;
    tinygltf::Model document;
    load_gltf_document(path, document);

    name_ = !document.scenes.empty() && !document.scenes[0].name.empty() ? document.scenes[0].name : path;

    std::string error;
    if (!read_gltf_skeleton(document, *skeleton_, error)) {
        throw std::runtime_error("model_gltf: failed to load '" + path + "': " + error);
    }

    gltf_image_cache images;
    const gltf_load_context context{document, images};
    // Works by node, not by mesh, so a mesh used by two nodes is built twice, once for each node's
    // index.
    for (std::size_t i = 0; i < document.nodes.size(); ++i) {
        const auto& node = document.nodes[i];
        if (node.mesh < 0 || static_cast<std::size_t>(node.mesh) >= document.meshes.size()) {
            continue;
        }
        const auto& mesh = document.meshes[node.mesh];
        const bool skinned = node.skin >= 0 && static_cast<std::size_t>(node.skin) < skeleton_->skins.size();
        // An out-of-range skin index becomes -1, and the instance then draws the part as rigid.
        const std::int32_t skin = skinned ? node.skin : -1;
        const std::size_t skin_joints = skinned ? skeleton_->skins[skin].joints.size() : 0;
        for (const auto& primitive : mesh.primitives) {
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES) { // the reader gives 4 for an absent mode
                console_yellow({"model_gltf: skipping non-triangle primitive in mesh", mesh.name});
                continue;
            }
            auto geometry = read_gltf_geometry(document, primitive, skin_joints, mesh.name);
            if (!geometry) {
                continue;
            }
            const gltf_surface surface = make_gltf_surface(context, primitive.material);
            auto built =
                std::make_shared<mesh_3d>(std::move(geometry->vertices), std::move(geometry->indices), surface.texture);
            built->set_material(surface.material);
            // Both lists grow together, which keeps the multimesh in primitive order.
            multimesh_->meshes().push_back(built);
            primitives_.push_back({built, static_cast<std::int32_t>(i), skin});
        }
    }

    read_gltf_clips(document, clips_);

    console_yellow({"model_gltf: loaded", path, "-", std::to_string(primitives_.size()), "primitives,",
                    std::to_string(skeleton_->skins.size()), "skins,", std::to_string(clips_.size()), "animations"});
}

std::vector<std::string> model_gltf::clip_names() const
{
    std::vector<std::string> names;
    names.reserve(clips_.size());
    for (const auto& clip : clips_) {
        // A null clip gives an empty name, so positions still match clips_.
        names.push_back(clip ? clip->name : std::string());
    }
    return names;
}

bool model_gltf::has_skin() const
{
    // A skin without joints does not count.
    for (const auto& s : skeleton_->skins) {
        if (!s.joints.empty()) {
            return true;
        }
    }
    return false;
}

std::uint64_t model_gltf::borrow_clips(const model_gltf& from, bool replace)
{
    // Borrowing from itself would read and change the same clip list at once, so it returns 0.
    if (&from == this || !from.skeleton_ || !skeleton_) {
        return 0;
    }
    return borrow_retargeted_clips(from.path_, *from.skeleton_, from.clips_, path_, *skeleton_, clips_, replace);
}

} // namespace zorl
