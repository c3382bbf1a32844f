// One world frame of the per-frame interface on the interface harness, with the
// game's fonts and every window this build has open (bag, skills, trader counter,
// altar, marketplace, chat, log, toolbar, death window), a client in the world with
// two other players, a party, a letter and a guild, townsfolk, a portal and bubbles.
// The HUD's 2D pass (GL) is left out: it is measured by bench_hud. Heap allocations
// per frame are counted.
//
// world_frame builds the frame's draw lists only (CPU). world_frame_drawn also draws
// them with ImGui's OpenGL 3 back end into a 1280x800 target in a real GL context
// (the tests' hidden window under Xvfb), ended by a glFinish so that the software
// rasteriser's work is inside the figure. world_frame_drawn_no_pixels draws the same
// lists into a 3 by 2 pixel viewport: the same uploads, vertex work and triangle
// set-up with next to no pixels, so its difference to the drawn row is the cost of
// the pixels.
#include "game/items/traders.h"
#include "game/ui/interface_frame.h"

#include "bench/alloc_counter.h"
#include "tests/game/ui/interface_frame_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/server_messages.h"

#include <GL/glew.h>
#include <backends/imgui_impl_opengl3.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vessarine;

enum class drawn { no, pixels, no_pixels };

void world_frame(benchmark::State& state, drawn draw)
{
    constexpr int width = 1280, height = 800;
    if (draw != drawn::no && !zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    zorl::test::imgui_frame ui(ImVec2(width, height));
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
    std::unique_ptr<zorl::test::framebuffer> target;
    if (draw != drawn::no) {
        target = std::make_unique<zorl::test::framebuffer>(width, height);
        if (!ImGui_ImplOpenGL3_Init("#version 330")) {
            state.SkipWithError("ImGui's OpenGL 3 back end did not start");
            return;
        }
    }
    const auto frame = [&] {
        if (draw != drawn::no)
            ImGui_ImplOpenGL3_NewFrame();
        ui.begin();
        draw_world_interface(f.context);
        ui.end();
        if (draw == drawn::no)
            return;
        target->bind();
        glViewport(0, 0, width, height);
        glClearColor(0.2f, 0.3f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImDrawData lists = *ImGui::GetDrawData();
        if (draw == drawn::no_pixels)
            lists.FramebufferScale = ImVec2(3.0f / width, 2.0f / height);
        ImGui_ImplOpenGL3_RenderDrawData(&lists);
        glFinish();
    };
    for (int warm = 0; warm < 5; ++warm)
        frame();
    const long long before = bench::allocations.load();
    for (auto _ : state)
        frame();
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
    if (draw != drawn::no)
        ImGui_ImplOpenGL3_Shutdown();
}

} // namespace

BENCHMARK_CAPTURE(world_frame, lists, drawn::no)->Name("world_frame")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(world_frame, drawn, drawn::pixels)
    ->Name("world_frame_drawn")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(world_frame, no_pixels, drawn::no_pixels)
    ->Name("world_frame_drawn_no_pixels")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
