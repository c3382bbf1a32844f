// zorl::multimesh_3d: a list of meshes drawn together as one object (a glTF model
// gives one per model). Entries may be null.
#pragma once

#include "engine/gpu/mesh_3d.h"

#include <memory>
#include <vector>

namespace zorl {

class multimesh_3d {
public:
    multimesh_3d() = default;
    virtual ~multimesh_3d() = default;

    // Builders push into it; multimesh instances walk it.
    std::vector<std::shared_ptr<mesh_3d>>& meshes() { return meshes_; }

private:
    std::vector<std::shared_ptr<mesh_3d>> meshes_;
};

} // namespace zorl
