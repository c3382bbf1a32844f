#include "engine/model/detail/gltf_geometry.h"

#include "engine/console.h"
#include "engine/model/detail/gltf_accessor.h"
#include "engine/model/skeleton.h"

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace zorl {

namespace {

accessor_layout attribute(const tinygltf::Model& document, const tinygltf::Primitive& primitive, const char* name)
{
    const auto it = primitive.attributes.find(name);
    return locate_accessor(document, it == primitive.attributes.end() ? -1 : it->second);
}

// Vertices are built this many at a time, so each stays in cache while every attribute is
// converted into it and its joints are checked.
constexpr std::uint64_t block = 1024;

// Converts element v .. v + count - 1 of an attribute (those it has) into one field of
// vertices[v ..]. Components the attribute lacks keep the field's default, which is the
// value a missing component takes (1 for colours, 0 for everything else).
template <typename Field>
void fill(const accessor_layout& a, Field vertex::*field, std::vector<vertex>& vertices, std::uint64_t v,
          std::uint64_t count)
{
    if (a.count <= v) {
        return;
    }
    const int taken = std::min(a.components, static_cast<int>(Field::length()));
    convert_accessor(a, v, std::min(count, a.count - v), taken,
                     reinterpret_cast<unsigned char*>(glm::value_ptr(vertices[v].*field)), sizeof(vertex));
}

// The index list when every value names a vertex; false (out left partly filled) at the
// first one that does not. Values pass through a float, as every accessor value does.
bool read_valid_indices(const accessor_layout& a, std::uint64_t n, std::vector<std::uint32_t>& out)
{
    const std::uint64_t total = a.count * static_cast<std::uint64_t>(a.components);
    out.reserve(total);
    const float limit = static_cast<float>(n);
    float values[block * 4];
    const std::uint64_t elements = block * 4 / static_cast<std::uint64_t>(a.components);
    for (std::uint64_t e = 0; e < a.count; e += elements) {
        const std::uint64_t count = std::min(elements, a.count - e);
        convert_accessor(a, e, count, a.components, reinterpret_cast<unsigned char*>(values),
                         static_cast<std::size_t>(a.components) * sizeof(float));
        const std::size_t got = static_cast<std::size_t>(count) * static_cast<std::size_t>(a.components);
        const std::size_t at = out.size();
        out.resize(at + got);
        std::uint32_t* to = out.data() + at;
        for (std::size_t k = 0; k < got; ++k) {
            if (!(values[k] >= 0.0f && values[k] < limit)) {
                return false;
            }
            to[k] = static_cast<std::uint32_t>(values[k]);
        }
    }
    return true;
}

} // namespace

std::optional<gltf_geometry> read_gltf_geometry(const tinygltf::Model& document, const tinygltf::Primitive& primitive,
                                                std::size_t skin_joints, const std::string& mesh_name)
{
    const accessor_layout positions = attribute(document, primitive, "POSITION");
    if (positions.count == 0) {
        return std::nullopt;
    }
    const accessor_layout normals = attribute(document, primitive, "NORMAL");
    const accessor_layout uvs = attribute(document, primitive, "TEXCOORD_0");
    const accessor_layout colours = attribute(document, primitive, "COLOR_0");
    const accessor_layout joints = attribute(document, primitive, "JOINTS_0");
    const accessor_layout weights = attribute(document, primitive, "WEIGHTS_0");

    const std::uint64_t n = positions.count;
    gltf_geometry g;
    vertex blank;
    blank.colour = glm::vec3(1.0f); // no COLOR_0: white
    g.vertices.reserve(static_cast<std::size_t>(n));

    // Joint slots index the skin's bone-matrix array: anything past it (or past the
    // shader's 64) would read outside the array. Rigid primitives are drawn without
    // skinning; only the array's own size applies to them.
    const float joint_limit =
        static_cast<float>(skin_joints > 0 ? std::min(skin_joints, max_skin_joints) : max_skin_joints);
    bool dropped_joints = false;
    for (std::uint64_t v = 0; v < n; v += block) {
        const std::uint64_t count = std::min(block, n - v);
        g.vertices.resize(static_cast<std::size_t>(v + count), blank);
        fill(positions, &vertex::position, g.vertices, v, count);
        fill(normals, &vertex::normal, g.vertices, v, count);
        fill(uvs, &vertex::uv, g.vertices, v, count);
        fill(colours, &vertex::colour, g.vertices, v, count);
        fill(joints, &vertex::joints, g.vertices, v, count);
        fill(weights, &vertex::weights, g.vertices, v, count);
        if (joints.count == 0 && weights.count == 0) {
            continue; // all joints and weights 0: nothing to drop or renormalise
        }
        for (auto out = g.vertices.begin() + static_cast<std::ptrdiff_t>(v); out != g.vertices.end(); ++out) {
            float sum = 0.0f;
            for (int j = 0; j < 4; ++j) {
                if (!(out->joints[j] >= 0.0f && out->joints[j] < joint_limit)) {
                    dropped_joints = dropped_joints || out->weights[j] != 0.0f;
                    out->joints[j] = 0.0f;
                    out->weights[j] = 0.0f;
                }
                sum += out->weights[j];
            }
            if (sum > 0.0f) {
                out->weights /= sum;
            }
        }
    }
    if (dropped_joints) {
        console_red({"model_gltf: mesh", mesh_name, "has joint indices beyond its skin's",
                     std::to_string(static_cast<int>(joint_limit)), "joints; those weights are dropped"});
    }

    const accessor_layout index_layout = locate_accessor(document, primitive.indices);
    if (index_layout.count > 0) {
        if (!read_valid_indices(index_layout, n, g.indices)) {
            // Keep the whole triangles that name real vertices; the rest would make the
            // draw read outside the vertex buffer.
            g.indices.clear();
            std::vector<float> values(static_cast<std::size_t>(index_layout.count) *
                                      static_cast<std::size_t>(index_layout.components));
            convert_accessor(index_layout, 0, index_layout.count, index_layout.components,
                             reinterpret_cast<unsigned char*>(values.data()),
                             static_cast<std::size_t>(index_layout.components) * sizeof(float));
            for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
                const float* t = values.data() + i;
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
        g.indices.resize(n);
        for (std::uint64_t v = 0; v < n; ++v) {
            g.indices[v] = static_cast<std::uint32_t>(v);
        }
    }

    if (normals.count == 0) {
        for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            const std::uint32_t a = g.indices[i];
            const std::uint32_t b = g.indices[i + 1];
            const std::uint32_t c = g.indices[i + 2];
            if (a >= n || b >= n || c >= n) {
                continue;
            }
            const glm::vec3 pa = g.vertices[a].position;
            // Not normalised, so that larger triangles weigh more.
            const glm::vec3 face = glm::cross(g.vertices[b].position - pa, g.vertices[c].position - pa);
            g.vertices[a].normal += face;
            g.vertices[b].normal += face;
            g.vertices[c].normal += face;
        }
        for (auto& v : g.vertices) {
            const float len = glm::length(v.normal);
            v.normal = len > 0.0f ? v.normal / len : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }
    return g;
}

} // namespace zorl
