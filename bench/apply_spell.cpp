// A locally resolved ground-area spell (world_units::apply_spell) over a world of
// 1,000 units on a 40 x 25 grid a metre apart: a damage spell of radius 5 that
// strikes the 50 foes among the ~100 it covers, and a heal of the same size on the
// caster's side, whose friends are all full (the walk and its tests alone). The event
// queue is set and dispatched outside the timing. Heap allocations per cast are
// counted.
#include "game/world/spell.h"
#include "game/world/spell_target.h"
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

void run(benchmark::State& state, vessarine::spell_effect effect)
{
    vessarine::world_units world;
    vessarine::world_event_queue queue;
    queue.listen([](const vessarine::world_event& e) { benchmark::DoNotOptimize(e.amount); });
    world.set_events(&queue);
    for (int i = 0; i < 1000; ++i) {
        world.add(std::make_shared<dummy>(i % 2 ? vessarine::faction::monsters : vessarine::faction::humans,
                                          glm::vec3(i % 40, 0, i / 40)));
    }
    auto caster = std::make_shared<dummy>(vessarine::faction::humans, glm::vec3(20, 0, -3));
    world.add(caster);
    vessarine::spell cast;
    cast.id = "storm";
    cast.effect = effect;
    cast.targeting = vessarine::spell_targeting::ground_area;
    cast.power = 1;
    cast.radius = 5;
    vessarine::spell_target target;
    target.point = {20, 0, 12};
    target.aimed = true;
    for (int i = 0; i < 64; ++i)
        world.apply_spell(cast, target, *caster);
    queue.dispatch();
    const long long before = bench::allocations.load();
    long long casts = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.apply_spell(cast, target, *caster));
        ++casts;
        state.PauseTiming();
        queue.dispatch();
        state.ResumeTiming();
    }
    state.counters["allocs/cast"] = static_cast<double>(bench::allocations.load() - before) / double(casts);
    state.counters["hits"] = static_cast<double>(world.apply_spell(cast, target, *caster).hits);
}

void apply_spell_area_damage_1000_units(benchmark::State& state) { run(state, vessarine::spell_effect::damage); }
void apply_spell_area_heal_1000_units(benchmark::State& state) { run(state, vessarine::spell_effect::healing); }

} // namespace

BENCHMARK(apply_spell_area_damage_1000_units)->Unit(benchmark::kMicrosecond);
BENCHMARK(apply_spell_area_heal_1000_units)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
