/*
 * Builds small glTF files in a temporary folder, loads them through model_gltf and checks what
 * comes out: name, skeleton, skins, primitives, materials, textures, clips and the lines printed
 * on the way. Most input comes from a gltf_writer whose JSON document is edited before it is
 * written as text or binary, so a test can break one detail of an otherwise good file. Console
 * output is captured around a load, since messages are part of what is checked. Later tests go
 * from the model to its instances and animators, and to clips taken over from a second model.
 */
#include "engine/model/model_gltf.h"

#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/humanoid.h"
#include "engine/scene/multimesh_3d.h"
#include "engine/gpu/texture.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

// The loads here create vertex arrays and textures, so the tests run on the fixture for GL tests
// rather than as plain tests.
class gl_model_gltf : public zorl::test::gl_test {};

using zorl::test::gltf_writer;

// The order matters to the callers: walk is clip 0 and lasts 1 second, idle is clip 1 and lasts 2,
// and the different lengths show whether the loader mixed them up.
std::vector<std::shared_ptr<zorl::animation_clip>> hero_clips(const zorl::skeleton& s)
{
    return {zorl::test::make_wave_clip(s, "walk", 1.0f, 10.0f), zorl::test::make_wave_clip(s, "idle", 2.0f, 4.0f)};
}

