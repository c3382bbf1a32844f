/*
 * Builds the vertex and index lists of one primitive from its accessors. Positions fix the number
 * of vertices; the other attributes are then laid over them, joint weights are cleaned, indices
 * are checked against the vertex count, and normals are made last because they need both final
 * indices and positions. Bad joints and indices are dropped with a console line instead of failing
 * the primitive. Only a missing or unreadable POSITION gives no geometry at all.
 */
#include "engine/model/gltf_geometry.h"

#include "engine/console.h"
#include "engine/model/gltf_accessor.h"
#include "engine/model/skeleton.h"

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace zorl {

namespace {

// An absent attribute is passed on as index -1, so absent and unreadable ones look the same to the
// code below: both are unusable.
accessor_data attribute(const tinygltf::Model& document, const tinygltf::Primitive& primitive, const char* name)
{
    const auto it = primitive.attributes.find(name);
    return read_accessor(document, it == primitive.attributes.end() ? -1 : it->second);
}

bool usable(const accessor_data& a)
{
    return a.count > 0 && a.components > 0;
}

} // namespace

std::optional<gltf_geometry> read_gltf_geometry(const tinygltf::Model& document, const tinygltf::Primitive& primitive,
    std::size_t skin_joints, const std::string& mesh_name)
{
    const accessor_data positions = attribute(document, primitive, "POSITION");
    if (!usable(positions)) {
        return std::nullopt;
    }
    const accessor_data normals = attribute(document, primitive, "NORMAL");
    const accessor_data uvs = attribute(document, primitive, "TEXCOORD_0");
    const accessor_data colours = attribute(document, primitive, "COLOR_0");
    const accessor_data joints = attribute(document, primitive, "JOINTS_0");
    const accessor_data weights = attribute(document, primitive, "WEIGHTS_0");

    const std::uint64_t n = positions.count;
    gltf_geometry g;
    vertex blank;
    blank.colour = glm::vec3(1.0f); // no COLOR_0: white
    g.vertices.assign(n, blank);
    // Copies the first components of each element into one field of its vertex; vertices the
    // attribute does not reach keep their defaults, and components it lacks get `missing`
    // (colours 1, everything else 0).
    const auto fill = [&](const accessor_data& a, auto vertex::*field, float missing) {
        // The number of floats in the target field, taken from its type. A four-part COLOR_0 going
        // into the three-part colour has 3 taken and its alpha left out.
        const int wanted = static_cast<int>(std::remove_reference_t<decltype(g.vertices[0].*field)>::length());
        if (!usable(a)) {
            return;
        }
        // An attribute may be longer than POSITION; the extra elements have no vertex and would be
        // written past the list.
        const std::uint64_t count = std::min<std::uint64_t>(a.count, n);
        const int taken = std::min(a.components, wanted);
        const float* src = a.data.data();
        for (std::uint64_t v = 0; v < count; ++v) {
            float* dst = glm::value_ptr(g.vertices[v].*field);
            // The source steps by the attribute's own component count, not by the number taken, or
            // every element after the first would be read from the wrong place.
            const float* element = src + v * a.components;
            int j = 0;
            for (; j < taken; ++j) {
                dst[j] = element[j];
            }
            for (; j < wanted; ++j) {
                dst[j] = missing;
            }
        }
    };
    fill(positions, &vertex::position, 0.0f);
    fill(normals, &vertex::normal, 0.0f);
    fill(uvs, &vertex::uv, 0.0f);
    fill(colours, &vertex::colour, 1.0f);
    fill(joints, &vertex::joints, 0.0f);
    fill(weights, &vertex::weights, 0.0f);

    // Joint slots index the skin's bone-matrix array: anything past it (or past the
    // shader's 64) would read outside the array. Rigid primitives are drawn without
    // skinning; only the array's own size applies to them.
    const float joint_limit = static_cast<float>(skin_joints > 0 ? std::min(skin_joints, max_skin_joints) : max_skin_joints);
    bool dropped_joints = false;
    // Runs after both joints and weights are filled, as it judges them in pairs. It also evens out
    // file weights that do not add up to 1.
    for (auto& out : g.vertices) {
        float sum = 0.0f;
        for (int j = 0; j < 4; ++j) {
            // Written as a negated range so that a NaN fails it too.
            if (!(out.joints[j] >= 0.0f && out.joints[j] < joint_limit)) {
                // Read before the weight is cleared. A bad joint with weight 0 has no influence,
                // so it is reset without a report.
                dropped_joints = dropped_joints || out.weights[j] != 0.0f;
                out.joints[j] = 0.0f;
                out.weights[j] = 0.0f;
            }
            sum += out.weights[j];
        }
        // Spreads a dropped share over the remaining joints: weights 0.5, 0.3, 0.2, 0 with the
        // third joint dropped sum to 0.8 and become 0.625, 0.375, 0, 0. A vertex with no weight
        // left stays at 0 instead of being divided by 0.
        if (sum > 0.0f) {
            out.weights /= sum;
        }
    }
    if (dropped_joints) {
        console_red({"model_gltf: mesh", mesh_name, "has joint indices beyond its skin's", std::to_string(static_cast<int>(joint_limit)),
            "joints; those weights are dropped"});
    }

    const accessor_data index_data = read_accessor(document, primitive.indices);
    if (usable(index_data)) {
        // One bad value anywhere sends the whole list through the triangle filter below; otherwise
        // it is taken over as it stands.
        bool all_valid = true;
        for (const float f : index_data.data) {
            if (!(f >= 0.0f && f < static_cast<float>(n))) {
                all_valid = false;
                break;
            }
        }
        if (all_valid) {
            g.indices.reserve(index_data.data.size());
            for (const float f : index_data.data) {
                g.indices.push_back(static_cast<std::uint32_t>(f));
            }
        } else {
            // Keep the whole triangles that name real vertices; the rest would make the
            // draw read outside the vertex buffer.
            for (std::size_t i = 0; i + 2 < index_data.data.size(); i += 3) {
                // With 4 vertices, the list 0 1 2 2 1 9 keeps 0 1 2 and loses the second triangle
                // whole; removing just the 9 would shift every later triangle by one index. One or
                // two values left over at the end are dropped. If no triangle survives, the index
                // list stays empty.
                const float* t = index_data.data.data() + i;
                if (t[0] >= 0.0f && t[0] < n && t[1] >= 0.0f && t[1] < n && t[2] >= 0.0f && t[2] < n) {
                    for (int k = 0; k < 3; ++k) {
                        g.indices.push_back(static_cast<std::uint32_t>(t[k]));
                    }
                }
            }
            console_red({"model_gltf: mesh", mesh_name, "has indices beyond its", std::to_string(n),
                "vertices; those triangles are dropped"});
        }
    } else {
        // Without usable indices the vertices are taken in order, each run of three being a
        // triangle, so later code can count on an index list.
        g.indices.resize(n);
        for (std::uint64_t v = 0; v < n; ++v) {
            g.indices[v] = static_cast<std::uint32_t>(v);
        }
    }

    // Normals are made only when none could be read. If NORMAL is merely shorter than POSITION,
    // the vertices it does not reach keep their default.
    if (!usable(normals)) {
        for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            const std::uint32_t a = g.indices[i];
            const std::uint32_t b = g.indices[i + 1];
            const std::uint32_t c = g.indices[i + 2];
            if (a >= n || b >= n || c >= n) {
                continue;
            }
            // Each triangle adds its face vector to its three corners, so a shared vertex ends up
            // with a blend of its neighbours. The vector's length is twice the area: legs of 1
            // give length 1, legs of 2 give 4.
            const glm::vec3 pa = g.vertices[a].position;
            // Not normalised, so that larger triangles weigh more.
            const glm::vec3 face = glm::cross(g.vertices[b].position - pa, g.vertices[c].position - pa);
            g.vertices[a].normal += face;
            g.vertices[b].normal += face;
            g.vertices[c].normal += face;
        }
        for (auto& v : g.vertices) {
            const float len = glm::length(v.normal);
            // The sum is zero for a vertex in no triangle, or only in ones without area; it gets
            // straight up instead of a division by 0.
            v.normal = len > 0.0f ? v.normal / len : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }
    return g;
}

} // namespace zorl
