// The skill lookups that the spell visuals and sounds make every frame: find_skill,
// impact_kind_of and flight_speed_of, over a table of 100 skills (the sought id last,
// or not there at all), 1,000 calls to a frame. Beside them, the plain front-to-back
// scan of the table that find_skill did before it had its index, for comparison.
// Heap allocations per call are counted (a lookup should allocate nothing).
#include "game/world/skills.h"
#include "game/world/spell.h"
#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int skill_count = 100;
constexpr int calls_per_frame = 1000;

void load_table()
{
    std::string document = R"({"skills": [)";
    for (int i = 0; i < skill_count; ++i) {
        if (i)
            document += ",";
        document += R"({"id": "skill_number_)" + std::to_string(i) + R"(", "spell": {"range": 28, "needs_arrow": )" +
            (i % 10 == 0 ? "true" : "false") + "}}";
    }
    document += R"(], "schools": [{"id": "archery", "ladder": ["a1", "a2", "a3", "a4", "a5", "a6"]},
                                 {"id": "fire", "ladder": ["f1", "f2", "f3", "f4", "f5", "f6"]}]})";
    vessarine::read_skills(document);
}

// What a frame asks: ids spread over the whole table, some that name no skill.
std::vector<std::string> frame_ids()
{
    std::vector<std::string> ids;
    for (int i = 0; i < calls_per_frame; ++i) {
        ids.push_back(i % 7 == 0 ? "no_such_skill_" + std::to_string(i)
                                 : "skill_number_" + std::to_string(i % skill_count));
    }
    return ids;
}

const vessarine::skill* scan_for(const std::string& id)
{
    for (const vessarine::skill& entry : vessarine::skills()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

template <typename lookup>
void frame(benchmark::State& state, lookup&& find)
{
    load_table();
    const std::vector<std::string> ids = frame_ids();
    for (const std::string& id : ids)
        benchmark::DoNotOptimize(find(id));
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        for (const std::string& id : ids)
            benchmark::DoNotOptimize(find(id));
    }
    state.counters["allocs_per_call"] =
        double(bench::allocations.load() - before) / double(state.iterations() * calls_per_frame);
    state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations() * calls_per_frame),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    vessarine::read_skills("");
}

void find_skill_frame(benchmark::State& state)
{
    frame(state, [](const std::string& id) { return vessarine::find_skill(id); });
}
void scan_frame(benchmark::State& state) { frame(state, scan_for); }
void impact_kind_frame(benchmark::State& state)
{
    frame(state, [](const std::string& id) { return vessarine::impact_kind_of(id); });
}
void flight_speed_frame(benchmark::State& state)
{
    frame(state, [](const std::string& id) { return vessarine::flight_speed_of(id); });
}
void all_three_frame(benchmark::State& state)
{
    frame(state, [](const std::string& id) {
        return vessarine::find_skill(id) != nullptr ? vessarine::impact_kind_of(id) + vessarine::flight_speed_of(id)
                                                    : 0.0f;
    });
}

BENCHMARK(find_skill_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(scan_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(impact_kind_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(flight_speed_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(all_three_frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
