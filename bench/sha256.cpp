// SHA-256 throughput: hash_file on a 256 MiB file against sha256sum and
// `openssl dgst -sha256` on the same file in the same run (the tools are timed as
// child processes, start-up included), and the two compression paths in memory.
#include "engine/sha256.h"

#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Times whole-file hashing in this process and in child processes over one shared file, and the
// block compression by itself in memory. The file runs go through record, which leaves a mean time
// under each name in seconds_per_hash; main reads that map once all benchmarks have run and prints
// the ratios. A benchmark that was filtered out or skipped leaves no entry, and its comparison is
// left out.
constexpr size_t file_bytes = size_t(256) << 20;

// The file, written once and left in the page cache for every benchmark.
const std::string& big_file()
{
    static std::unique_ptr<zorl::test::temp_dir> dir;
    static std::string path;
    // An empty path marks the first call. The static dir keeps the directory in place for later
    // callers.
    if (path.empty()) {
        dir = std::make_unique<zorl::test::temp_dir>();
        path = (dir->path() / "256MiB.bin").string();
        std::ofstream out(path, std::ios::binary);
        std::mt19937_64 random(1);
        std::vector<uint64_t> chunk(1 << 17);
        // A chunk is 131,072 words of 8 bytes, or 1 MiB, so 256 writes give exactly file_bytes.
        // The fixed seed makes the content the same on each run.
        for (size_t written = 0; written < file_bytes; written += chunk.size() * 8) {
            for (auto& word : chunk)
                word = random();
            out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size() * 8));
        }
    }
    return path;
}

// Mean seconds per iteration of each benchmark, for the comparison printed at the end.
std::map<std::string, double> seconds_per_hash;

void record(benchmark::State& state, const std::string& name, double seconds)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file_bytes));
    // The library may run a benchmark several times while it settles on an iteration count; each
    // run overwrites the entry, so the last one stands.
    seconds_per_hash[name] = seconds / double(state.iterations());
}

void bm_hash_file(benchmark::State& state)
{
    const std::string& path = big_file();
    double total = 0.0;
    for (auto _ : state) {
        // Timed by hand as well, because main needs the mean after the library has finished with
        // state.
        const auto start = std::chrono::steady_clock::now();
        auto digest = zorl::sha256::hash_file(path);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(digest);
    }
    record(state, "hash_file", total);
}

void bm_tool(benchmark::State& state, const std::string& name, const std::string& command)
{
    const std::string& path = big_file();
    const std::string line = command + " '" + path + "' > /dev/null 2>&1";
    // An untimed trial run: a non-zero status skips the benchmark before record is reached, so a
    // missing tool gets no entry in the map.
    if (std::system(line.c_str()) != 0) {
        state.SkipWithError((name + " is not installed").c_str());
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(line.c_str());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(status);
    }
    record(state, name, total);
}

void bm_sha256sum(benchmark::State& state) { bm_tool(state, "sha256sum", "sha256sum"); }
void bm_openssl(benchmark::State& state) { bm_tool(state, "openssl", "openssl dgst -sha256"); }

// The compression alone on 16 MiB in memory, per path.
void bm_transform(benchmark::State& state)
{
    const auto which = zorl::sha256::path(state.range(0));
    // Checked before transform_on is called, since the processor may lack the instructions for the
    // chosen path.
    if (!zorl::sha256::has_path(which)) {
        state.SkipWithError("path not available on this processor");
        return;
    }
    std::vector<uint8_t> blocks(size_t(16) << 20, 0x5a);
    zorl::sha256 context;
    context.reset();
    for (auto _ : state) {
        // 16 MiB in blocks of 64 bytes is 262,144 blocks a call. The state carries over from one
        // iteration to the next, so each call depends on the one before.
        zorl::sha256::transform_on(which, context.state, blocks.data(), blocks.size() / 64);
        benchmark::DoNotOptimize(context.state);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blocks.size()));
    state.SetLabel(which == zorl::sha256::path::portable ? "portable" : "sha_extensions");
}

// Real time is needed for the comparison: the tools work in child processes, whose CPU time is not
// counted as this process's own.
BENCHMARK(bm_hash_file)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bm_sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bm_openssl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bm_transform)
    ->Arg(int(zorl::sha256::path::portable))
    ->Arg(int(zorl::sha256::path::sha_extensions))
    ->Unit(benchmark::kMillisecond);

} // namespace

// Written out in place of BENCHMARK_MAIN so that the comparison can follow the runs.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto ours = seconds_per_hash.find("hash_file");
    if (ours == seconds_per_hash.end())
        return 0;
    for (const char* tool : {"sha256sum", "openssl"}) {
        const auto theirs = seconds_per_hash.find(tool);
        if (theirs == seconds_per_hash.end())
            continue;
        // The ratio is their time over ours: 150 ms against 300 ms prints 2.00x, and a value below
        // 1 means the tool was faster.
        std::printf("hash_file %.1f ms, %s %.1f ms: hash_file is %.2fx as fast\n", ours->second * 1e3, tool,
                    theirs->second * 1e3, theirs->second / ours->second);
    }
    return 0;
}
