// Loading a 5 MB skinned GLB into a model_gltf (file layer read, parse, skeleton, skins,
// clips, vertex building and GPU upload), against the glTF library's own parse of the
// same bytes in the same run, with the GPU upload's share told apart from the engine's own
// CPU work. Needs a GL context: run it under a display (xvfb-run).
#include "engine/model/model_gltf.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/model/detail/gltf_file.h"
#include "engine/model/detail/gltf_geometry.h"

#include "tests/support/gl_context.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <tiny_gltf.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace {

struct fixture {
    zorl::test::temp_dir dir;
    std::string path;
    std::string bytes;
};

// The humanoid fixture plus a dense skinned body of about 90,000 vertices.
const fixture& big_model()
{
    static const std::unique_ptr<fixture> f = [] {
        auto made = std::make_unique<fixture>();
        fixture& out = *made;
        const auto rig = zorl::test::make_humanoid_rig({});
        auto w = zorl::test::humanoid_gltf(rig,
                                           {zorl::test::make_wave_clip(rig, "walk", 2.0f, 30.0f),
                                            zorl::test::make_wave_clip(rig, "idle", 4.0f, 30.0f)},
                                           "Big");
        const std::size_t n = 90000;
        std::vector<float> positions, normals, uvs, weights;
        std::vector<std::uint8_t> joints;
        std::vector<std::uint32_t> indices;
        const auto slots = rig.skins[0].joints.size();
        for (std::size_t v = 0; v < n; ++v) {
            const float a = 0.001f * static_cast<float>(v);
            positions.insert(positions.end(),
                             {std::sin(a) * 0.3f, 1.7f * static_cast<float>(v) / n, std::cos(a) * 0.3f});
            normals.insert(normals.end(), {std::sin(a), 0.0f, std::cos(a)});
            uvs.insert(uvs.end(), {a, 0.5f});
            joints.insert(joints.end(),
                          {static_cast<std::uint8_t>(v % slots), static_cast<std::uint8_t>((v + 1) % slots), 0, 0});
            weights.insert(weights.end(), {0.7f, 0.3f, 0.0f, 0.0f});
        }
        for (std::uint32_t v = 0; v + 2 < n; ++v) {
            indices.insert(indices.end(), {v, v + 1, v + 2});
        }
        const int p = w.floats(positions, "VEC3");
        const int nn = w.floats(normals, "VEC3");
        const int uv = w.floats(uvs, "VEC2");
        const int j = w.u8(joints, "VEC4");
        const int wt = w.floats(weights, "VEC4");
        const int i = w.u32(indices, "SCALAR");
        w.doc["meshes"].push_back(
            {{"name", "dense"},
             {"primitives",
              {{{"attributes",
                 {{"POSITION", p}, {"NORMAL", nn}, {"TEXCOORD_0", uv}, {"JOINTS_0", j}, {"WEIGHTS_0", wt}}},
                {"indices", i},
                {"material", 0}}}}});
        w.node({{"name", "dense body"}, {"mesh", 1}, {"skin", 0}});
        out.bytes = w.glb();
        out.path = out.dir.write("big.glb", out.bytes).string();
        return made;
    }();
    return *f;
}

void library_parse(benchmark::State& state)
{
    const auto& f = big_model();
    for (auto _ : state) {
        tinygltf::TinyGLTF reader;
        tinygltf::Model doc;
        std::string error, warning;
        const bool ok =
            reader.LoadBinaryFromMemory(&doc, &error, &warning, reinterpret_cast<const unsigned char*>(f.bytes.data()),
                                        static_cast<unsigned int>(f.bytes.size()), "");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["MB"] = static_cast<double>(f.bytes.size()) / 1e6;
}
BENCHMARK(library_parse)->Unit(benchmark::kMillisecond);

// The stages of the load that need no GL: reading and parsing through the file layer, and
// building the dense primitive's vertices.
void document_through_file_layer(benchmark::State& state)
{
    const auto& f = big_model();
    for (auto _ : state) {
        tinygltf::Model doc;
        zorl::load_gltf_document(f.path, doc);
        benchmark::DoNotOptimize(doc.buffers.data());
    }
}
BENCHMARK(document_through_file_layer)->Unit(benchmark::kMillisecond);

void dense_geometry(benchmark::State& state)
{
    const auto& f = big_model();
    tinygltf::Model doc;
    zorl::load_gltf_document(f.path, doc);
    for (auto _ : state) {
        auto g = zorl::read_gltf_geometry(doc, doc.meshes.back().primitives[0], 22, "dense");
        benchmark::DoNotOptimize(g->vertices.data());
    }
}
BENCHMARK(dense_geometry)->Unit(benchmark::kMillisecond);

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double library_parse_once(const fixture& f)
{
    const auto start = std::chrono::steady_clock::now();
    tinygltf::TinyGLTF reader;
    tinygltf::Model doc;
    std::string error, warning;
    const bool ok =
        reader.LoadBinaryFromMemory(&doc, &error, &warning, reinterpret_cast<const unsigned char*>(f.bytes.data()),
                                    static_cast<unsigned int>(f.bytes.size()), "");
    benchmark::DoNotOptimize(ok);
    return seconds_since(start);
}

// What uploading the model's meshes costs the driver: each mesh built again from copies of
// its vectors (the copies not counted), the GL objects made and filled.
double upload_once(const zorl::model_gltf& model)
{
    double total = 0.0;
    for (const auto& p : model.primitives()) {
        std::vector<zorl::vertex> vertices = p.mesh->vertices();
        std::vector<std::uint32_t> indices = p.mesh->indices();
        const auto start = std::chrono::steady_clock::now();
        auto again = std::make_shared<zorl::mesh_3d>(std::move(vertices), std::move(indices), p.mesh->texture());
        total += seconds_since(start);
        benchmark::DoNotOptimize(again->vertex_buffer());
    }
    return total;
}

// The whole load (the time column), and beside it, measured in the same iterations so that
// the machine's load affects all alike: the library's own parse of the bytes, the GPU
// upload of the model's meshes, and what is left, the engine's own CPU work (file read,
// skeleton, clips, vertices, surfaces). The overhead counters are that work over the parse,
// in per cent, without and with the upload.
void model_gltf_load(benchmark::State& state)
{
    std::string why;
    if (!zorl::test::gl_context::get(&why)) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    const auto& f = big_model();
    // The loader's own console line would flood the output: standard output goes to
    // /dev/null while the loop runs.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, 1);
        ::close(null);
    }
    double load = 0.0, parse = 0.0, upload = 0.0;
    for (auto _ : state) {
        parse += library_parse_once(f);
        const auto start = std::chrono::steady_clock::now();
        auto m = std::make_shared<zorl::model_gltf>(f.path);
        const double took = seconds_since(start);
        load += took;
        state.SetIterationTime(took);
        upload += upload_once(*m);
        benchmark::DoNotOptimize(m.get());
    }
    std::fflush(stdout);
    if (saved >= 0) {
        ::dup2(saved, 1);
        ::close(saved);
    }
    const double cpu = load - parse - upload;
    state.counters["MB"] = static_cast<double>(f.bytes.size()) / 1e6;
    state.counters["parse_ms"] = benchmark::Counter(parse * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["upload_ms"] = benchmark::Counter(upload * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["engine_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["cpu_over_parse_%"] = parse > 0.0 ? 100.0 * cpu / parse : 0.0;
    state.counters["with_upload_over_parse_%"] = parse > 0.0 ? 100.0 * (load - parse) / parse : 0.0;
}
BENCHMARK(model_gltf_load)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
