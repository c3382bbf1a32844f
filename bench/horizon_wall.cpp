// Generating the horizon wall of a 2,000-unit level (the wall line 982 from the
// centre, towers every 110) in both styles, on rolling ground given as a height
// function, as the level scene does while a level is placed; then the whole of
// build_horizon_wall on a real terrain with the meshes uploaded, where a GL context
// can be had (run under an X server). Counters give the wall's size.
#include "engine/terrain/terrain_3d.h"
#include "game/level/horizon_wall.h"
#include "tests/support/gl_context.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void bm_build_horizon_wall(benchmark::State& state, const char* style)
{
    struct vessarine::level::horizon_wall settings;
    settings.present = true;
    settings.style = style;
    const vessarine::ground_height rolling = [](float x, float z) {
        return 3.0f * std::sin(x * 0.02f) + 2.0f * std::cos(z * 0.03f);
    };
    std::size_t vertices = 0;
    for (auto _ : state) {
        const auto sides = vessarine::build_horizon_wall_geometry(settings, rolling, 2000.0f);
        vertices = 0;
        for (const auto& side : sides)
            vertices += side.lit.vertices.size() + side.glow.vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK_CAPTURE(bm_build_horizon_wall, stone, "stone")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_build_horizon_wall, palisade, "palisade")->Unit(benchmark::kMillisecond);

void bm_build_horizon_wall_meshes(benchmark::State& state, const char* style)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto terrain = std::make_shared<zorl::terrain_3d>(256, 2000.0f);
    zorl::terrain_noise noise;
    noise.amplitude = 5.0f;
    noise.frequency = 0.01f;
    terrain->set_noise(noise);
    struct vessarine::level::horizon_wall settings;
    settings.present = true;
    settings.style = style;
    std::size_t meshes = 0;
    for (auto _ : state) {
        const auto wall = vessarine::build_horizon_wall(settings, *terrain, 2000.0f);
        meshes = wall.lit.size() + wall.glow.size();
        benchmark::DoNotOptimize(meshes);
    }
    state.counters["meshes"] = static_cast<double>(meshes);
}
BENCHMARK_CAPTURE(bm_build_horizon_wall_meshes, stone, "stone")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_build_horizon_wall_meshes, palisade, "palisade")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
