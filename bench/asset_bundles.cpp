// Opening a bundle of 10,000 entries, and reading stored files against reading the
// same files loose from the disk.
#include "game/data/asset_bundles.h"
#include "game/data/asset_source.h"
#include "game/data/container_writer.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int entry_count = 10000;

std::string name_of(int i)
{
    // Spreads the files over 100 folders of 100: 1234 gives assets/models/set_34/part_1234.bin.
    return "assets/models/set_" + std::to_string(i % 100) + "/part_" + std::to_string(i) + ".bin";
}

// The mask keeps each byte in 0 to 127, so it fits a signed char; entry 1 at offset 2 holds 31 +
// 14 = 45. The pattern repeats every 128 bytes.
std::string content_of(int i, size_t size)
{
    std::string content(size, '\0');
    for (size_t j = 0; j < size; ++j)
        content[j] = char((i * 31 + j * 7) & 0x7f);
    return content;
}

// A game folder with one bundle of 10,000 sealed 2 KiB files, and loose copies in a
// second game folder.
const zorl::test::temp_dir& game()
{
    static zorl::test::temp_dir made;
    // Filled once, on the first call, which the benchmarks make before their timed loops. Both
    // folders hold the same assets/ names and bytes, so changing the current directory is enough
    // to switch between them.
    static const bool filled = [] {
        std::vector<vessarine::container_entry> entries;
        for (int i = 0; i < entry_count; ++i) {
            entries.push_back({name_of(i), content_of(i, 2048)});
            made.write("loose/" + name_of(i), entries.back().content);
        }
        made.write("bundled/assets/all.vsa", vessarine::write_asset_bundle(entries, true));
        return true;
    }();
    (void)filled;
    return made;
}

void open_bundle(benchmark::State& state)
{
    std::filesystem::current_path(game().path() / "bundled");
    for (auto _ : state) {
        if (!vessarine::open_asset_bundles("assets"))
            state.SkipWithError("open failed");
    }
    // The benchmarks share one process, so the bundles are dropped before another one runs.
    vessarine::drop_asset_bundles();
    state.SetItemsProcessed(int64_t(state.iterations()) * entry_count);
}
BENCHMARK(open_bundle)->Unit(benchmark::kMillisecond);

void read_bundled(benchmark::State& state)
{
    std::filesystem::current_path(game().path() / "bundled");
    vessarine::open_asset_bundles("assets");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vessarine::read_asset(name_of(i)));
        // 7919 shares no factor with 10,000, so the walk (0, 7919, 5838, 3757, ...) reads every
        // file once before repeating, with no two neighbours in a row.
        i = (i + 7919) % entry_count;
    }
    vessarine::drop_asset_bundles();
    // Must match the size game() passes to content_of.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}
BENCHMARK(read_bundled);

void read_loose(benchmark::State& state)
{
    std::filesystem::current_path(game().path() / "loose");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vessarine::read_asset(name_of(i)));
        // The same walk as read_bundled, with the name also built inside the timing, keeps the two
        // comparable.
        i = (i + 7919) % entry_count;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}
BENCHMARK(read_loose);

} // namespace

BENCHMARK_MAIN();