// Gives back the text of the exception a failed load throws, or an empty string when the load
// succeeds. An exception that is not a std::runtime_error passes through and fails the calling
// test.
std::string model_load_error(const std::string& path)
{
    try {
        auto m = std::make_shared<zorl::model_gltf>(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST_F(gl_model_gltf, a_skinned_humanoid_as_text_and_binary)
{
    zorl::test::temp_dir dir;
    zorl::test::rig_options o;
    o.armature = true;
    const auto rig = zorl::test::make_humanoid_rig(o);
    const auto w = zorl::test::humanoid_gltf(rig, hero_clips(rig), "Hero");
    const auto text = dir.write("hero.gltf", w.gltf());
    const auto binary = dir.write("hero.glb", w.glb());
    // Both containers hold the same document, so one set of expectations must hold for the text
    // file and the binary one.
    for (const auto& path : {text, binary}) {
        // The capture has to exist before the model does, because the summary line is printed
        // while the constructor runs.
        zorl::test::console_capture capture;
        const auto m = std::make_shared<zorl::model_gltf>(path.string());
        const std::string printed = capture.text();
        EXPECT_NE(printed.find("model_gltf: loaded," + path.string() + ",-,1,primitives,,1,skins,,2,animations"),
                  std::string::npos)
            << printed;
        EXPECT_EQ(m->name(), "Hero");
        EXPECT_EQ(m->path(), path.string());
        EXPECT_TRUE(m->has_skin());
        EXPECT_EQ(m->clip_names(), (std::vector<std::string>{"walk", "idle"}));
        // File nodes become joints one to one, so the node that carries the mesh is counted as
        // well. It comes after the rig's own joints, which keep their indices; that is why the
        // primitive's node below equals the rig's joint count.
        ASSERT_EQ(m->skeleton()->joints.size(), rig.joints.size() + 1); // and the "body" node
        EXPECT_EQ(m->skeleton()->joints[3].name, rig.joints[3].name);
        EXPECT_EQ(m->skeleton()->skins[0].joints, rig.skins[0].joints);
        ASSERT_EQ(m->primitives().size(), 1u);
        const auto& p = m->primitives()[0];
        EXPECT_EQ(p.node, static_cast<int>(rig.joints.size()));
        EXPECT_EQ(p.skin, 0);
        ASSERT_TRUE(p.mesh);
        // The writer gives 36 indices, or 12 triangles, to each joint of the skin, so a rig with
        // 20 skinned joints would need 720.
        EXPECT_EQ(p.mesh->indices().size(), 36u * rig.skins[0].joints.size());
        EXPECT_NE(p.mesh->vertex_array(), 0u);
        EXPECT_EQ(p.mesh->material()->name(), "skin");
        EXPECT_EQ(m->multimesh()->meshes().size(), 1u);
        EXPECT_FLOAT_EQ(m->clips()[1]->duration, 2.0f);
        // The file's rig is recognised as the rig it was made from.
        const auto map = zorl::match_humanoid_joints(rig, *m->skeleton());
        // The map is indexed by joints of the loaded skeleton and holds joints of the rig. Using
        // the rig's index on both sides works because loading kept the order.
        EXPECT_EQ(map[rig.find_joint("j_hips")], rig.find_joint("j_hips"));
    }
}

TEST_F(gl_model_gltf, a_rigid_prop_with_one_shared_texture)
{
    zorl::test::temp_dir dir;
    const auto path = dir.write("crate.glb", zorl::test::crate_gltf().glb());
    const auto m = std::make_shared<zorl::model_gltf>(path.string());
    EXPECT_EQ(m->name(), path.string()); // the scene's name is empty
    EXPECT_FALSE(m->has_skin());
    ASSERT_EQ(m->primitives().size(), 2u);
    EXPECT_EQ(m->primitives()[0].node, 0);
    EXPECT_EQ(m->primitives()[1].node, 1);
    // A primitive on a node without a skin has -1 here, not skin 0.
    EXPECT_EQ(m->primitives()[0].skin, -1);
    // One mesh per node using it, but one texture per image.
    EXPECT_NE(m->primitives()[0].mesh, m->primitives()[1].mesh);
    ASSERT_TRUE(m->primitives()[0].mesh->texture());
    EXPECT_EQ(m->primitives()[0].mesh->texture(), m->primitives()[1].mesh->texture());
    EXPECT_EQ(m->primitives()[0].mesh->texture()->width(), 2);
    EXPECT_EQ(m->primitives()[0].mesh->texture()->filter(), 0);
    // Nodes 0 and 1 carry the meshes and are not roots themselves: they hang below node 2.
    EXPECT_EQ(m->skeleton()->roots, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(m->clip_names(), (std::vector<std::string>{"Open"}));
}

TEST_F(gl_model_gltf, surfaces_from_materials)
{
    zorl::test::temp_dir dir;
    gltf_writer w;
    const int p = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const nlohmann::json attributes = {{"POSITION", p}};
    // Five primitives share one triangle and differ in a single setting: material 0, material 7
    // (which does not exist), materials 1 and 2, and last mode 1, which in glTF means lines. The
    // order fixes the indices used further down.
    w.doc["meshes"] = {{{"name", "a"},
                        {"primitives",
                         {{{"attributes", attributes}, {"material", 0}},
                          {{"attributes", attributes}, {"material", 7}},
                          {{"attributes", attributes}, {"material", 1}},
                          {{"attributes", attributes}, {"material", 2}},
                          {{"attributes", attributes}, {"mode", 1}}}}}};
    w.doc["materials"] = {
        {{"name", "gold"},
         {"pbrMetallicRoughness",
          {{"baseColorFactor", {1.0, 0.5, 0.0, 0.5}}, {"metallicFactor", 1.0}, {"roughnessFactor", 0.5}}}},
        {{"name", "chalk"}, {"pbrMetallicRoughness", {{"metallicFactor", 0.0}, {"roughnessFactor", 1.0}}}},
        {{"name", "broken"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}},
    };
    // The bytes are labelled as PNG but are plain text, so decoding has to fail.
    w.doc["images"] = {{{"bufferView", w.view("not a picture")}, {"mimeType", "image/png"}}};
    w.doc["textures"] = {{{"source", 0}}};
    w.node({{"mesh", 0}});
    // The glTF reader refuses a file whose embedded image cannot be decoded: the load
    // fails with its text.
    zorl::test::console_capture capture;
    const std::string e = model_load_error(dir.write("m.gltf", w.gltf()).string());
    capture.text();
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // tests for a prefix. An empty string from a load that succeeded would fail it too.
    EXPECT_EQ(e.rfind("model_gltf: failed to load '", 0), 0u) << e;
    // The same writer is reused for a second file: with the images and textures gone, index 5
    // points past an empty list, and that must not stop the load.
    w.doc["materials"][2]["pbrMetallicRoughness"]["baseColorTexture"]["index"] = 5; // no such texture: untextured
    w.doc.erase("images");
    w.doc.erase("textures");
    zorl::test::console_capture capture_2;
    const auto m = std::make_shared<zorl::model_gltf>(dir.write("m2.gltf", w.gltf()).string());
    const std::string printed = capture_2.text();
    EXPECT_NE(printed.find("model_gltf: skipping non-triangle primitive in mesh,a"), std::string::npos) << printed;
    // The line primitive is dropped and the four triangle ones move up without gaps, so index 3 is
    // the material with the bad texture index.
    ASSERT_EQ(m->primitives().size(), 4u);
    const auto gold = m->primitives()[0].mesh->material();
    EXPECT_EQ(gold->name(), "gold");
    EXPECT_EQ(gold->diffuse(), glm::vec3(1, 0.5f, 0));
    // Ambient is a fifth of the base colour: 0.2 times (1, 0.5, 0) gives (0.2, 0.1, 0).
    EXPECT_EQ(gold->ambient(), glm::vec3(0.2f, 0.1f, 0));
    EXPECT_FLOAT_EQ(gold->shininess(), 64.0f);
    EXPECT_NEAR(glm::length(gold->specular() - glm::vec3(0.25f, 0.125f, 0)), 0.0f, 1e-6f); // metal: tinted
    // The fourth number of the base colour factor, its alpha, ends up as the dissolve value.
    EXPECT_FLOAT_EQ(gold->dissolve(), 0.5f);
    const auto none = m->primitives()[1].mesh->material();
    // Material 7 of 3 falls back to a fixed grey surface. Its ambient of 0.2 is a default of its
    // own and not a fifth of the diffuse colour, which would be 0.16.
    EXPECT_EQ(none->diffuse(), glm::vec3(0.8f));
    EXPECT_EQ(none->ambient(), glm::vec3(0.2f));
    EXPECT_FLOAT_EQ(none->shininess(), 16.0f);
    const auto chalk = m->primitives()[2].mesh->material();
    EXPECT_FLOAT_EQ(chalk->shininess(), 2.0f); // rough: the floor of 2
    EXPECT_EQ(chalk->specular(), glm::vec3(0.0f));
    EXPECT_FALSE(m->primitives()[3].mesh->texture());
}

TEST_F(gl_model_gltf, an_image_without_pixels_is_reported_once_and_drawn_untextured)
{
    // The reader lets a model whose external image is missing load with an empty image:
    // both primitives using it come out untextured, with one red line for the image.
    zorl::test::temp_dir dir;
    gltf_writer w;
    const int p = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // Using the same object twice makes two primitives that reach the image through one material,
    // which is what could cause a repeated message.
    const nlohmann::json textured = {{"attributes", {{"POSITION", p}}}, {"material", 0}};
    w.doc["meshes"] = {{{"name", "a"}, {"primitives", {textured, textured}}}};
    w.doc["materials"] = {{{"name", "painted"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    w.doc["images"] = {{{"uri", "missing.png"}}};
    w.doc["textures"] = {{{"source", 0}}};
    w.node({{"mesh", 0}});
    zorl::test::console_capture capture;
    const auto m = std::make_shared<zorl::model_gltf>(dir.write("m.gltf", w.gltf()).string());
    const std::string printed = capture.text();
    const std::string line = "model_gltf: image,0,could not be decoded";
    const auto first = printed.find(line);
    ASSERT_NE(first, std::string::npos) << printed;
    // Searching again from one character past the first hit finds nothing, which proves the line
    // was printed exactly once.
    EXPECT_EQ(printed.find(line, first + 1), std::string::npos) << printed;
    // A missing file is reported as missing, not as one that lies outside the folder.
    EXPECT_NE(printed.find("File not found : missing.png"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("refusing"), std::string::npos) << printed;
    ASSERT_EQ(m->primitives().size(), 2u);
    EXPECT_FALSE(m->primitives()[0].mesh->texture());
    EXPECT_FALSE(m->primitives()[1].mesh->texture());
    EXPECT_EQ(m->primitives()[1].mesh->material()->name(), "painted");
}

TEST_F(gl_model_gltf, files_that_cannot_be_loaded_throw)
{
    zorl::test::temp_dir dir;
    const std::string missing = (dir.path() / "none.glb").string();
    // The whole message is compared here, because path and reason are both known in advance.
    EXPECT_EQ(model_load_error(missing), "model_gltf: failed to load '" + missing + "': could not read it");

    const auto crate = zorl::test::crate_gltf();
    // The content is a good binary file and the capital letters in the extension alone make the
    // load fail. The reason after the colon is left open, so just the start of the message is
    // compared.
    const auto upper = dir.write("crate.GLB", crate.glb());
    EXPECT_EQ(model_load_error(upper.string()).rfind("model_gltf: failed to load '" + upper.string() + "': ", 0), 0u);

    auto two_parents = zorl::test::crate_gltf();
    // Node 0 already has a parent in the crate, so listing it under node 1 gives it a second one
    // and the nodes no longer form a tree.
    two_parents.doc["nodes"][1]["children"] = {0};
    const auto path = dir.write("twice.gltf", two_parents.gltf());
    EXPECT_EQ(model_load_error(path.string()),
              "model_gltf: failed to load '" + path.string() + "': node 0 is listed as a child more than once");
}

TEST_F(gl_model_gltf, instances_need_a_shared_model)
{
    zorl::test::temp_dir dir;
    // This model lives on the stack with no shared_ptr owning it. An instance keeps a shared
    // pointer to its model, which cannot be made here, hence std::bad_weak_ptr.
    zorl::model_gltf plain(dir.write("crate.glb", zorl::test::crate_gltf().glb()).string());
    EXPECT_THROW(plain.make_gltf_instance(), std::bad_weak_ptr);
    const auto shared =
        std::make_shared<zorl::model_gltf>(dir.write("crate2.glb", zorl::test::crate_gltf().glb()).string());
    const auto instance = shared->make_instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->model(), shared);
    EXPECT_EQ(instance->animator()->clip_names(), (std::vector<std::string>{"Open"}));
}

TEST_F(gl_model_gltf, borrows_clips_from_another_rig)
{
    zorl::test::temp_dir dir;
    zorl::test::rig_options lender_rig;
    lender_rig.prefix = "mx:";
    const auto lender_skeleton = zorl::test::make_humanoid_rig(lender_rig);
    zorl::test::rig_options hero_rig;
    hero_rig.prefix = "Bip ";
    hero_rig.clavicles = false;
    hero_rig.size = 1.3f;
    hero_rig.armature = true;
    const auto hero_skeleton = zorl::test::make_humanoid_rig(hero_rig);
    const auto lender = std::make_shared<zorl::model_gltf>(
        dir.write("lender.glb", zorl::test::humanoid_gltf(lender_skeleton, hero_clips(lender_skeleton), "Lender").glb())
            .string());
    const auto hero = std::make_shared<zorl::model_gltf>(
        dir.write("hero.glb",
                  zorl::test::humanoid_gltf(hero_skeleton,
                                            {zorl::test::make_wave_clip(hero_skeleton, "idle", 1.0f, 5.0f)}, "Hero")
                      .glb())
            .string());
    const auto before = hero->make_gltf_instance();
    // A model gains nothing from lending to itself, so the count is zero and its list stays as it
    // was.
    EXPECT_EQ(hero->borrow_clips(*hero, false), 0u);
    EXPECT_EQ(hero->borrow_clips(*lender, false), 1u); // its own idle is kept
    EXPECT_EQ(hero->clip_names(), (std::vector<std::string>{"idle", "walk"}));
    EXPECT_EQ(before->animator()->clip_count(), 1u); // instances made earlier keep their list
    const auto after = hero->make_gltf_instance();
    EXPECT_TRUE(after->animator()->play("walk", true));
    // With replace set, both names already exist in the hero and both are overwritten, so the
    // count is 2 although the list does not grow.
    EXPECT_EQ(hero->borrow_clips(*lender, true), 2u);

    const auto crate =
        std::make_shared<zorl::model_gltf>(dir.write("crate.glb", zorl::test::crate_gltf().glb()).string());
    zorl::test::console_capture capture;
    // The crate has no skin, so no humanoid can be found in it and no joints can be paired.
    EXPECT_EQ(hero->borrow_clips(*crate, false), 0u);
    const std::string printed = capture.text();
    EXPECT_NE(printed.find("are not rigs this can match; no clips borrowed"), std::string::npos) << printed;
}

TEST_F(gl_model_gltf, loads_the_shared_sample_models)
{
    const auto folder = zorl::test::shared_fixtures_dir() / "gltf";
    if (!std::filesystem::exists(folder)) {
        GTEST_SKIP() << "no sample models at " << folder;
    }
    int loaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (ext != ".gltf" && ext != ".glb") {
            continue;
        }
        zorl::test::console_capture capture;
        std::shared_ptr<zorl::model_gltf> m;
        // The assignment sits inside the check so that a throw is recorded against this file and
        // leaves m null; the loop then goes on to the next file.
        EXPECT_NO_THROW(m = std::make_shared<zorl::model_gltf>(entry.path().string())) << entry.path();
        capture.text();
        if (!m) {
            continue;
        }
        ++loaded;
        EXPECT_FALSE(m->primitives().empty()) << entry.path();
        const auto instance = m->make_gltf_instance();
        if (!m->clips().empty()) {
            // Advancing a clip a little way makes the animator evaluate real channels, before the
            // skin matrices are asked for below.
            instance->animator()->play_index(0, true);
            instance->animator()->advance(0.3f);
        }
        for (const auto& p : m->primitives()) {
            for (const auto i : p.mesh->indices()) {
                // An index equal to the vertex count would already read past the end of the
                // vertices. This stops the test at the first bad one instead of reporting
                // thousands.
                ASSERT_LT(i, p.mesh->vertices().size()) << entry.path();
            }
        }
        if (entry.path().filename() == "RiggedFigure.gltf") {
            EXPECT_TRUE(m->has_skin());
            EXPECT_EQ(m->skeleton()->skins[0].joints.size(), 19u);
            EXPECT_EQ(instance->animator()->skin_matrices(0).size(), 19u);
        }
    }
    // Without a lower bound the test would pass on a folder that exists but holds no models, since
    // the loop would then check nothing.
    EXPECT_GE(loaded, 9);
}

} // namespace
