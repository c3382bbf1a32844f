/*
 * Writes a box as six separate faces under one node and returns it as glTF text. Positions,
 * normals and indices are gathered in plain vectors, stored through gltf_writer, and then referred
 * to by the numbers it returns. Clips, if any are asked for, all share one pair of time and value
 * arrays.
 */
#include "tests/support/box_gltf.h"

#include "tests/support/gltf_writer.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace zorl::test {

std::string box_gltf(glm::vec3 colour, float hx, float hz, float height, float lift, float shift,
                     const std::vector<std::string>& clips)
{
    gltf_writer w;
    std::vector<float> positions, normals;
    std::vector<std::uint16_t> indices;
    const glm::vec3 lo(shift - hx, 0.0f, -hz), hi(shift + hx, height, hz);
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // Each face has four corners of its own, 24 in all, because a corner shared between
            // faces could not carry three different normals.
            const glm::vec3 n = axes[axis] * (side ? 1.0f : -1.0f);
            // Taking the next two axes in a cycle makes u cross v point along +axis, which the
            // winding below depends on.
            const glm::vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            const auto base = static_cast<std::uint16_t>(positions.size() / 3);
            for (int corner = 0; corner < 4; ++corner) {
                const float a = (corner == 1 || corner == 2) ? 1.0f : 0.0f, b = corner >= 2 ? 1.0f : 0.0f;
                // t runs from 0 to 1 between lo and hi. On the x axis with side 1, corner 2 gives
                // a = b = 1, so t is (1, 1, 1) and p is hi.
                glm::vec3 t = glm::vec3(side) * axes[axis] + a * u + b * v;
                glm::vec3 p = lo + t * (hi - lo);
                positions.insert(positions.end(), {p.x, p.y, p.z});
                normals.insert(normals.end(), {n.x, n.y, n.z});
            }
            // Counter-clockwise seen from outside.
            if (side)
                indices.insert(indices.end(),
                               {base, std::uint16_t(base + 1), std::uint16_t(base + 2), base, std::uint16_t(base + 2),
                                std::uint16_t(base + 3)});
            else
                indices.insert(indices.end(),
                               {base, std::uint16_t(base + 2), std::uint16_t(base + 1), base, std::uint16_t(base + 3),
                                std::uint16_t(base + 2)});
        }
    const int p = w.floats(positions, "VEC3");
    const int n = w.floats(normals, "VEC3");
    const int i = w.u16(indices, "SCALAR");
    w.doc["materials"] = {{{"pbrMetallicRoughness",
                            {{"baseColorFactor", {colour.r, colour.g, colour.b, 1.0}}, {"metallicFactor", 0.0}}}}};
    w.doc["meshes"] = {
        {{"primitives", {{{"attributes", {{"POSITION", p}, {"NORMAL", n}}}, {"indices", i}, {"material", 0}}}}}};
    w.node({{"mesh", 0}, {"translation", {0.0, lift, 0.0}}});
    if (!clips.empty()) {
        const int times = w.floats({0.0f, 1.0f}, "SCALAR");
        // An animated translation replaces the node's own, so both keys repeat the lift; with
        // zeros the box would drop to the ground.
        const int held = w.floats({0.0f, lift, 0.0f, 0.0f, lift, 0.0f}, "VEC3");
        w.doc["animations"] = nlohmann::json::array();
        for (const std::string& name : clips)
            w.doc["animations"].push_back(
                {{"name", name},
                 {"samplers", {{{"input", times}, {"output", held}, {"interpolation", "LINEAR"}}}},
                 {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}}}}});
    }
    return w.gltf();
}

} // namespace zorl::test
