// Damaged model files: every cut of a binary model and every cut of a text one is read
// end to end (document, skeleton, clips, geometry) and must fail cleanly or read within
// bounds; so must a copy whose binary chunk is overwritten with noise.
#include "engine/model/detail/gltf_file.h"
#include "engine/model/detail/gltf_geometry.h"
#include "engine/model/detail/gltf_skeleton.h"
#include "engine/model/animator.h"
#include "tests/support/console_capture.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <random>
#include <stdexcept>

namespace {

// Reads everything the loader reads; returns whether the document parsed.
bool read_all(const std::string& path)
{
    tinygltf::Model doc;
    try {
        zorl::load_gltf_document(path, doc);
    } catch (const std::runtime_error&) {
        return false;
    }
    auto s = std::make_shared<zorl::skeleton>();
    std::string error;
    if (!zorl::read_gltf_skeleton(doc, *s, error)) {
        return true;
    }
    std::vector<std::shared_ptr<zorl::animation_clip>> clips;
    zorl::read_gltf_clips(doc, clips);
    for (const auto& node : doc.nodes) {
        if (node.mesh < 0 || static_cast<std::size_t>(node.mesh) >= doc.meshes.size()) {
            continue;
        }
        const std::size_t joints = node.skin >= 0 && static_cast<std::size_t>(node.skin) < s->skins.size()
            ? s->skins[node.skin].joints.size()
            : 0;
        for (const auto& p : doc.meshes[node.mesh].primitives) {
            if (auto g = zorl::read_gltf_geometry(doc, p, joints, "m")) {
                for (const auto i : g->indices) {
                    EXPECT_LT(i, g->vertices.size());
                }
                for (const auto& v : g->vertices) {
                    for (int k = 0; k < 4; ++k) {
                        if (v.weights[k] != 0.0f) {
                            EXPECT_LT(v.joints[k], static_cast<float>(joints ? joints : 64));
                        }
                    }
                }
            }
        }
    }
    // Play every clip on the skeleton, so bad channels meet the animator too.
    zorl::animator a(s, std::move(clips));
    for (std::size_t c = 0; c < a.clip_count(); ++c) {
        a.play_index(c, true);
        a.advance(0.37f);
    }
    return true;
}

std::string model_bytes(bool binary)
{
    zorl::test::rig_options o;
    o.spine_joints = 1;
    o.clavicles = false;
    o.toes = false;
    o.neck = false;
    const auto rig = zorl::test::make_humanoid_rig(o);
    const auto w = zorl::test::humanoid_gltf(rig, {zorl::test::make_wave_clip(rig, "walk", 0.2f, 10.0f)}, "Cut");
    return binary ? w.glb() : w.gltf();
}

TEST(gltf_damaged_file, every_cut_of_a_binary_model)
{
    zorl::test::temp_dir dir;
    const std::string whole = model_bytes(true);
    zorl::test::console_capture capture;
    EXPECT_TRUE(read_all(dir.write("whole.glb", whole).string()));
    for (std::size_t n = 0; n < whole.size(); n += 1 + n / 512) {
        read_all(dir.write("cut.glb", whole.substr(0, n)).string());
    }
    capture.text();
}

TEST(gltf_damaged_file, every_cut_of_a_text_model)
{
    zorl::test::temp_dir dir;
    const std::string whole = model_bytes(false);
    zorl::test::console_capture capture;
    for (std::size_t n = 0; n < whole.size(); n += 1 + n / 256) {
        read_all(dir.write("cut.gltf", whole.substr(0, n)).string());
    }
    capture.text();
}

TEST(gltf_damaged_file, noise_in_the_binary_chunk)
{
    zorl::test::temp_dir dir;
    const std::string whole = model_bytes(true);
    // The JSON chunk's length is at byte 12; the binary chunk's data starts 8 bytes after it.
    const std::size_t json_length = static_cast<unsigned char>(whole[12]) |
        (static_cast<unsigned char>(whole[13]) << 8) | (static_cast<unsigned char>(whole[14]) << 16);
    const std::size_t bin = 20 + json_length + 8;
    ASSERT_LT(bin, whole.size());
    std::mt19937 random(7);
    zorl::test::console_capture capture;
    for (int round = 0; round < 200; ++round) {
        std::string damaged = whole;
        for (int k = 0; k < 16; ++k) {
            damaged[bin + random() % (whole.size() - bin)] = static_cast<char>(random());
        }
        EXPECT_TRUE(read_all(dir.write("noise.glb", damaged).string()));
    }
    capture.text();
}

} // namespace
