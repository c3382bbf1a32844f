// The level scene's two collision queries against 2,000 shapes, as movement and the
// camera probe run them several times a frame: pushing a unit out of the props and
// the level blockers, and the camera's ray. Shapes are spread over a 2,000-unit level
// (turned boxes and trunks, a tenth of them props that do not block); the query
// points walk a fixed path through them. Allocations per query are counted (0
// expected).
#include "bench/alloc_counter.h"
#include "engine/scene/camera.h"
#include "game/level/level_scene.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

vessarine::level_scene& crowded()
{
    static vessarine::level_scene level(nullptr, "");
    if (!level.prop_blockers.empty())
        return level;
    for (int i = 0; i < 2000; ++i) {
        vessarine::blocker_box b;
        // A golden-angle spiral keeps the shapes apart and deterministic.
        const float r = 20.0f * std::sqrt(static_cast<float>(i));
        const float a = static_cast<float>(i) * 2.3999632f;
        b.position = {r * std::cos(a), 0.0f, r * std::sin(a)};
        b.yaw = static_cast<float>(i % 90);
        if (i % 10 != 9) {
            b.footprint_x = b.half_x = 1.0f + static_cast<float>(i % 3);
            b.footprint_z = b.half_z = 1.0f + static_cast<float>(i % 4);
            b.trunk_radius = i % 2 ? 0.0f : 0.6f;
            b.height = 6.0f;
        }
        if (i < 1000)
            level.prop_blockers.push_back(b);
        else
            level.level_blockers.push_back(b);
    }
    return level;
}

glm::vec3 walk(int step)
{
    const float a = static_cast<float>(step) * 0.37f;
    const float r = 40.0f * std::sqrt(static_cast<float>(step % 997));
    return {r * std::cos(a), 0.0f, r * std::sin(a)};
}

void bm_resolve_blocker_collisions(benchmark::State& state)
{
    const auto& level = crowded();
    int step = 0;
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        glm::vec3 p = level.resolve_blocker_collisions(walk(step++), 0.5f);
        benchmark::DoNotOptimize(p);
    }
    const auto allocations = static_cast<double>(bench::allocations.load() - before);
    state.counters["allocs_per_query"] = allocations / static_cast<double>(state.iterations());
    state.counters["shapes"] = 2000;
}
BENCHMARK(bm_resolve_blocker_collisions);

void bm_cast_ray_at_blockers(benchmark::State& state)
{
    const auto& level = crowded();
    int step = 0;
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        const glm::vec3 from = walk(step++) + glm::vec3(0.0f, 2.0f, 0.0f);
        const float a = static_cast<float>(step) * 1.3f;
        const zorl::ray ray{from, {std::cos(a), -0.1f, std::sin(a)}};
        float distance = 0.0f;
        benchmark::DoNotOptimize(level.cast_ray_at_blockers(ray, 12.0f, distance));
        benchmark::DoNotOptimize(distance);
    }
    const auto allocations = static_cast<double>(bench::allocations.load() - before);
    state.counters["allocs_per_query"] = allocations / static_cast<double>(state.iterations());
    state.counters["shapes"] = 2000;
}
BENCHMARK(bm_cast_ray_at_blockers);

} // namespace

BENCHMARK_MAIN();
