// Loading a 10 MiB data pack (read, unscramble, install) against reading the same
// file's bytes plainly.
#include "game/data/asset_source.h"
#include "game/data/container_writer.h"
#include "game/data/data_pack.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

namespace {

constexpr size_t pack_bytes = 10 << 20;

const zorl::test::temp_dir& folder()
{
    static zorl::test::temp_dir made;
    static const bool filled = [] {
        std::vector<vessarine::container_entry> entries;
        const size_t entry_size = 50 << 10;
        for (size_t i = 0; i * entry_size < pack_bytes; ++i) {
            std::string content(entry_size, '\0');
            for (size_t j = 0; j < entry_size; ++j) content[j] = char('a' + (i * 7 + j) % 26);
            entries.push_back({"levels/level_" + std::to_string(i) + ".json", std::move(content)});
        }
        made.write("data.pak", vessarine::write_data_pack(entries));
        return true;
    }();
    (void)filled;
    return made;
}

void load_pack(benchmark::State& state)
{
    const auto path = folder() / "data.pak";
    for (auto _ : state) {
        if (!vessarine::load_data_pak(path)) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pack_bytes));
}
BENCHMARK(load_pack)->Unit(benchmark::kMillisecond);

void read_plainly(benchmark::State& state)
{
    const auto path = (folder() / "data.pak").string();
    for (auto _ : state) benchmark::DoNotOptimize(vessarine::read_asset_from_disk(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pack_bytes));
}
BENCHMARK(read_plainly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
