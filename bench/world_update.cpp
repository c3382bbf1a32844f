// The per-frame tick of the world list (world_units::update) over 500 units with four
// statuses each (might, frailty, renewal and affliction, the last two striking once a
// second), at 60 frames a second; beside it the same world with no statuses. Heap
// allocations per frame are counted after warm-up.
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class dummy : public vessarine::unit {
public:
    dummy(vessarine::faction side, glm::vec3 at) : unit("dummy", side, 1e9f), at_(at) {}
    glm::vec3 position() const override { return at_; }

private:
    glm::vec3 at_;
};

void add_status(vessarine::unit& u, vessarine::status_kind kind, float power, int source)
{
    vessarine::status_effect effect;
    effect.kind = kind;
    effect.power = power;
    effect.seconds_left = 1e9f;
    effect.id = vessarine::status_kind_name(kind);
    effect.source = source;
    u.effects().add(effect);
}

// dt: frame time in seconds; with dt 1 every frame is one in which the periodic
// statuses strike. source_last: the statuses come from the last unit of the list,
// the farthest for the lookup of a tick's source.
void run(benchmark::State& state, bool statuses, float dt = 1.0f / 60, bool source_last = false)
{
    vessarine::world_units world;
    vessarine::world_event_queue queue;
    queue.listen([](const vessarine::world_event& e) { benchmark::DoNotOptimize(e.amount); });
    world.set_events(&queue);
    for (int i = 0; i < 500; ++i) {
        auto u = std::make_shared<dummy>(i % 2 ? vessarine::faction::monsters : vessarine::faction::humans,
                                         glm::vec3(i % 25, 0, i / 25));
        world.add(u);
    }
    if (statuses) {
        const int source = static_cast<int>((source_last ? world.all().back() : world.all()[1])->id());
        for (const auto& u : world.all()) {
            add_status(*u, vessarine::status_kind::might, 0.1f, source);
            add_status(*u, vessarine::status_kind::frailty, 0.1f, source);
            add_status(*u, vessarine::status_kind::renewal, 3, source);
            add_status(*u, vessarine::status_kind::affliction, 5, source);
        }
    }
    // Warm-up: two seconds of frames, so every scratch list and the queue have grown.
    for (int i = 0; i < 120; ++i) {
        world.update(dt);
        queue.dispatch();
    }
    const long long before = bench::allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        world.update(dt);
        ++frames;
        state.PauseTiming();
        queue.dispatch();
        state.ResumeTiming();
    }
    state.counters["allocs/frame"] = static_cast<double>(bench::allocations.load() - before) / double(frames);
}

void update_500_units_4_statuses(benchmark::State& state) { run(state, true); }
void update_500_units_no_statuses(benchmark::State& state) { run(state, false); }
void update_500_units_striking_frame(benchmark::State& state) { run(state, true, 1.0f); }
void update_500_units_striking_frame_far_source(benchmark::State& state) { run(state, true, 1.0f, true); }

} // namespace

BENCHMARK(update_500_units_4_statuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(update_500_units_no_statuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(update_500_units_striking_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(update_500_units_striking_frame_far_source)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
