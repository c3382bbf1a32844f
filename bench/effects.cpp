// The spell effects' hot paths: a ground glow's geometry over a real noise terrain,
// and with its upload; the effect manager's frame update with 1,000 live effects and
// 50 flash lights (with heap allocations per update, which should be zero), and
// removal by key over 1,000 records; and a steady frame of the target ring and the
// status emblems of 100 units, counting the meshes they build (which should be none).
// Needs a GL context (an X display) for the meshes.
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/noise.h"
#include "engine/terrain/terrain_3d.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effect_meshes.h"
#include "game/effects/status_visuals.h"
#include "game/effects/target_ring.h"
#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cmath>

namespace {

bool have_gl(benchmark::State& state)
{
    std::string why;
    if (zorl::test::gl_context::get(&why))
        return true;
    state.SkipWithError(("no GL context: " + why).c_str());
    return false;
}

// A level-sized terrain of four-octave noise, as play's ground-height callback reads it.
std::shared_ptr<zorl::terrain_3d> level_terrain()
{
    auto terrain = std::make_shared<zorl::terrain_3d>(150, 300.0f);
    zorl::terrain_noise noise;
    noise.octaves = 4;
    noise.amplitude = 8.0f;
    noise.frequency = 0.02f;
    terrain->set_noise(noise);
    return terrain;
}

void ground_glow_geometry_on_terrain(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    const auto terrain = level_terrain();
    const vessarine::ground_height ground = [&terrain](float x, float z) { return terrain->height_at(x, z); };
    float x = 0.0f;
    for (auto _ : state) {
        x = std::fmod(x + 7.3f, 200.0f);
        const glm::vec3 at(x - 100.0f, terrain->height_at(x - 100.0f, 12.0f), 12.0f);
        auto geometry = vessarine::ground_glow_geometry(at, {1.0f, 0.6f, 0.2f}, 0, ground, 3.0f);
        benchmark::DoNotOptimize(geometry.vertices.data());
    }
}
BENCHMARK(ground_glow_geometry_on_terrain)->Unit(benchmark::kMillisecond);

void ground_glow_mesh_with_upload(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    const auto terrain = level_terrain();
    const vessarine::ground_height ground = [&terrain](float x, float z) { return terrain->height_at(x, z); };
    float x = 0.0f;
    for (auto _ : state) {
        x = std::fmod(x + 7.3f, 200.0f);
        const glm::vec3 at(x - 100.0f, terrain->height_at(x - 100.0f, 12.0f), 12.0f);
        auto mesh = vessarine::make_ground_glow_mesh(at, {1.0f, 0.6f, 0.2f}, 0, ground, 3.0f);
        glFinish();
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(ground_glow_mesh_with_upload)->Unit(benchmark::kMillisecond);

// 1,000 effects that outlive the run (250 each of ground glows, ice blocks, shock
// rings and spikes, every kind of motion among them) and 50 lights.
void fill(vessarine::effect_manager& manager, int keys)
{
    const float forever = 1e9f;
    for (int i = 0; i < 250; ++i) {
        const glm::vec3 at(static_cast<float>(i % 25), 0.0f, static_cast<float>(i / 25));
        manager.add_ground_glow(at, {1.0f, 0.5f, 0.2f}, i % 3, 1.5f, forever, 0.7f);
        manager.add_ice_block(at, {0.5f, 0.8f, 1.0f}, 1.2f, forever);
        manager.add_shock_ring(at, {0, 1, 0}, {1.0f, 0.3f, 0.9f}, 0.5f, 3.0f, forever, 0.0f);
        vessarine::effect spike;
        spike.object = std::make_shared<zorl::mesh_instance_3d>(manager.spike_mesh({0.4f, 1.0f, 0.3f}, i % 2));
        spike.lifetime = forever;
        spike.kind = static_cast<vessarine::effect_kind>(i % 9);
        manager.add_effect(spike);
    }
    for (std::size_t i = 0; i < manager.effects.size(); ++i)
        manager.effects[i].key = keys > 0 ? static_cast<int>(i % static_cast<std::size_t>(keys)) + 1 : 0;
    for (int i = 0; i < 50; ++i) {
        vessarine::effect_light light;
        light.light = std::make_shared<zorl::point_light>(glm::vec3(1.0f), 6.0f);
        light.peak_intensity = 2.0f;
        light.lifetime = forever;
        light.double_blink = i % 2 == 0;
        manager.add_light(light);
    }
}

void effect_manager_update(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::effect_manager manager(scene);
    fill(manager, 0);
    manager.update(1.0f / 60.0f);
    const long long before = bench::allocations.load();
    for (auto _ : state)
        manager.update(1.0f / 60.0f);
    state.counters["effects"] = static_cast<double>(manager.effects.size());
    state.counters["lights"] = static_cast<double>(manager.lights.size());
    state.counters["allocations_per_update"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(effect_manager_update)->Unit(benchmark::kMicrosecond);

// A key no record has: the walk over 1,000 records alone.
void effect_manager_remove_absent_key(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::effect_manager manager(scene);
    fill(manager, 100);
    for (auto _ : state)
        manager.remove(100000);
    state.counters["effects"] = static_cast<double>(manager.effects.size());
}
BENCHMARK(effect_manager_remove_absent_key)->Unit(benchmark::kMicrosecond);

// A casting circle's key near the front of 1,000 records: every later record moves up.
void effect_manager_remove_cast_circle(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::effect_manager manager(scene);
    fill(manager, 0);
    const auto circle = manager.effects.back();
    for (auto _ : state) {
        state.PauseTiming();
        manager.effects.insert(manager.effects.begin() + 3, circle);
        manager.effects[3].key = 7;
        state.ResumeTiming();
        manager.remove(7);
    }
    state.counters["effects"] = static_cast<double>(manager.effects.size());
}
BENCHMARK(effect_manager_remove_cast_circle)->Unit(benchmark::kMicrosecond);

// Steady frames of the markers: the target ring under a target that changes side
// every frame, and the emblems of 100 units with statuses, shown and animated.
void markers_of_100_units(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::target_ring ring(scene);
    std::vector<std::unique_ptr<vessarine::status_visuals>> units;
    for (int i = 0; i < 100; ++i)
        units.push_back(std::make_unique<vessarine::status_visuals>(scene));
    const auto frame = [&](int n) {
        ring.show({1.0f, 0.0f, 2.0f}, n % 2 == 0, 1.1f, 1.0f / 60.0f);
        for (int i = 0; i < 100; ++i) {
            units[i]->show({static_cast<float>(i), 0.0f, 3.0f}, {1.0f, 0.2f + 0.005f * static_cast<float>(i), 0.1f},
                           i % 4, 2.0f);
            units[i]->animate(1.0f / 60.0f);
        }
    };
    frame(0);
    const zorl::mesh_3d* friendly = ring.ring()->mesh().get();
    frame(1);
    const zorl::mesh_3d* hostile = ring.ring()->mesh().get();
    std::vector<const zorl::mesh_3d*> built;
    for (const auto& unit : units)
        built.push_back(unit->emblems()[0]->mesh().get());
    int n = 0;
    for (auto _ : state)
        frame(n++);
    int rebuilt = 0;
    for (std::size_t i = 0; i < units.size(); ++i)
        rebuilt += units[i]->emblems()[0]->mesh().get() != built[i] ? 1 : 0;
    const zorl::mesh_3d* now = ring.ring()->mesh().get();
    state.counters["emblem_meshes_rebuilt"] = rebuilt;
    state.counters["ring_meshes_rebuilt"] = now == friendly || now == hostile ? 0 : 1;
}
BENCHMARK(markers_of_100_units)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
