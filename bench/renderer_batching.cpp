// 1,000 plain instances of one glTF model drawn by the 3D renderer, batched into one
// instanced draw (their batch key) against drawn one by one (each given its own
// material, which takes it out of the batch): draw calls and CPU time per frame of
// collect, record and play. The GPU is waited for outside the timed part.
#include "engine/scene/camera.h"
#include "engine/scene/material.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int instance_count = 1000;

void renderer_batching(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    const bool batched = state.range(0) != 0;
    {
        zorl::test::framebuffer target(128, 128);
        auto model = std::make_shared<zorl::model_gltf>(
            (zorl::test::shared_fixtures_dir() / "gltf" / "Box" / "Box.gltf").string());
        auto lit = zorl::test::lit_shader();
        auto own = zorl::test::plain_material();
        auto scene = std::make_shared<zorl::scene_3d>();
        scene->camera()->set_position({0.0f, 0.0f, 60.0f});
        scene->set_viewport_size({128.0f, 128.0f});
        for (int i = 0; i < instance_count; ++i) {
            auto instance = model->make_gltf_instance();
            scene->add_child(instance);
            instance->set_shader(lit);
            instance->set_position({float(i % 40) - 20.0f, float(i / 40) - 12.0f, 0.0f});
            if (!batched)
                instance->set_material(own);
        }
        zorl::renderer_3d renderer(nullptr);

        renderer.render(scene, false); // warm-up: fog noise, buffers, lists
        glFinish();
        for (auto _ : state) {
            renderer.render(scene, false);
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
        const zorl::draw_stats& stats = renderer.draw_stats();
        state.counters["draw_calls"] = double(stats.draw_calls);
        state.counters["commands"] = double(stats.commands);
        state.counters["uniform_uploads"] = double(stats.uniform_uploads);
        for (const auto& child : scene->drawable_children())
            scene->remove_child(child);
    }
}

} // namespace

BENCHMARK(renderer_batching)->ArgName("batched")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
