/*
 * Turns the document's nodes into joints, its skins into joint lists with bind matrices, and its
 * animations into clips. Joint i is made from node i, so the numbers the file uses for children,
 * skin joints and animation targets serve as joint numbers without translation. The skeleton is
 * built in a fixed order: transforms, parent links, roots, the walk that proves the tree sound,
 * then the skins. Clips are read separately and share no state with the skeleton except that
 * numbering.
 */
#include "engine/model/detail/gltf_skeleton.h"

#include "engine/console.h"
#include "engine/model/detail/gltf_accessor.h"

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>

namespace zorl {

namespace {

// A node gives either a 16-value matrix or separate parts, and the matrix wins when both are
// there. Parts that are absent or of the wrong length leave the joint's defaults alone.
void read_node_transform(const tinygltf::Node& node, std::size_t index, joint& j)
{
    if (node.matrix.size() == 16) {
        glm::mat4 m(1.0f);
        for (int k = 0; k < 16; ++k) {
            glm::value_ptr(m)[k] = static_cast<float>(node.matrix[k]); // column-major, as stored
        }
        glm::vec3 scale(1.0f);
        glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
        glm::vec3 translation(0.0f);
        glm::vec3 skew(0.0f);
        glm::vec4 perspective(0.0f);
        // Skew and perspective are asked for because decompose needs somewhere to put them, and
        // are then discarded: a joint holds only scale, rotation and translation. On failure the
        // joint keeps its defaults and loading goes on.
        if (glm::decompose(m, scale, rotation, translation, skew, perspective)) {
            j.scale = scale;
            j.rotation = rotation;
            j.translation = translation;
        } else {
            console_yellow({"model_gltf: node", std::to_string(index), "has a matrix that cannot be decomposed"});
        }
        return;
    }
    if (node.translation.size() == 3) {
        j.translation = glm::vec3(node.translation[0], node.translation[1], node.translation[2]);
    }
    if (node.rotation.size() == 4) { // x, y, z, w in the file; glm takes w first
        j.rotation = glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                               static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
    }
    if (node.scale.size() == 3) {
        j.scale = glm::vec3(node.scale[0], node.scale[1], node.scale[2]);
    }
}

} // namespace

// On false, s is left partly filled (joints and some links, no new skins), so a caller must not
// use it.
bool read_gltf_skeleton(const tinygltf::Model& document, skeleton& s, std::string& error)
{
    const std::size_t n = document.nodes.size();
    // Assigning fresh joints clears anything left from an earlier read, and leaves each parent at
    // -1, which the search for roots below relies on.
    s.joints.assign(n, joint{});
    s.roots.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& node = document.nodes[i];
        s.joints[i].name = node.name;
        read_node_transform(node, i, s.joints[i]);
    }
    // A node listed as a child twice would be walked twice, and a cycle forever: both are
    // refused rather than given a parent by listing order.
    std::vector<std::uint8_t> listed(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        for (const int c : document.nodes[i].children) {
            // A child number that names no node is skipped without a message; it must be caught
            // before it indexes listed and the joints.
            if (c < 0 || static_cast<std::size_t>(c) >= n) {
                continue;
            }
            if (listed[c]) {
                error = "node " + std::to_string(c) + " is listed as a child more than once";
                return false;
            }
            listed[c] = 1;
            s.joints[i].children.push_back(c);
            s.joints[c].parent = static_cast<std::int32_t>(i);
        }
    }
    // Roots are the joints nobody listed as a child, and must be collected before the walk, which
    // starts from them. If node 0 lists 1 and node 1 lists 0, both have parents, there is no root,
    // and the walk reaches 0 of 2 nodes.
    for (std::size_t i = 0; i < n; ++i) {
        if (s.joints[i].parent == -1) {
            s.roots.push_back(static_cast<std::int32_t>(i));
        }
    }
    // With one parent each, a node the walk from the roots misses lies on a cycle.
    if (joint_walk_order(s).size() != n) {
        error = "its node tree has a cycle";
        return false;
    }

