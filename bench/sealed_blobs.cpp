// Unsealing: the SHAKE128 keystream alone, and whole blobs plain and compressed,
// against `openssl dgst -sha256` of a blob of the same size.
#include "bench/openssl_peer.h"
#include "game/data/container_writer.h"
#include "game/data/sealed_blob.h"
#include "game/data/shake128.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

namespace {

// Repeatable pseudo-random text is sealed before each unsealing loop starts, so making the input
// is not timed. The two unsealing runs differ only in the flag given to seal_blob, and both count
// throughput in unsealed bytes, which lets them be compared with each other and with the bare
// keystream over a buffer of 4 MiB.
std::string sample(size_t size)
{
    std::string content(size, '\0');
    uint32_t x = 12345;
    for (char& c : content) {
        x = x * 1103515245 + 12345;
        // The index skips the low 16 bits, which repeat quickly in a generator of this kind; % 18
        // covers the 18 characters and leaves out the terminating null.
        c = char("abcdefgh {}\":,0123"[(x >> 16) % 18]);
    }
    return content;
}

void unseal_plain(benchmark::State& state)
{
    const std::string blob = vessarine::seal_blob(sample(size_t(state.range(0))), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::unseal(blob));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(unseal_plain)->Arg(4 << 10)->Arg(4 << 20);

void unseal_compressed(benchmark::State& state)
{
    const std::string blob = vessarine::seal_blob(sample(size_t(state.range(0))), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::unseal(blob));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["stored_bytes"] = double(blob.size());
}
BENCHMARK(unseal_compressed)->Arg(4 << 20);

void keystream_only(benchmark::State& state)
{
    std::string data(size_t(state.range(0)), '\0');
    const uint8_t input[48] = {};
    for (auto _ : state) {
        vessarine::shake128_xor(input, sizeof input, data.data(), data.size());
        // Makes the compiler treat the writes to data as observed, so it can't drop them.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(keystream_only)->Arg(4 << 20);

void openssl_sha256_of_a_blob(benchmark::State& state)
{
    // Static, so the runs for both sizes share one directory.
    static zorl::test::temp_dir dir;
    const auto path = dir.write("blob.bin", vessarine::seal_blob(sample(size_t(state.range(0))), false));
    vessarine::bench::openssl_sha256(state, path.string(), size_t(state.range(0)));
}
BENCHMARK(openssl_sha256_of_a_blob)->Arg(4 << 20)->Arg(40 << 20)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
