/*
 * Builds two GLB files in memory: a four-joint skinned rig, which goes through the shared humanoid
 * writer, and a rigid rod put together here from two boxes. The boxes append to the same position,
 * normal and index lists, so the rod is one primitive with one material.
 */
#include "tests/support/held_item_gltf.h"

#include "tests/support/gltf_writer.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"

#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace zorl::test {

namespace {

// An axis-aligned box, four corners and one normal per face, counter-clockwise seen
// from outside.
void add_box(std::vector<float>& positions, std::vector<float>& normals, std::vector<std::uint16_t>& indices,
             glm::vec3 low, glm::vec3 high)
{
    // Six faces of four corners give 24 vertices and 36 indices per box; corners are not shared,
    // as each face needs its own normal.
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            // Taking the other two axes in cyclic order keeps u cross v along +axis, which the
            // winding below relies on: axis 1 gives u = 2 and v = 0.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            // Read before the corners are added, so a second box in the same lists starts at
            // vertex 24. Indices are 16-bit, which limits the lists to 65536 vertices.
            const auto base = static_cast<std::uint16_t>(positions.size() / 3);
            glm::vec3 normal(0.0f);
            normal[axis] = side;
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p;
                p[axis] = side < 0 ? low[axis] : high[axis];
                // k = 0 .. 3 goes round the face: (low, low), (high, low), (high, high), (low,
                // high) in (u, v).
                p[u] = (k == 1 || k == 2) ? high[u] : low[u];
                p[v] = (k >= 2) ? high[v] : low[v];
                positions.insert(positions.end(), {p.x, p.y, p.z});
                normals.insert(normals.end(), {normal.x, normal.y, normal.z});
            }
            // (u, v) runs counter-clockwise about +axis; the low side turns the other way.
            const int order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
            for (const int k : order[side > 0 ? 1 : 0])
                indices.push_back(static_cast<std::uint16_t>(base + k));
        }
    }
}

} // namespace

std::string hand_rig_glb()
{
    rig_builder rig;
    const int root = rig.add("root", -1, {0, 1.0f, 0});
    const int spine = rig.add("spine", root, {0, 1.3f, 0});
    const int arm = rig.add("arm_r", spine, {0.2f, 1.25f, 0});
    rig.add("hand_r", arm, hand_r_position, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)),
            glm::vec3(hand_r_scale));
    rig.skin({0, 1, 2, 3});
    // The empty clip list leaves the file without animations.
    return humanoid_gltf(rig.take(), {}, "Rig").glb();
}

std::string rod_glb(float length, float half_width, const glm::vec4& colour)
{
    gltf_writer w;
    std::vector<float> positions, normals;
    std::vector<std::uint16_t> indices;
    add_box(positions, normals, indices, {-half_width, 0.0f, -half_width}, {half_width, length, half_width});
    // The cross bar: with half_width 0.05 it spans x from -0.15 to 0.15 and y from 0 to 0.1. It
    // overlaps the rod, but both share one colour.
    add_box(positions, normals, indices, {-3 * half_width, 0.0f, -half_width},
            {3 * half_width, 2 * half_width, half_width});
    const int position = w.floats(positions, "VEC3");
    const int normal = w.floats(normals, "VEC3");
    const int index = w.u16(indices, "SCALAR");
    // nlohmann reads a list of pairs that each begin with a string as an object; the extra outer
    // braces make an array of one. metallicFactor is written because glTF takes 1 when it is
    // absent.
    w.doc["materials"] = {{{"name", "metal"},
                           {"pbrMetallicRoughness",
                            {{"baseColorFactor", {colour.r, colour.g, colour.b, colour.a}}, {"metallicFactor", 0.0}}}}};
    w.doc["meshes"] = {
        {{"name", "rod"},
         {"primitives",
          {{{"attributes", {{"POSITION", position}, {"NORMAL", normal}}}, {"indices", index}, {"material", 0}}}}}};
    // The first node added, so the scene's node list below can name it as 0.
    w.node({{"name", "rod"}, {"mesh", 0}});
    w.doc["scenes"] = {{{"name", "Item"}, {"nodes", {0}}}};
    w.doc["scene"] = 0;
    return w.glb();
}

} // namespace zorl::test
