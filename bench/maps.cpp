// The two map views, headless: one frame of the minimap with 200 marks (the per-frame
// interface refills them every frame) and of the world map with 300 fixed marks and
// 5 party members, recorded into ImGui's draw lists, against a peer frame that only
// paints the same number of circles. Heap allocations per frame are counted; after
// warm-up there should be none.
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_style.h"
#include "game/ui/minimap.h"
#include "game/ui/world_map_panel.h"

#include "bench/alloc_counter.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vessarine;

glm::vec3 spread(int i) { return {float(i % 20) * 9.0f - 90.0f, 0.0f, float(i / 20) * 9.0f - 70.0f}; }

struct maps {
    minimap mini;
    world_map_panel world;
    std::vector<world_map_mark> party;
    maps()
    {
        mini.set_map(nullptr, {0, 0, 0}, 200);
        std::vector<world_map_mark> marks;
        for (int i = 0; i < 300; ++i)
            marks.push_back({spread(i), i % 5, i % 3 ? "Rat  (level 3)" : ""});
        world.set_map(nullptr, {0, 0, 0}, "Vale", 200, 90);
        world.set_marks(std::move(marks));
        world.set_open(true);
        for (int i = 0; i < 5; ++i)
            party.push_back({spread(i * 7), 5, "Bram"});
        mini.set_texts("12:34", "10,-5");
    }
    void frame()
    {
        mini.clear_marks();
        for (int i = 0; i < 200; ++i) {
            if (i % 50 == 0)
                mini.add_boss_mark(spread(i));
            else
                mini.add_mark(spread(i), IM_COL32(192, 48, 48, 255), i % 4 == 0, 3.0f);
        }
        mini.draw({3, 0, 4}, 30.0f, 110.0f);
        world.draw({1280, 800}, {3, 0, 4}, party, 30.0f);
    }
};

void peer_frame()
{
    ImGui::SetNextWindowPos(ImVec2(100, 100));
    if (ImGui::Begin("##peer", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Dummy(ImVec2(560, 560));
        ImDrawList* list = ImGui::GetWindowDrawList();
        for (int i = 0; i < 505; ++i) {
            const glm::vec3 p = spread(i);
            list->AddCircleFilled(ImVec2(400 + p.x, 400 + p.z), 3.5f, IM_COL32(200, 60, 50, 230));
        }
    }
    ImGui::End();
}

template <bool views>
void run(benchmark::State& state)
{
    zorl::test::imgui_frame imgui;
    ui::load_fonts((zorl::test::data_dir() / "assets").string());
    ui::apply_style();
    maps m;
    const auto frame = [&] {
        imgui.begin();
        if (views)
            m.frame();
        else
            peer_frame();
        imgui.end();
    };
    for (int warm = 0; warm < 3; ++warm)
        frame();
    const long long before = bench::allocations.load();
    for (auto _ : state)
        frame();
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}

BENCHMARK(run<true>)->Name("minimap_and_world_map_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(run<false>)->Name("peer_505_circles_frame")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
