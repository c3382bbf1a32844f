// The skeleton and the animation clips of a parsed glTF document: one joint per node, in
// node order, the skins (at most 64 joints each) and one clip per animation. Used by the
// model loader; needs no GL.
#pragma once

#include "engine/model/animation_clip.h"
#include "engine/model/skeleton.h"

#include <memory>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace zorl {

// Fills s from the document's nodes and skins. False, with the reason in error, when the
// node tree is not a forest (a node listed as a child twice, or a cycle): walks over the
// joints could not be trusted to end.
bool read_gltf_skeleton(const tinygltf::Model& document, skeleton& s, std::string& error);

// Appends one clip per animation of the document, in order.
void read_gltf_clips(const tinygltf::Model& document, std::vector<std::shared_ptr<animation_clip>>& clips);

} // namespace zorl
