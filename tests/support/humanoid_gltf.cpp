/*
 * Turns a skeleton with its clips, or a fixed textured crate, into a glTF document held by a
 * writer that the caller can still edit. For the skeleton, joints become nodes first, so that
 * joint numbers serve as node numbers in child lists, the skin and the animation targets; a box
 * per skin joint then forms the body mesh, placed by rest matrices worked out from the local ones.
 * Both models get their shapes from add_box, which writes positions and indices but no normals.
 */
#include "tests/support/humanoid_gltf.h"

#include <glm/gtc/type_ptr.hpp>

#include <stb_image_write.h>

namespace zorl::test {

namespace {

// A box around the segment from a to b, half-width w: 8 corners, 12 triangles.
void add_box(std::vector<float>& positions, std::vector<std::uint16_t>& indices, glm::vec3 a, glm::vec3 b, float w)
{
    const auto base = static_cast<std::uint16_t>(positions.size() / 3);
    glm::vec3 axis = b - a;
    // A joint without children passes the same point twice. Normalizing a zero vector would give
    // NaN, so such a segment becomes a stub 0.05 long, pointing up.
    if (glm::length(axis) < 1e-4f) {
        axis = glm::vec3(0, 0.05f, 0);
        b = a + axis;
    }
    const glm::vec3 d = glm::normalize(axis);
    // The helper axis must not be parallel to d, or the cross product vanishes. Near vertical it
    // switches from y to x: d = (0, 1, 0) gives side = (0, 0, -w) and then up = (w, 0, 0).
    const glm::vec3 side =
        glm::normalize(glm::cross(d, std::abs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0))) * w;
    const glm::vec3 up = glm::normalize(glm::cross(side, d)) * w;
    for (const glm::vec3& end : {a, b}) {
        // Corners 0 .. 3 lie at a and 4 .. 7 at b in the same order, so corner k + 4 is across
        // from k; the face table depends on this.
        for (const glm::vec3& corner : {-side - up, side - up, side + up, -side + up}) {
            const glm::vec3 p = end + corner;
            positions.insert(positions.end(), {p.x, p.y, p.z});
        }
    }
    // Counter-clockwise seen from outside, as the renderer's back-face culling wants.
    const int faces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 5, 1}, {0, 4, 5},
                              {1, 6, 2}, {1, 5, 6}, {2, 7, 3}, {2, 6, 7}, {3, 4, 0}, {3, 7, 4}};
    for (const auto& f : faces) {
        for (const int k : f) {
            indices.push_back(static_cast<std::uint16_t>(base + k));
        }
    }
}

// Samplers are written in the clip's order, so a channel's sampler number stays valid in the file.
// A channel's joint is used as the node number, which holds because humanoid_gltf adds the joints
// as the first nodes.
void add_animations(gltf_writer& w, const std::vector<std::shared_ptr<zorl::animation_clip>>& clips)
{
    for (const auto& clip : clips) {
        nlohmann::json animation = {
            {"name", clip->name}, {"samplers", nlohmann::json::array()}, {"channels", nlohmann::json::array()}};
        // A sampler does not say what it drives, so this is looked up from the channels. One that
        // no channel uses keeps -1 and is written as VEC3.
        std::vector<int> paths(clip->samplers.size(), -1);
        for (const auto& c : clip->channels) {
            paths[c.sampler] = static_cast<int>(c.path);
        }
        for (std::size_t i = 0; i < clip->samplers.size(); ++i) {
            const auto& s = clip->samplers[i];
            std::vector<float> values;
            const bool rotation = paths[i] == static_cast<int>(zorl::channel_path::rotation);
            for (const auto& v : s.values) {
                values.insert(values.end(), {v.x, v.y, v.z});
                // Rotations need all four parts, x, y, z, w in glTF's order; for the other paths w
                // is dropped and three floats are written.
                if (rotation) {
                    values.push_back(v.w);
                }
            }
            // Values go out in the order they are stored, so a cubic-spline sampler must already
            // hold its in-tangent, value and out-tangent for each key.
            const char* interpolation = s.interpolation == zorl::interpolation::step ? "STEP"
                : s.interpolation == zorl::interpolation::cubic_spline               ? "CUBICSPLINE"
                                                                                     : "LINEAR";
            animation["samplers"].push_back({{"input", w.floats(s.times, "SCALAR")},
                                             {"output", w.floats(values, rotation ? "VEC4" : "VEC3")},
                                             {"interpolation", interpolation}});
        }
        for (const auto& c : clip->channels) {
            // A path other than rotation or scale is written as translation.
            const char* path = c.path == zorl::channel_path::rotation ? "rotation"
                : c.path == zorl::channel_path::scale                 ? "scale"
                                                                      : "translation";
            animation["channels"].push_back({{"sampler", c.sampler}, {"target", {{"node", c.joint}, {"path", path}}}});
        }
        w.doc["animations"].push_back(animation);
    }
}

