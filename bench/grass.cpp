// Growing one grass cell (seven tufts of nine blades, 64 ground heights, a mesh
// upload), over sculpted ground and over four-octave noise, and one update of the
// cells around a walking player. Needs a GL context (an X display).
#include "engine/scene/object_3d.h"
#include "engine/terrain/grass.h"
#include "engine/terrain/terrain_3d.h"
#include "tests/support/gl_context.h"

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<zorl::terrain_3d> ground(bool noise)
{
    auto t = std::make_shared<zorl::terrain_3d>(128, 256.0f);
    zorl::terrain_noise n;
    n.amplitude = 3.0f;
    t->set_noise(n);
    if (!noise) {
        t->bake_heights();
        t->rebuild();
    }
    return t;
}

void grow_cell(benchmark::State& state, bool noise)
{
    std::string why;
    if (!zorl::test::gl_context::get(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    vessarine::grass grass(std::make_shared<zorl::object_3d>("world"));
    grass.set_terrain(ground(noise));
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grass.grow_cell(k % 20 - 10, k / 20 % 20 - 10));
        ++k;
    }
}
BENCHMARK_CAPTURE(grow_cell, samples, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(grow_cell, noise, true)->Unit(benchmark::kMicrosecond);

// A player walking steadily: each update grows what came into reach (at most six
// cells) and drops what fell behind.
void update_walking(benchmark::State& state)
{
    std::string why;
    if (!zorl::test::gl_context::get(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto world = std::make_shared<zorl::object_3d>("world");
    vessarine::grass grass(world);
    grass.set_terrain(ground(false));
    float x = -100.0f;
    for (auto _ : state) {
        grass.update({x, 0.0f, 0.0f});
        x += 0.1f;
        if (x > 100.0f)
            x = -100.0f;
    }
}
BENCHMARK(update_walking)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
