// Building and framing the two busiest requests, "move" and "cast", into a send
// buffer, one message per iteration, with the allocations per message counted once
// the writer and the buffer are warm. Peer in the same run: a fresh writer and a
// fresh framed vector for every message.
#include "bench/alloc_counter.h"

#include "game/net/message_writer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using vessarine::net::message_kind;
using vessarine::net::message_writer;

void put_move(message_writer& w, float t)
{
    w.put_vec3(t, 1.5f, -t);
    w.put_f32(t * 0.5f);
    w.put_u8(2);
}

void put_cast(message_writer& w, float t)
{
    w.put_string("firebolt");
    w.put_u8(0);
    w.put_u32(1u << 30);
    w.put_vec3(0, 0, 0);
    w.put_f32(0);
    w.put_f32(t);
    w.put_u8(0);
    w.put_u8(3);
    w.put_f32(4);
}

template <message_kind kind, void (*put)(message_writer&, float)>
void reused(benchmark::State& state)
{
    message_writer w(kind);
    std::vector<std::uint8_t> send;
    send.reserve(64 << 10);
    float t = 0;
    // Warm-up: the writer's vector reaches its size once.
    put(w, t);
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        w.restart(kind);
        put(w, t += 1);
        vessarine::net::append_frame(w.bytes(), send);
        if (send.size() > (60 << 10))
            send.clear(); // the connection thread drains it
        benchmark::DoNotOptimize(send.data());
    }
    state.counters["allocs_per_msg"] = double(bench::allocations.load() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(reused<message_kind::move, put_move>)->Name("move_reused_writer")->Iterations(1'000'000);
BENCHMARK(reused<message_kind::cast, put_cast>)->Name("cast_reused_writer")->Iterations(1'000'000);

template <message_kind kind, void (*put)(message_writer&, float)>
void fresh(benchmark::State& state)
{
    std::vector<std::uint8_t> send;
    send.reserve(64 << 10);
    float t = 0;
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        message_writer w(kind);
        put(w, t += 1);
        const auto framed = vessarine::net::frame_message(w.bytes());
        send.insert(send.end(), framed.begin(), framed.end());
        if (send.size() > (60 << 10))
            send.clear();
        benchmark::DoNotOptimize(send.data());
    }
    state.counters["allocs_per_msg"] = double(bench::allocations.load() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(fresh<message_kind::move, put_move>)->Name("move_fresh_writer")->Iterations(1'000'000);
BENCHMARK(fresh<message_kind::cast, put_cast>)->Name("cast_fresh_writer")->Iterations(1'000'000);

} // namespace

BENCHMARK_MAIN();
