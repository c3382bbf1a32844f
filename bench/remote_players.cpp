// The other players' per-frame pass with 200 avatars on generated bodies, each holding a
// blade, half of them in a skin with particle effects: a frame in which no look changed
// (the usual frame), one in which every look changed but no body (items hung and shown
// again), and one in which every body is dressed anew (armour tier flipped for all).
// Drawing is not included. The client's own advance of the same list is the peer.
// Needs the tests' GL context (Xvfb).
#include "game/net/remote_players.h"

#include "bench/alloc_counter.h"
#include "tests/support/avatar_world.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int avatar_count = 200;
constexpr float frame_time = 1.0f / 60.0f;

struct bench_world {
    zorl::test::temp_dir assets;
    std::unique_ptr<zorl::test::avatar_world> world;

    bench_world()
    {
        zorl::test::write_avatar_assets(assets);
        world = std::make_unique<zorl::test::avatar_world>(assets);
        for (int i = 0; i < avatar_count; ++i) {
            auto entry = zorl::test::avatar_entry(std::uint32_t(100 + i), "Player" + std::to_string(i),
                                                  float(i % 20) * 2.0f, float(i / 20) * 2.0f);
            if (i % 2 == 0)
                entry.skin = "shadow_garb";
            entry.movement_mode = std::uint8_t(i % 3);
            world->client.players().push_back(entry);
        }
        zorl::test::console_capture quiet;
        world->step(frame_time);
        world->step(frame_time);
    }
    ~bench_world()
    {
        world.reset();
        zorl::test::unload_avatar_tables();
    }
};

// mode 0: nothing changed; 1: every look flag set, same bodies; 2: every body anew.
void remote_players_update(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    bench_world b;
    auto& list = b.world->client.players();
    const int mode = int(state.range(0));
    long long allocated = 0, frames = 0;
    bool rare = false;
    zorl::test::console_capture quiet;
    for (auto _ : state) {
        if (mode > 0) {
            state.PauseTiming();
            rare = !rare;
            for (auto& entry : list) {
                entry.look_changed = true;
                if (mode == 2)
                    entry.armour = rare ? "mail" : "tunic";
            }
            state.ResumeTiming();
        }
        const long long before = bench::allocations.load();
        b.world->others.update(frame_time);
        allocated += bench::allocations.load() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] = double(allocated) / double(frames);
    state.counters["avatars"] = double(b.world->others.avatars.size());
}

// The peer: the client's easing of the same 200 shown positions.
void client_advance_peer(benchmark::State& state)
{
    vessarine::net::client client;
    for (int i = 0; i < avatar_count; ++i)
        client.players().push_back(zorl::test::avatar_entry(std::uint32_t(100 + i), "P" + std::to_string(i)));
    for (auto _ : state)
        client.advance(frame_time);
}

} // namespace

BENCHMARK(remote_players_update)
    ->ArgName("looks")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(client_advance_peer)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
