// One blow through the combat rules (world_units::strike), the call that every
// monster blow, spell hit and status tick makes: without an event queue, with one
// (dispatched every 1,024 blows to a listener that does nothing), and with the target
// carrying the statuses that change a blow (frailty, a guard, a spent ward). Heap
// allocations per blow are counted.
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

namespace {

class dummy : public vessarine::unit {
public:
    dummy(vessarine::faction side) : unit("dummy", side, 1e9f) {}
    glm::vec3 position() const override { return {1, 0, 2}; }
};

void add_status(vessarine::unit& u, vessarine::status_kind kind, float power)
{
    vessarine::status_effect effect;
    effect.kind = kind;
    effect.power = power;
    effect.seconds_left = 1e9f;
    effect.id = vessarine::status_kind_name(kind);
    u.effects().add(effect);
}

void run(benchmark::State& state, bool with_queue, bool with_statuses)
{
    vessarine::world_units world;
    vessarine::world_event_queue queue;
    queue.listen([](const vessarine::world_event& e) { benchmark::DoNotOptimize(e.amount); });
    if (with_queue)
        world.set_events(&queue);
    dummy source(vessarine::faction::monsters);
    dummy target(vessarine::faction::humans);
    if (with_statuses) {
        add_status(source, vessarine::status_kind::might, 0.2f);
        add_status(target, vessarine::status_kind::frailty, 0.1f);
        add_status(target, vessarine::status_kind::guarded, 0.2f);
        add_status(target, vessarine::status_kind::ward, 0.0001f);
        target.set_defence(40);
    }
    const std::string name = "claw";
    // Warm-up: the queue's buffers grow to their steady size.
    for (int i = 0; i < 2048; ++i)
        world.strike(target, source, name, false, 1);
    queue.dispatch();
    const long long before = bench::allocations.load();
    long long blows = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.strike(target, source, name, false, 1));
        if ((++blows & 1023) == 0)
            queue.dispatch();
    }
    state.counters["allocs/blow"] = static_cast<double>(bench::allocations.load() - before) / double(blows);
    state.counters["blows/s"] = benchmark::Counter(double(blows), benchmark::Counter::kIsRate);
}

void strike_no_queue(benchmark::State& state) { run(state, false, false); }
void strike_with_queue(benchmark::State& state) { run(state, true, false); }
void strike_statuses_no_queue(benchmark::State& state) { run(state, false, true); }

} // namespace

BENCHMARK(strike_no_queue)->Iterations(10'000'000);
BENCHMARK(strike_with_queue)->Iterations(10'000'000);
BENCHMARK(strike_statuses_no_queue)->Iterations(10'000'000);
BENCHMARK_MAIN();
