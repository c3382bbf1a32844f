// One world frame of the per-frame interface on the interface harness, with the
// game's fonts and every window this build has open (bag, skills, trader counter,
// altar, marketplace, chat, log, toolbar, death window), a client in the world with
// two other players, a party, a letter and a guild, townsfolk, a portal and bubbles.
// The HUD's 2D pass (GL) is left out: it is measured by bench_hud. Heap allocations
// per frame are counted.
#include "game/items/traders.h"
#include "game/ui/interface_frame.h"

#include "bench/alloc_counter.h"
#include "tests/game/ui/interface_frame_fixture.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/server_messages.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vessarine;

void world_frame(benchmark::State& state)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    ui.use_game_fonts();
    test::interface_fixture f;
    f.host.ui = &ui;
    f.client.apply_body(test::entered_world_body());
    for (const auto& m : zorl::test::world_setup_messages())
        f.client.apply_body(m.body);
    f.client.apply_body(test::warchiefs_body(0, 3600));
    f.make_hero();
    f.hero->set_health(0); // the death window too
    f.hero_bag.set_wearer("rogue", attributes{});
    f.add_npc("Hedda", "merchant", {1, 0, 1});
    f.add_npc("Orm", "guild", {-2, 0, 3});
    f.current_level.portals.push_back({"gate", "to the woods", {4, 0, 2}, 3, {0.2f, 0.9f, 0.4f}, 2, "woods", ""});
    f.bubbles["Gorm"] = {"well met, friend", 1e9};
    f.bag_window.set_open(true);
    f.skills.set_open(true);
    f.altar.open();
    f.marketplace.set_open(true);
    f.counter.open(find_trader("merchant"));
    const auto frame = [&] {
        ui.begin();
        draw_world_interface(f.context);
        ui.end();
    };
    for (int warm = 0; warm < 5; ++warm)
        frame();
    const long long before = bench::allocations.load();
    for (auto _ : state)
        frame();
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}

} // namespace

BENCHMARK(world_frame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
