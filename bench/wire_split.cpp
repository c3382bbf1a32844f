// Cutting frames out of received bursts: 4 KiB, 64 KiB and 1 MiB of 32-byte and
// 4 KiB frames, appended at once and taken frame by frame into one reused vector.
// Peers in the same run: copying the burst once (the floor), and a splitter that
// shifts the rest of its buffer to the front after every frame (the quadratic way),
// on the sizes where that finishes.
#include "game/net/frame_splitter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> burst(std::size_t total, std::size_t frame)
{
    const std::size_t body = frame - 4;
    std::vector<std::uint8_t> out;
    out.reserve(total);
    while (out.size() + frame <= total) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(body >> (8 * i)));
        for (std::size_t j = 0; j < body; ++j)
            out.push_back(std::uint8_t(j * 31));
    }
    return out;
}

void split(benchmark::State& state)
{
    const auto stream = burst(std::size_t(state.range(0)), std::size_t(state.range(1)));
    vessarine::net::frame_splitter splitter;
    std::vector<std::uint8_t> body;
    std::size_t frames = 0;
    for (auto _ : state) {
        splitter.append(stream.data(), stream.size());
        while (splitter.next(body))
            ++frames;
        benchmark::DoNotOptimize(body.data());
    }
    if (splitter.broken() || splitter.buffered() != 0)
        state.SkipWithError("the splitter lost the stream");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(split)
    ->ArgNames({"burst", "frame"})
    ->ArgsProduct({{4 << 10, 64 << 10, 1 << 20}, {32, 4 << 10}})
    ->Unit(benchmark::kMicrosecond);

void copy_once(benchmark::State& state)
{
    const auto stream = burst(std::size_t(state.range(0)), 32);
    std::vector<std::uint8_t> into(stream.size());
    for (auto _ : state) {
        std::memcpy(into.data(), stream.data(), stream.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(copy_once)->ArgName("burst")->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The same cut, shifting the remaining bytes to the front after each frame.
void split_shifting(benchmark::State& state)
{
    const auto stream = burst(std::size_t(state.range(0)), std::size_t(state.range(1)));
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> body;
    for (auto _ : state) {
        buffer.insert(buffer.end(), stream.begin(), stream.end());
        while (buffer.size() >= 4) {
            const std::uint32_t length = std::uint32_t(buffer[0]) | std::uint32_t(buffer[1]) << 8 |
                std::uint32_t(buffer[2]) << 16 | std::uint32_t(buffer[3]) << 24;
            if (buffer.size() < 4 + length)
                break;
            body.assign(buffer.begin() + 4, buffer.begin() + 4 + length);
            buffer.erase(buffer.begin(), buffer.begin() + 4 + length);
        }
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(split_shifting)
    ->ArgNames({"burst", "frame"})
    ->ArgsProduct({{4 << 10, 64 << 10, 1 << 20}, {32, 4 << 10}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
