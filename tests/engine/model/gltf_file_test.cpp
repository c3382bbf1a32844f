/*
 * Loads a tiny model in several forms and checks what load_gltf_document accepts, what it throws
 * and which external files it will open. small_model supplies the same content throughout, and
 * load_error turns a thrown message into a string the tests can compare. Most tests write to a
 * temporary folder; the last one swaps the shared file source for one in memory and has to put the
 * default back before it ends.
 */
#include "engine/model/detail/gltf_file.h"

#include "engine/files.h"
#include "tests/support/console_capture.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace {

using zorl::test::gltf_writer;

// One node named "a" and three floats, which make the 12 buffer bytes the first test expects.
gltf_writer small_model()
{
    gltf_writer w;
    w.node({{"name", "a"}});
    w.floats({0.0f, 1.0f, 2.0f}, "SCALAR");
    return w;
}

// An empty result means the model loaded. Only std::runtime_error is caught, so an exception of
// another kind escapes and fails the test.
std::string load_error(const std::string& path)
{
    try {
        tinygltf::Model doc;
        zorl::load_gltf_document(path, doc);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(gltf_file, text_binary_and_external_buffers)
{
    zorl::test::temp_dir dir;
    const auto w = small_model();
    dir.write("models/inline.gltf", w.gltf());
    dir.write("models/packed.glb", w.glb());
    // The URI is relative to the model's own folder, so the bytes have to be at
    // models/parts/data.bin.
    dir.write("models/outside.gltf", w.gltf_external("parts/data.bin"));
    dir.write("models/parts/data.bin", w.bytes());
    for (const char* name : {"inline.gltf", "packed.glb", "outside.gltf"}) {
        tinygltf::Model doc;
        ASSERT_NO_THROW(zorl::load_gltf_document((dir.path() / "models" / name).string(), doc)) << name;
        ASSERT_EQ(doc.buffers.size(), 1u) << name;
        EXPECT_EQ(doc.buffers[0].data.size(), 12u) << name;
        ASSERT_EQ(doc.nodes.size(), 1u);
        EXPECT_EQ(doc.nodes[0].name, "a");
    }
}

TEST(gltf_file, failures_throw_the_loader_message)
{
    zorl::test::temp_dir dir;
    const auto w = small_model();
    const auto upper = dir.write("PACKED.GLB", w.glb()); // the suffix test is case-sensitive: parsed as text
    const auto junk = dir.write("junk.gltf", "{ not json");
    const auto missing_buffer = dir.write("lost.gltf", w.gltf_external("nowhere.bin"));
    // An empty file must give the same message as a file that does not exist.
    const auto empty = dir.write("empty.gltf", "");
    const std::string none = (dir.path() / "none.gltf").string();
    EXPECT_EQ(load_error(none), "model_gltf: failed to load '" + none + "': could not read it");
    EXPECT_EQ(load_error(empty.string()), "model_gltf: failed to load '" + empty.string() + "': could not read it");
    for (const auto& p : {upper, junk, missing_buffer}) {
        const std::string e = load_error(p.string());
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(e.rfind("model_gltf: failed to load '" + p.string() + "': ", 0), 0u) << e;
        EXPECT_GT(e.size(), ("model_gltf: failed to load '" + p.string() + "': ").size())
            << "the library's reason follows";
    }
}

TEST(gltf_file, external_files_must_stay_in_the_models_folder)
{
    zorl::test::temp_dir dir;
    const auto w = small_model();
    // This file really exists at the place the relative escapes lead to, so those loads cannot
    // fail just because nothing is there.
    dir.write("secret.bin", w.bytes());
    dir.write("models/sub/ok.bin", w.bytes());
    struct case_t {
        const char* uri;
        bool loads;
    };
    // The case table keeps only a pointer into this string, so it must outlive the table.
    const std::string absolute = (dir.path() / "secret.bin").string();
    const case_t cases[] = {
        {"sub/ok.bin", true},      {"./sub/ok.bin", true},
        {"../secret.bin", false},  {"sub/../../secret.bin", false},
        {absolute.c_str(), false}, {"file:../secret.bin", false},
    };
    for (const auto& c : cases) {
        const auto path = dir.write("models/m.gltf", w.gltf_external(c.uri));
        // A new capture for each case keeps one case's refusals out of the next one's count.
        zorl::test::console_capture capture;
        const std::string e = load_error(path.string());
        const std::string printed = capture.text();
        EXPECT_EQ(e.empty(), c.loads) << c.uri << ": " << e;
        // One refusal per escaping URI: the reader's second look for it, in the
        // working directory, adds no line of its own.
        size_t refusals = 0;
        for (size_t at = printed.find("refusing"); at != std::string::npos; at = printed.find("refusing", at + 1))
            ++refusals;
        EXPECT_EQ(refusals, c.loads ? 0u : 1u) << c.uri << ": " << printed;
    }

    struct path_case {
        const char* folder;
        const char* path;
        bool inside;
    };
    // Checked as plain strings, with no such files created. "models/a/../../b" climbs from
    // models/a past models and lands outside; "modelsx" merely begins with the folder's name;
    // "models/" names no file. Backslashes count as separators too, and an empty folder accepts
    // relative paths but not a rooted one.
    const path_case paths[] = {
        {"models", "models/a.bin", true},
        {"models", "models/deep/er/a.bin", true},
        {"models/", "models/a.bin", true},
        {"", "a.bin", true},
        {"", "./a.bin", true},
        {"models", "./a.bin", false}, // the reader's second try, the working folder
        {"models", "models//etc/passwd", false},
        {"models", "models/..", false},
        {"models", "models/a/../../b", false},
        {"models", "models/a\\..\\..\\b", false},
        {"models", "models/C:/x", false},
        {"models", "modelsx/a.bin", false},
        {"models", "models/", false},
        {"", "/etc/passwd", false},
    };
    for (const auto& p : paths) {
        EXPECT_EQ(zorl::gltf_path_inside_folder(p.folder, p.path), p.inside) << p.folder << " + " << p.path;
    }
}

// A file source that serves files from memory, as the game's asset bundles do.
class memory_source : public zorl::files::source {
public:
    // Keys are matched character for character, so the loader has to ask for exactly
    // "pack/hero.bin" after joining folder and URI.
    std::map<std::string, std::string> files;
    std::optional<std::string> read(const std::string& path) override
    {
        const auto it = files.find(path);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
};

TEST(gltf_file, reads_go_through_the_file_layer)
{
    auto source = std::make_shared<memory_source>();
    const auto w = small_model();
    source->files["pack/hero.gltf"] = w.gltf_external("hero.bin");
    source->files["pack/hero.bin"] = w.bytes();
    zorl::files::set_source(source);
    tinygltf::Model doc;
    // EXPECT rather than ASSERT here: an early return would skip the reset below and leave the
    // memory source in place for later tests.
    EXPECT_NO_THROW(zorl::load_gltf_document("pack/hero.gltf", doc));
    EXPECT_EQ(doc.buffers.size(), 1u);
    zorl::files::set_source(nullptr);
    // With the source reset, the same path no longer loads, which shows that the bytes came from
    // memory.
    EXPECT_NE(load_error("pack/hero.gltf"), "");

    std::vector<unsigned char> out;
    std::string error;
    // Called directly, in the form tinygltf uses for its file callbacks; the last argument is the
    // user data pointer, null here. Failure is reported through the return value and the error
    // text, which ends in a newline.
    EXPECT_FALSE(zorl::gltf_read_whole_file(&out, &error, "no/such.bin", nullptr));
    EXPECT_EQ(error, "could not read no/such.bin\n");
}

} // namespace
