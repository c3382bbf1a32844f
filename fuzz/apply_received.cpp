// Fuzzes the decoding pass: the input is split into bodies (a uint16 little-endian
// length before each), which are applied one after another to one client, so a body
// meets the state that the ones before it left. Every so often the per-frame clocks
// run, the take operations empty the queues, and the state is dumped, so nothing the
// server can send leaves state that a reader trips over.
#include "game/net/client.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        vessarine::net::client fresh; // the bytes straight in, as one body
        fresh.apply_frames({std::vector<std::uint8_t>(data, data + size)});
    }
    vessarine::net::client c;
    std::size_t at = 0;
    int applied = 0;
    while (at + 2 <= size) {
        const std::size_t n = std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
        at += 2;
        const std::size_t take = n < size - at ? n : size - at;
        c.apply_body(std::span<const std::uint8_t>(data + at, take));
        at += take;
        if (++applied % 8 == 0)
            c.advance(0.05f);
    }
    if (at < size)
        c.apply_body(std::span<const std::uint8_t>(data + at, size - at));
    c.advance(0.1f);
    (void)c.dump_state();
    (void)c.warchiefs();
    (void)c.election();
    std::vector<vessarine::net::monster_event> monster_events;
    c.take_monster_events(monster_events);
    std::vector<vessarine::net::world_event_message> world_events;
    c.take_world_events(world_events);
    c.take_chat_lines();
    std::int64_t seconds = 0;
    (void)c.server_time(seconds);
    return 0;
}