    s.skins.assign(document.skins.size(), skin{});
    for (std::size_t k = 0; k < document.skins.size(); ++k) {
        const auto& from = document.skins[k];
        auto& to = s.skins[k];
        to.name = from.name;
        to.joints.assign(from.joints.begin(), from.joints.end());
        // Cut before the matrices are sized, so that both lists stay the same length and slot i of
        // one belongs to slot i of the other.
        if (to.joints.size() > max_skin_joints) {
            console_red({"model_gltf: skin", to.name, "has", std::to_string(to.joints.size()),
                         "joints; the shader supports", std::to_string(max_skin_joints), "- extra joints are dropped"});
            to.joints.resize(max_skin_joints);
        }
        to.inverse_bind_matrices.assign(to.joints.size(), glm::mat4(1.0f));
        // A skin without matrices has index -1, which reads as empty and leaves the identities set
        // above.
        const accessor_data ibm = read_accessor(document, from.inverseBindMatrices);
        if (ibm.components == 16 && !to.joints.empty()) {
            // Takes the shorter of the two lists: with 70 matrices and 64 joints kept, the last 6
            // are ignored; with 10 matrices and 12 joints, the last 2 joints keep the identity.
            const std::size_t m = std::min<std::size_t>(ibm.count, to.joints.size());
            for (std::size_t i = 0; i < m; ++i) {
                to.inverse_bind_matrices[i] = glm::make_mat4(ibm.data.data() + 16 * i);
            }
        }
    }
    return true;
}

void read_gltf_clips(const tinygltf::Model& document, std::vector<std::shared_ptr<animation_clip>>& clips)
{
    for (const auto& animation : document.animations) {
        // The number counts clips already in the list, not only this document's: an unnamed
        // animation appended to a list of 2 becomes animation_2.
        const std::string name = animation.name.empty() ? "animation_" + std::to_string(clips.size()) : animation.name;
        auto clip = std::make_shared<animation_clip>(name);
        clip->samplers.reserve(animation.samplers.size());
        for (const auto& from : animation.samplers) {
            animation_sampler sampler;
            // LINEAR, or any text not matched here, leaves the sampler's default mode.
            if (from.interpolation == "STEP") {
                sampler.interpolation = interpolation::step;
            } else if (from.interpolation == "CUBICSPLINE") {
                sampler.interpolation = interpolation::cubic_spline;
            }
            const accessor_data input = read_accessor(document, from.input);
            sampler.times = input.data;
            const accessor_data output = read_accessor(document, from.output);
            sampler.values.reserve(output.count);
            // Widens each output element to four floats so that one list type serves all paths: a
            // translation (1, 2, 3) is stored as (1, 2, 3, 0), a rotation in the file's x, y, z, w
            // order. Cubic splines have three elements per key, kept in file order.
            for (std::uint64_t e = 0; e < output.count; ++e) {
                glm::vec4 v(0.0f);
                for (int c = 0; c < std::min(output.components, 4); ++c) {
                    v[c] = output.data[e * output.components + c];
                }
                sampler.values.push_back(v);
            }
            // Pushed even when its reads came back empty, because channels name samplers by
            // position and a gap would shift the later ones.
            clip->samplers.push_back(std::move(sampler));
        }
        for (const auto& channel : animation.channels) {
            const std::string& path = channel.target_path;
            channel_path kind;
            if (path == "translation") {
                kind = channel_path::translation;
            } else if (path == "rotation") {
                kind = channel_path::rotation;
            } else if (path == "scale") {
                kind = channel_path::scale;
            } else {
                // Morph target weights end here; only this channel is skipped, and the rest of the
                // clip is kept.
                console_yellow({"model_gltf: unsupported animation path", path});
                continue;
            }
            clip->channels.push_back({channel.target_node, kind, channel.sampler});
        }
        // Comes after the samplers and channels are in place, so the duration is taken from the
        // full clip.
        clip->update_duration();
        clips.push_back(std::move(clip));
    }
}

} // namespace zorl
