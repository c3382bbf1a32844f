// The combat roll (one draw of the process-wide twister) beside a bare std::mt19937
// draw and std::uniform_real_distribution over the same engine, for comparison.
#include "game/world/combat_roll.h"

#include <benchmark/benchmark.h>

namespace {

void combat_roll(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::combat_roll());
}

void bare_mt19937_draw(benchmark::State& state)
{
    std::mt19937 engine(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine());
}

void uniform_real_distribution(benchmark::State& state)
{
    std::mt19937 engine(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(unit(engine));
}

} // namespace

BENCHMARK(combat_roll);
BENCHMARK(bare_mt19937_draw);
BENCHMARK(uniform_real_distribution);
BENCHMARK_MAIN();
