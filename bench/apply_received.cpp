// The per-frame decoding pass over a busy level's batch: one "players moved" of 200,
// one "monsters moved" of 300, 100 world events, 50 "monster hurt", 20 status lists
// of 5 (half for players, half for monsters) and 10 chat lines, applied to a client
// that knows the players, then the game update's takes. The same batch with 10 times
// the players (with the same "players moved" of 200, and with one of 2,000) shows whether finding a player by id
// grows with the list. Allocations per pass are counted (after one warm-up pass), with
// the queues taken into lists the update keeps, as the game does.
#include "bench/alloc_counter.h"
#include "game/net/client.h"
#include "game/net/message_writer.h"

#include <benchmark/benchmark.h>

namespace {

using vessarine::net::message_kind;
using vessarine::net::message_writer;

std::vector<std::uint8_t> joined(std::uint32_t id)
{
    message_writer w(message_kind::player_joined);
    w.put_u32(id);
    w.put_string("Player");
    w.put_string("humans");
    w.put_vec3(float(id % 100), 0, float(id / 100));
    for (int i = 0; i < 3; ++i)
        w.put_f32(100);
    w.put_string("warrior");
    for (int i = 0; i < 3; ++i) {
        w.put_string("item");
        w.put_u8(1);
    }
    w.put_string("");
    w.put_u8(10);
    w.put_u8(0);
    w.put_string("");
    return w.bytes();
}

void put_status(message_writer& w, std::uint8_t kind)
{
    w.put_u8(kind);
    w.put_f32(1);
    w.put_f32(5);
    w.put_u32(3);
    w.put_string("poison");
    w.put_string("Poison");
    w.put_string("caster");
}

vessarine::net::frame_list batch(std::uint32_t players, std::uint32_t moving)
{
    vessarine::net::frame_list out;
    // Ids in a shuffled order, so the list order and the id order differ.
    auto id_of = [players](std::uint32_t i) { return 1 + (i * 7919u) % players; };
    message_writer moved(message_kind::players_moved);
    moved.put_u16(std::uint16_t(moving));
    for (std::uint32_t i = 0; i < moving; ++i) {
        moved.put_u32(id_of(i));
        moved.put_vec3(float(i), 0, 1);
        moved.put_f32(float(i % 360));
        moved.put_u8(1);
    }
    out.push_back(moved.bytes());
    message_writer monsters(message_kind::monsters_moved);
    monsters.put_u16(300);
    for (std::uint32_t i = 0; i < 300; ++i) {
        monsters.put_u32((1u << 30) + i);
        monsters.put_vec3(float(i), 0, 2);
        monsters.put_f32(0);
    }
    out.push_back(monsters.bytes());
    for (int i = 0; i < 100; ++i) {
        message_writer e(message_kind::world_event);
        e.put_u8(std::uint8_t(i % 6));
        e.put_u32(1);
        e.put_u32((1u << 30) + std::uint32_t(i));
        e.put_f32(12);
        e.put_string("fireball");
        e.put_vec3(1, 2, 3);
        e.put_f32(0);
        out.push_back(e.bytes());
    }
    for (int i = 0; i < 50; ++i) {
        message_writer hurt(message_kind::monster_hurt);
        hurt.put_u32((1u << 30) + std::uint32_t(i));
        hurt.put_f32(50);
        hurt.put_f32(10);
        hurt.put_u32(1);
        out.push_back(hurt.bytes());
    }
    for (int i = 0; i < 20; ++i) {
        message_writer s(i % 2 ? message_kind::player_statuses : message_kind::monster_statuses);
        s.put_u32(i % 2 ? id_of(std::uint32_t(i)) : (1u << 30) + std::uint32_t(i));
        s.put_u8(5);
        for (std::uint8_t k = 0; k < 5; ++k)
            put_status(s, k);
        out.push_back(s.bytes());
    }
    for (int i = 0; i < 10; ++i) {
        message_writer chat(message_kind::chat);
        chat.put_u8(0);
        chat.put_string("Player");
        chat.put_string("well met, travellers of the road");
        chat.put_u8(0);
        out.push_back(chat.bytes());
    }
    return out;
}

void busy_level(benchmark::State& state)
{
    const auto players = std::uint32_t(state.range(0));
    vessarine::net::client c;
    for (std::uint32_t id = 1; id <= players; ++id)
        c.apply_body(joined(id));
    const vessarine::net::frame_list frames = batch(players, std::uint32_t(state.range(1)));
    std::vector<vessarine::net::monster_event> monster_events;
    std::vector<vessarine::net::world_event_message> world_events;
    long long passes = 0;
    long long before = 0;
    for (auto _ : state) {
        if (passes == 1)
            before = bench::allocations.load(); // after one warm-up pass
        c.apply_frames(frames);
        // What the game update takes each frame, into the lists it keeps.
        c.take_monster_events(monster_events);
        c.take_world_events(world_events);
        benchmark::DoNotOptimize(c.take_chat_lines());
        ++passes;
    }
    --passes;
    const long long allocations = bench::allocations.load() - before;
    if (c.players().size() != players)
        state.SkipWithError("players lost");
    state.counters["allocs/pass"] = double(allocations) / double(passes);
    state.counters["bodies"] = double(frames.size());
}
// (players known, players in the "players moved")
BENCHMARK(busy_level)
    ->Args({200, 200})
    ->Args({2000, 200})
    ->Args({2000, 2000})
    ->ArgNames({"players", "moving"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