std::string png_bytes()
{
    // Warm wood tones: whatever the filtering, nothing comes out near the renderer's grey.
    const unsigned char pixels[] = {230, 120, 20, 255, 200, 100, 10, 255, 250, 150, 40, 255, 210, 110, 30, 255};
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appends, so the result is whole even if the encoder hands over the file in several
            // pieces.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &out, 2, 2, 4, pixels, 8);
    return out;
}

} // namespace

// The skeleton needs at least one skin, since at(0) throws without one; further skins are not
// written.
gltf_writer humanoid_gltf(const zorl::skeleton& s, const std::vector<std::shared_ptr<zorl::animation_clip>>& clips,
                          const std::string& scene_name)
{
    gltf_writer w;
    for (const auto& j : s.joints) {
        nlohmann::json node = {{"name", j.name},
                               {"translation", {j.translation.x, j.translation.y, j.translation.z}},
                               {"rotation", {j.rotation.x, j.rotation.y, j.rotation.z, j.rotation.w}},
                               {"scale", {j.scale.x, j.scale.y, j.scale.z}}};
        if (!j.children.empty()) {
            // Joint numbers go in unchanged as node numbers, so no other node may be added before
            // this loop ends.
            node["children"] = j.children;
        }
        w.node(node);
    }
    // Model-space rest matrices, parent before child.
    std::vector<glm::mat4> model(s.joints.size(), glm::mat4(1.0f));
    // A joint's matrix builds on its parent's finished one, and the joints' own numbering need not
    // put parents first. A root at height 1 with a child 0.3 above it puts the child at 1.3.
    for (const int j : zorl::joint_walk_order(s)) {
        const int p = s.joints[j].parent;
        model[j] = (p >= 0 ? model[p] : glm::mat4(1.0f)) * zorl::joint_local_matrix(s.joints[j]);
    }
    const zorl::skin& skin = s.skins.at(0);
    std::vector<float> positions;
    std::vector<std::uint16_t> indices;
    std::vector<std::uint8_t> joints;
    std::vector<float> weights;
    std::vector<float> ibm;
    for (std::size_t slot = 0; slot < skin.joints.size(); ++slot) {
        const int j = skin.joints[slot];
        const glm::vec3 a(model[j][3]);
        glm::vec3 b = a;
        // The box runs to the first child only; other children get no box from this joint, and a
        // joint without children keeps b equal to a.
        if (!s.joints[j].children.empty()) {
            b = glm::vec3(model[s.joints[j].children.front()][3]);
        }
        const std::size_t before = positions.size() / 3;
        add_box(positions, indices, a, b, 0.04f);
        for (std::size_t v = before; v < positions.size() / 3; ++v) {
            // JOINTS_0 holds the place in the skin's joint list, not the node number: with joints
            // {4, 7}, vertices of joint 7 get 1. The cast to 8 bits limits the skin to 256 joints.
            joints.insert(joints.end(), {static_cast<std::uint8_t>(slot), 0, 0, 0});
            // Full weight on one joint, so each box moves rigidly.
            weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
        // Vertices are in model space, so the inverse rest matrix cancels the joint's own matrix
        // at rest and the body stays where it was built.
        const glm::mat4 inverse = glm::inverse(model[j]);
        // glm stores matrices column by column, which is also glTF's order, so the 16 floats are
        // copied as they are.
        ibm.insert(ibm.end(), glm::value_ptr(inverse), glm::value_ptr(inverse) + 16);
    }
    const int position = w.floats(positions, "VEC3");
    const int index = w.u16(indices, "SCALAR");
    const int joint = w.u8(joints, "VEC4");
    const int weight = w.floats(weights, "VEC4");
    w.doc["meshes"] = {{{"name", "body"},
                        {"primitives",
                         {{{"attributes", {{"POSITION", position}, {"JOINTS_0", joint}, {"WEIGHTS_0", weight}}},
                           {"indices", index},
                           {"material", 0}}}}}};
    w.doc["materials"] = {
        {{"name", "skin"},
         {"pbrMetallicRoughness",
          {{"baseColorFactor", {0.8, 0.6, 0.5, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.6}}}}};
    w.doc["skins"] = {{{"name", "body"}, {"joints", skin.joints}, {"inverseBindMatrices", w.floats(ibm, "MAT4")}}};
    // Added after the joints, so it takes the next number and shifts none of theirs: with 4 joints
    // it is node 4.
    const int body = w.node({{"name", "body"}, {"mesh", 0}, {"skin", 0}});
    std::vector<int> scene_nodes(s.roots.begin(), s.roots.end());
    // The body is a scene root beside the skeleton's roots, not a child of a joint.
    scene_nodes.push_back(body);
    w.doc["scenes"] = {{{"name", scene_name}, {"nodes", scene_nodes}}};
    w.doc["scene"] = 0;
    add_animations(w, clips);
    return w;
}

gltf_writer crate_gltf()
{
    gltf_writer w;
    std::vector<float> positions;
    std::vector<std::uint16_t> indices;
    // A segment of length 1 with half-width 0.5 makes a unit cube centred on the origin.
    add_box(positions, indices, glm::vec3(0, -0.5f, 0), glm::vec3(0, 0.5f, 0), 0.5f);
    std::vector<float> uvs;
    for (std::size_t v = 0; v < positions.size() / 3; ++v) {
        // Vertices 0 .. 3 get (0, 0), (1, 0), (0, 1), (1, 1), and 4 .. 7 repeat them.
        uvs.insert(uvs.end(), {static_cast<float>(v % 2), static_cast<float>((v / 2) % 2)});
    }
    const int position = w.floats(positions, "VEC3");
    const int uv = w.floats(uvs, "VEC2");
    const int index = w.u16(indices, "SCALAR");
    const std::string png = png_bytes();
    // The PNG shares the buffer with the geometry; an image names its view directly and needs no
    // accessor.
    const int image_view = w.view(png);
    w.doc["images"] = {{{"bufferView", image_view}, {"mimeType", "image/png"}}};
    w.doc["textures"] = {{{"source", 0}}};
    w.doc["materials"] = {{{"name", "wood"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    w.doc["meshes"] = {
        {{"name", "cube"},
         {"primitives",
          {{{"attributes", {{"POSITION", position}, {"TEXCOORD_0", uv}}}, {"indices", index}, {"material", 0}}}}}};
    // The order of these three calls fixes the numbers used below: the lid is 0, the box 1 and
    // their parent 2. Lid and box draw the same cube; the lid is squashed to span y from 0.9 to
    // 1.1.
    w.node({{"name", "lid"}, {"mesh", 0}, {"translation", {0, 1.0, 0}}, {"scale", {1, 0.2, 1}}});
    w.node({{"name", "box"}, {"mesh", 0}});
    w.node({{"name", "crate"}, {"children", {0, 1}}});
    w.doc["scenes"] = {{{"name", ""}, {"nodes", {2}}}};
    const int times = w.floats({0.0f, 1.0f}, "SCALAR");
    // A quaternion holds the half angle, so 0.5 here means a turn of 1 radian.
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    // Two keys in x, y, z, w order: no turn at 0 s, then 1 radian about x at 1 s. The sampler
    // below names no interpolation, which glTF takes as linear.
    const int turns = w.floats({0, 0, 0, 1, s, 0, 0, c}, "VEC4");
    w.doc["animations"] = {{{"name", "Open"},
                            {"samplers", {{{"input", times}, {"output", turns}}}},
                            {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "rotation"}}}}}}}};
    return w;
}

} // namespace zorl::test
