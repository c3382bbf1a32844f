// The data manifest over 200 loose files: cold (every file changed since the last
// manifest, so each is read and hashed) and from the digest cache.
#include "game/data/data_manifest.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Times data_manifest over one folder tree that is written on first use and shared by both
// benchmarks. The cold run moves the files' write times, not their bytes, with the clock paused
// before each timed call. The cached run makes one untimed call, then repeats it over unchanged
// files.
const zorl::test::temp_dir& game()
{
    static zorl::test::temp_dir made;
    static const bool filled = [] {
        const std::string body(16 << 10, 'j');
        for (const char* document : {"items/items.json", "skills/skills.json", "characters/looks.json",
                                     "skins/catalog.json", "quests/quests.json"}) {
            made.write(std::string("assets/") + document, body);
        }
        // With the 5 documents above this makes the 200 files that both SetItemsProcessed calls
        // assume, so change them together.
        for (int i = 0; i < 195; ++i)
            made.write("levels/level_" + std::to_string(i) + ".json", body);
        return true;
    }();
    (void)filled;
    return made;
}

void manifest_cold(benchmark::State& state)
{
    auto stamp = fs::file_time_type::clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        // A later time on each pass, since a fixed one would leave the files looking unchanged
        // from the second pass on.
        stamp += std::chrono::seconds(1);
        for (const auto& entry : fs::recursive_directory_iterator(game().path())) {
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), stamp);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(vessarine::data_manifest(game() / "assets", game() / "levels"));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(manifest_cold)->Unit(benchmark::kMillisecond);

void manifest_cached(benchmark::State& state)
{
    // Fills the digest cache untimed, whichever benchmark ran before.
    vessarine::data_manifest(game() / "assets", game() / "levels");
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::data_manifest(game() / "assets", game() / "levels"));
    state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(manifest_cached)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
