// zorl::boxmesh: a mesh of the unit box centred on the origin (corners at +-0.5),
// four vertices a face so each face has its own texture coordinates: the texture
// is a horizontal cross (sides along the middle third, bottom below and top above
// the -z face). Normals, colours, joints and weights are all zero. The sky's
// geometry. Needs a current GL context.
#pragma once

#include "engine/gpu/mesh_3d.h"

namespace zorl {

class boxmesh : public mesh_3d {
public:
    boxmesh();
    ~boxmesh() override;
};

} // namespace zorl
