// One frame of 2,000 mesh instances (four meshes, two lit programs, a few
// materials) through the 3D renderer: CPU microseconds for collect, record and
// play, and what the draw state's cache kept from GL (skipped commands), with the
// draw calls, program switches and uniform uploads beside them. The GPU is waited
// for outside the timed part. Heap allocations per frame are counted by replacing
// the global operator new in this program.
#include "engine/scene/camera.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int instance_count = 2000;

void renderer_frame(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    zorl::test::framebuffer target(128, 128);
    const std::shared_ptr<zorl::shader> programs[2] = {zorl::test::lit_shader(), zorl::test::lit_shader()};
    const std::shared_ptr<zorl::mesh_3d> meshes[4] = {
        zorl::test::box_mesh({1, 0, 0}), zorl::test::box_mesh({0, 1, 0}, glm::vec3(0.5f)),
        zorl::test::ground_mesh(0.5f, {0, 0, 1}), zorl::test::wall_mesh(0.5f, {1, 1, 0})};
    const std::shared_ptr<zorl::material> materials[3] = {zorl::test::plain_material(), zorl::test::plain_material(),
                                                          zorl::test::plain_material(0.5f)};
    auto scene = std::make_shared<zorl::scene_3d>();
    scene->camera()->set_position({0.0f, 0.0f, 80.0f});
    scene->set_viewport_size({128.0f, 128.0f});
    for (int i = 0; i < 4; ++i) {
        auto lamp = std::make_shared<zorl::point_light>(glm::vec3(1.0f), 30.0f);
        lamp->set_position({float(i * 10 - 15), 0.0f, 5.0f});
        scene->add_child(lamp);
    }
    for (int i = 0; i < instance_count; ++i) {
        auto instance = std::make_shared<zorl::mesh_instance_3d>(meshes[i % 4]);
        scene->add_child(instance);
        instance->set_shader(programs[(i / 7) % 2]);
        // One in ten is see-through and goes to the sorted pass.
        instance->set_material(materials[i % 10 == 0 ? 2 : (i / 3) % 2]);
        instance->set_position({float(i % 50) - 25.0f, float(i / 50) - 20.0f, 0.0f});
    }
    zorl::renderer_3d renderer(nullptr);

    renderer.render(scene, false);
    glFinish();
    long long allocated = 0, frames = 0;
    for (auto _ : state) {
        const long long before = bench::allocations.load();
        renderer.render(scene, false);
        allocated += bench::allocations.load() - before;
        ++frames;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["allocations_per_frame"] = double(allocated) / double(frames);
    const zorl::draw_stats& stats = renderer.draw_stats();
    state.counters["commands"] = double(stats.commands);
    state.counters["skipped"] = double(stats.skipped);
    state.counters["draw_calls"] = double(stats.draw_calls);
    state.counters["shader_switches"] = double(stats.shader_switches);
    state.counters["uniform_uploads"] = double(stats.uniform_uploads);
    for (const auto& child : scene->drawable_children())
        scene->remove_child(child);
}

} // namespace

BENCHMARK(renderer_frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
