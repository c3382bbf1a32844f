/*
 * Grows one box over the kept vertices of a model's primitives, first moving the vertices of a
 * rigid primitive by its node's joint matrix.
 */
#include "engine/model/posed_bounds.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/model/animator.h"
#include "engine/model/model_gltf.h"

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>

namespace zorl {

posed_box posed_bounds(const model_gltf& model, const animator* pose)
{
    posed_box box;
    for (const gltf_primitive& primitive : model.primitives()) {
        if (!primitive.mesh)
            continue;
        const bool posed = primitive.skin < 0 && pose && primitive.node >= 0;
        const glm::mat4 matrix = posed ? pose->joint_matrix(primitive.node) : glm::mat4(1.0f);
        for (const vertex& v : primitive.mesh->vertices()) {
            const glm::vec3 p = posed ? glm::vec3(matrix * glm::vec4(v.position, 1.0f)) : v.position;
            // The first vertex sets both corners: growing from the zero defaults would pull the
            // origin into a box that spans, say, 2 to 3.
            box.min = box.empty ? p : glm::min(box.min, p);
            box.max = box.empty ? p : glm::max(box.max, p);
            box.empty = false;
        }
    }
    return box;
}

} // namespace zorl
