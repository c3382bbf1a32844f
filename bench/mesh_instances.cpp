// Recording 10,000 mesh instances into one reused draw list, as the renderer does
// every frame: CPU time per frame, and heap allocations per frame once the list has
// grown (counted by replacing the global operator new in this program).
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/multimesh_3d.h"
#include "engine/scene/multimesh_instance_3d.h"
#include "engine/gpu/shader.h"
#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int instance_count = 10000;

std::shared_ptr<zorl::mesh_3d> cube_mesh()
{
    std::vector<zorl::vertex> v(8);
    for (int i = 0; i < 8; ++i)
        v[i].position = {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
    return std::make_shared<zorl::mesh_3d>(v, std::vector<std::uint32_t>(36, 0), nullptr);
}

// Records every object each iteration; a frame is one iteration.
void record_frames(benchmark::State& state, std::vector<std::shared_ptr<zorl::render_object_3d>>& objects)
{
    zorl::draw_list list;
    zorl::draw_context context;
    auto frame = [&] {
        list.clear();
        for (const auto& object : objects)
            object->draw(list, context);
    };
    frame(); // the first frame grows the list
    const long long before = bench::allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(list.commands().data());
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(bench::allocations.load() - before) / frames;
    state.counters["commands_per_frame"] = static_cast<double>(list.commands().size());
}

void mesh_instances(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    const bool effects = state.range(0) != 0;
    std::vector<std::shared_ptr<zorl::mesh_3d>> meshes;
    for (int i = 0; i < 16; ++i)
        meshes.push_back(cube_mesh());
    auto shader = std::make_shared<zorl::shader>("", "", zorl::shader::source_strings);
    auto glass = std::make_shared<zorl::material>();
    glass->set_dissolve(0.5f);

    std::vector<std::shared_ptr<zorl::render_object_3d>> objects;
    for (int i = 0; i < instance_count; ++i) {
        auto instance = std::make_shared<zorl::mesh_instance_3d>(meshes[i % meshes.size()]);
        instance->set_shader(shader);
        instance->set_position({float(i % 100), 0.0f, float(i / 100)});
        instance->set_rotation({0.0f, float(i), 0.0f});
        if (effects) { // transparent, fog-limited and sheened: the longest sequence
            instance->set_material(glass);
            instance->set_fog_limit(0.5f);
            instance->set_sheen({1, 1, 1}, 0.5f, 0.2f);
        }
        objects.push_back(std::move(instance));
    }
    record_frames(state, objects);
}
BENCHMARK(mesh_instances)->Arg(0)->Arg(1)->ArgName("effects")->Unit(benchmark::kMillisecond);

// The same number of meshes as parts of multimesh instances (four parts each).
void multimesh_instances(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    auto group = std::make_shared<zorl::multimesh_3d>();
    for (int i = 0; i < 4; ++i)
        group->meshes().push_back(cube_mesh());
    auto shader = std::make_shared<zorl::shader>("", "", zorl::shader::source_strings);
    std::vector<std::shared_ptr<zorl::render_object_3d>> objects;
    for (int i = 0; i < instance_count / 4; ++i) {
        auto model = std::make_shared<zorl::multimesh_instance_3d>(group);
        model->set_shader(shader);
        model->set_position({float(i % 50), 0.0f, float(i / 50)});
        objects.push_back(std::move(model));
    }
    record_frames(state, objects);
}
BENCHMARK(multimesh_instances)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
