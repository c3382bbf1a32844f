// Loading a 40 MiB data pack (read, unscramble, install) against reading the same
// file's bytes plainly and against `openssl dgst -sha256` of them; and the keystream
// alone on each way of computing it that this processor offers.
#include "bench/openssl_peer.h"
#include "game/data/asset_source.h"
#include "game/data/container_writer.h"
#include "game/data/data_pack.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

namespace {

constexpr size_t pack_bytes = 40 << 20;

const zorl::test::temp_dir& folder()
{
    static zorl::test::temp_dir made;
    static const bool filled = [] {
        std::vector<vessarine::container_entry> entries;
        const size_t entry_size = 50 << 10;
        for (size_t i = 0; i * entry_size < pack_bytes; ++i) {
            std::string content(entry_size, '\0');
            for (size_t j = 0; j < entry_size; ++j)
                content[j] = char('a' + (i * 7 + j) % 26);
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
        if (!vessarine::load_data_pak(path))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pack_bytes));
}
BENCHMARK(load_pack)->Unit(benchmark::kMillisecond);

void read_plainly(benchmark::State& state)
{
    const auto path = (folder() / "data.pak").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::read_asset_from_disk(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pack_bytes));
}
BENCHMARK(read_plainly)->Unit(benchmark::kMillisecond);

void openssl_sha256_of_the_pack(benchmark::State& state)
{
    vessarine::bench::openssl_sha256(state, (folder() / "data.pak").string(), pack_bytes);
}
BENCHMARK(openssl_sha256_of_the_pack)->UseManualTime()->Unit(benchmark::kMillisecond);

// 4 MiB of one entry's keystream; the name is as long as the pack's, so that the
// counter and padding take two hash blocks per 32 bytes as they do there.
void keystream(benchmark::State& state)
{
    const auto lanes = zorl::sha256::lanes(state.range(0));
    if (!zorl::sha256::has_lanes(lanes)) {
        state.SkipWithError("not on this processor");
        return;
    }
    std::string bytes(4 << 20, '\0');
    for (auto _ : state) {
        vessarine::scramble_pack_entry("levels/level_0.json", bytes.data(), bytes.size(), lanes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetLabel(lanes == zorl::sha256::lanes::one_at_a_time ? "one block at a time"
                       : lanes == zorl::sha256::lanes::avx2    ? "8 lanes (AVX2)"
                                                               : "16 lanes (AVX-512)");
}
BENCHMARK(keystream)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
