// One frame of each item window over a full bag (24 filled slots, 7 worn), in the
// game's fonts and theme, with heap allocations per frame counted. The counter is
// drawn with a dozen stock rows and every bag slot sellable.
#include "game/items/item_defs.h"
#include "game/items/traders.h"
#include "game/ui/altar_panel.h"
#include "game/ui/bag_panel.h"
#include "game/ui/icon_cache.h"
#include "game/ui/market_counter.h"

#include "bench/alloc_counter.h"
#include "tests/support/imgui_frame.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

using namespace vessarine;

// Fills the shared item table as well as b and t, so each benchmark calls it before opening its
// window.
void full_bag(bag& b, trader& t)
{
    // The table outlives a single run, so without this clear a second call would append item_0 to
    // item_23 again.
    item_defs().clear();
    for (int i = 0; i < 24; ++i) {
        item_def item;
        item.id = "item_" + std::to_string(i);
        item.name = "Sample Item " + std::to_string(i);
        item.kind = i % 3 == 0 ? item_kind::sword : item_kind::material;
        item.rarity = static_cast<rarity>(i % 4);
        // Every third item is a sword that does not stack. The largest pile added below is 3 + 23
        // = 26, under the limit of 50, so no item needs a second stack.
        item.stack_max = i % 3 == 0 ? 1 : 50;
        item.upgradeable = true;
        item_defs().push_back(item);
    }
    attributes own;
    own.set(attribute::strength, 30);
    b.set_wearer("warrior", own);
    b.set_coins(123456);
    for (int i = 0; i < 24; ++i)
        b.add("item_" + std::to_string(i), i % 3 == 0 ? 1 : 3 + i, static_cast<std::uint8_t>(i % 3));
    t.id = "merchant";
    t.name = "Merchant";
    t.cut = 0.2f;
    t.buys_anything = true;
    for (int i = 0; i < 12; ++i)
        t.stock.push_back("item_" + std::to_string(i));
}

void frames(benchmark::State& state, const std::function<void()>& draw, zorl::test::imgui_frame& ui)
{
    // Three unmeasured frames let first-use work, such as growing buffers, happen before the
    // allocation count starts.
    for (int warm = 0; warm < 3; ++warm) {
        ui.begin();
        draw();
        ui.end();
    }
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        ui.begin();
        draw();
        ui.end();
    }
    // An average over the whole frame, so allocations made by ui.begin and ui.end count along with
    // the window's own.
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}

void bag_frame(benchmark::State& state)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    ui.use_game_fonts();
    bag b;
    trader t;
    full_bag(b, t);
    // The loader returns null for every path, so no picture is loaded through it.
    icon_cache icons("no_assets", [](const std::string&) { return nullptr; });
    bag_panel panel;
    panel.set_open(true);
    frames(
        state, [&] { panel.draw(ImVec2(1280, 800), b, icons); }, ui);
}

void counter_frame(benchmark::State& state)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    ui.use_game_fonts();
    bag b;
    trader t;
    full_bag(b, t);
    market_counter counter;
    // The counter is given a pointer to t, which is declared earlier and so is destroyed after it.
    counter.open(&t);
    frames(
        state, [&] { counter.draw(b, nullptr); }, ui);
}

void altar_frame(benchmark::State& state)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    ui.use_game_fonts();
    bag b;
    trader t;
    full_bag(b, t);
    // Slots 0 to 7 are emptied to make room for three single copies of item_0, a sword with a
    // stack limit of 1.
    for (int i = 0; i < 8; ++i)
        b.take_slot(static_cast<unsigned>(i));
    for (int i = 0; i < 3; ++i)
        b.add("item_0", 1, 0);
    altar_panel altar;
    altar.open();
    frames(
        state, [&] { altar.draw(b, nullptr); }, ui);
}

} // namespace

BENCHMARK(bag_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(counter_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(altar_frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
