// glTF fixtures built from the synthetic rigs of humanoid_rig.h: a skinned body (one box
// per bone, each vertex weighted fully to its bone) with clips as animations, and a small
// rigid prop. Returned as writers, so a test can save them as text glTF or as GLB.
#pragma once

#include "engine/model/animation_clip.h"
#include "engine/model/skeleton.h"
#include "tests/support/gltf_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace zorl::test {

// Nodes in the skeleton's joint order, then one more node, "body", carrying the skinned
// mesh. The scene is named scene_name.
gltf_writer humanoid_gltf(const ::zorl::skeleton& s, const std::vector<std::shared_ptr<::zorl::animation_clip>>& clips,
                          const std::string& scene_name);

// A crate: node 0 "lid" and node 1 "box", children of node 2 "crate"; one textured cube
// mesh used by both boxes (a 2x2 PNG image), and a "Open" clip turning the lid.
gltf_writer crate_gltf();

} // namespace zorl::test
