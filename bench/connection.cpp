// The game-server connection on loopback, against the test game server:
// - burst: 10,000 and 100,000 small frames sent in one go, timed from the server's
//   first byte until the main thread holds them all; counts the take passes needed.
// - delivery latency: the time from a frame's send on the server to the main thread's
//   take, with the main thread looking continually (the connection thread wakes on
//   readability, so this is what the poll interval bounds).
// - returns while hung: connect then destroy while the server finder or the connect
//   hangs; both must come back within a few milliseconds.
#include "game/net/client.h"

#include "game/net/message_reader.h"
#include "tests/support/test_game_server.h"
#include "tests/support/test_site.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;
using zorl::test::bytes;
using zorl::test::test_game_server;
namespace net = vessarine::net;

std::int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count();
}

bool is_go(const bytes& f) { return !f.empty() && f[0] == std::uint8_t(net::message_kind::chat); }

void wait_connected(const net::client& c)
{
    while (c.state() != net::connection_state::connected)
        std::this_thread::sleep_for(1ms);
}

void burst(benchmark::State& state)
{
    const auto burst_frames = std::size_t(state.range(0));
    bytes all;
    for (std::size_t i = 0; i < burst_frames; ++i) {
        const bytes one = zorl::test::frame_of(bytes{102, std::uint8_t(i), std::uint8_t(i >> 8), 0, 0, 0, 0, 0});
        all.insert(all.end(), one.begin(), one.end());
    }
    std::atomic<std::int64_t> sending_since{0};
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        while (auto f = peer.read_frame(60s)) {
            if (!is_go(*f))
                continue;
            sending_since.store(now_ns());
            peer.send_bytes(all);
        }
    });
    net::client c;
    c.connect("127.0.0.1", server.port());
    wait_connected(c);
    net::frame_list some;
    double passes = 0;
    for (auto _ : state) {
        std::size_t got = 0;
        c.queue(net::message_writer(net::message_kind::chat));
        while (got < burst_frames) {
            c.take_received(some);
            if (!some.empty())
                ++passes;
            got += some.size();
        }
        // From the server's first byte to the main thread holding the last frame.
        state.SetIterationTime(double(now_ns() - sending_since.load()) / 1e9);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(burst_frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["take_passes_per_burst"] = passes / double(state.iterations());
    state.counters["burst_MB"] = double(all.size()) / 1e6;
}

void delivery_latency(benchmark::State& state)
{
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        while (auto f = peer.read_frame(60s)) {
            if (!is_go(*f))
                continue;
            bytes b = {102};
            const std::int64_t t = now_ns();
            for (int i = 0; i < 8; ++i)
                b.push_back(std::uint8_t(std::uint64_t(t) >> (8 * i)));
            peer.send_frame(b);
        }
    });
    net::client c;
    c.connect("127.0.0.1", server.port());
    wait_connected(c);
    net::frame_list some;
    double total_us = 0, worst_us = 0;
    for (auto _ : state) {
        c.queue(net::message_writer(net::message_kind::chat));
        for (;;) {
            c.take_received(some);
            if (some.empty())
                continue;
            const std::int64_t seen = now_ns();
            net::message_reader r(some[0]);
            const double us = double(seen - std::int64_t(r.get_u64())) / 1000.0;
            total_us += us;
            worst_us = std::max(worst_us, us);
            break;
        }
    }
    state.counters["mean_us"] = total_us / double(state.iterations());
    state.counters["worst_us"] = worst_us;
}

void returns_while_hung(benchmark::State& state, bool finder)
{
    zorl::test::test_site site;
    site.answer("GET", "/game/server.json", 200, "{}", {}, 600);
    zorl::test::stalled_listener stalled;
    double worst_connect_ms = 0, worst_destroy_ms = 0;
    const auto ms_since = [](steady::time_point t) {
        return std::chrono::duration<double, std::milli>(steady::now() - t).count();
    };
    for (auto _ : state) {
        auto c = std::make_unique<net::client>();
        if (finder)
            c->set_find_server_url(site.url("/game/server.json"));
        c->connect("127.0.0.1", stalled.port());
        std::this_thread::sleep_for(50ms); // the thread is inside the hang now
        auto start = steady::now();
        c->connect("127.0.0.1", stalled.port()); // ends the hanging attempt first
        const double connect_ms = ms_since(start);
        std::this_thread::sleep_for(50ms);
        start = steady::now();
        c.reset();
        const double destroy_ms = ms_since(start);
        worst_connect_ms = std::max(worst_connect_ms, connect_ms);
        worst_destroy_ms = std::max(worst_destroy_ms, destroy_ms);
        state.SetIterationTime((connect_ms + destroy_ms) / 2000.0); // seconds per call
    }
    state.counters["worst_connect_ms"] = worst_connect_ms;
    state.counters["worst_destroy_ms"] = worst_destroy_ms;
}

void connect_and_destroy_while_finder_hangs(benchmark::State& state) { returns_while_hung(state, true); }
void connect_and_destroy_while_connect_hangs(benchmark::State& state) { returns_while_hung(state, false); }

} // namespace

BENCHMARK(burst)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(delivery_latency)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(connect_and_destroy_while_finder_hangs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(connect_and_destroy_while_connect_hangs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

BENCHMARK_MAIN();
