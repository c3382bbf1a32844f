// The table lookups that run every frame: find_item_def (HUD, held items, tooltips),
// find_quest with quest_state and quest_marker for every quest giver, and
// find_in_catalogue, each over a table of a realistic size with the sought entry
// last, and their heap allocations counted (a lookup should allocate nothing).
// Beside them, pick_monster_clips, which runs once whenever a monster is set up.
#include "game/data/catalogue.h"
#include "game/data/monster_clips.h"
#include "game/data/quests.h"
#include "game/items/item_defs.h"
#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

namespace {

template <typename lookup>
void measure(benchmark::State& state, lookup&& find)
{
    find();
    const long long before = bench::allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(find());
    state.counters["allocs_per_call"] = double(bench::allocations.load() - before) / double(state.iterations());
}

void item_lookup(benchmark::State& state)
{
    auto& table = vessarine::item_defs();
    table.clear();
    for (int i = 0; i < state.range(0); ++i) {
        vessarine::item_def item;
        item.id = "item_number_" + std::to_string(i);
        table.push_back(item);
    }
    const std::string last = table.back().id;
    measure(state, [&] { return vessarine::find_item_def(last); });
    table.clear();
}
BENCHMARK(item_lookup)->Arg(100)->Arg(400);

void quest_markers(benchmark::State& state)
{
    auto& table = vessarine::quests();
    table.clear();
    for (int i = 0; i < 40; ++i)
        table.push_back({"quest_" + std::to_string(i), "", "", "", false});
    vessarine::quest_states states;
    for (int i = 0; i < 40; i += 2)
        states["quest_" + std::to_string(i)] = 1;
    // Twenty givers in the world, each asking for its own quest every frame.
    std::vector<std::string> givers;
    for (int i = 20; i < 40; ++i)
        givers.push_back("quest_" + std::to_string(i));
    measure(state, [&] {
        std::size_t shown = 0;
        for (const std::string& id : givers) {
            if (const vessarine::quest* q = vessarine::find_quest(id)) {
                shown += vessarine::quest_marker(vessarine::quest_state(states, *q)).size();
            }
        }
        return shown;
    });
    table.clear();
}
BENCHMARK(quest_markers);

void catalogue_lookup(benchmark::State& state)
{
    auto& entries = vessarine::catalogue();
    entries.clear();
    for (int i = 0; i < 60; ++i) {
        vessarine::catalogue_entry entry;
        entry.name = "monsterkind" + std::to_string(i);
        entries.push_back(entry);
    }
    const std::string last = entries.back().name;
    measure(state, [&] { return vessarine::find_in_catalogue(last); });
    entries.clear();
}
BENCHMARK(catalogue_lookup);

void clip_picking(benchmark::State& state)
{
    const std::vector<std::string> clips = {"Armature|RestPose",
                                            "Armature|Idle_Loop",
                                            "Armature|Walk_Forward",
                                            "Armature|Run",
                                            "Armature|Attack_Hit_Reaction",
                                            "Armature|Bite_Front",
                                            "Armature|Death",
                                            "Armature|Jump",
                                            "Armature|Hit_Reaction_Left",
                                            "Armature|Roar",
                                            "Armature|Swim",
                                            "Armature|Sleep"};
    measure(state, [&] { return vessarine::pick_monster_clips(clips); });
}
BENCHMARK(clip_picking);

} // namespace

BENCHMARK_MAIN();
