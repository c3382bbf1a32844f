// The per-frame gamepad reading: one pad_controls::update a frame, measured with
// the sticks and buttons moving, and its heap allocations counted (after the
// first frames the action list keeps its capacity, so a frame should allocate
// nothing). Beside it, the key-binding lookups the per-frame interface makes to
// label the eight bar slots, as a peer.
#include "game/main/key_bindings.h"
#include "game/main/pad_controls.h"
#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

namespace {

void pad_update(benchmark::State& state)
{
    vessarine::pad_controls controls;
    zorl::gamepad_state pad;
    pad.connected = true;
    long frame = 0;
    // Warm-up: every button pressed once, so the action list has grown.
    for (bool& button : pad.buttons)
        button = true;
    controls.update(pad, 0.016f);
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        ++frame;
        pad.axes[0] = float(frame % 7) / 7.0f;
        pad.axes[1] = -float(frame % 5) / 5.0f;
        pad.axes[2] = float(frame % 3) / 3.0f;
        for (int b = 0; b < 15; ++b)
            pad.buttons[b] = ((frame >> (b % 4)) & 1) != 0;
        pad.left_trigger = (frame & 8) ? 1.0f : 0.0f;
        controls.update(pad, 0.016f);
        benchmark::DoNotOptimize(controls.reading());
    }
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(pad_update);

void bar_slot_labels(benchmark::State& state)
{
    const vessarine::saved_bindings saved = {{"slot_1", 81}, {"target", 70}};
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        const auto bindings = vessarine::bound_keys(saved);
        for (int action = 0; action < 8; ++action) {
            benchmark::DoNotOptimize(vessarine::key_name(vessarine::key_for(bindings, action)));
        }
    }
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(bar_slot_labels);

} // namespace

BENCHMARK_MAIN();
