// One frame of the interface kit, headless: a themed window holding every widget
// beside the ornaments (frame, title logo, meters, badges), laid out and recorded
// into ImGui's draw lists, against a peer frame of plain ImGui items of the same
// count. Heap allocations per frame are counted; after warm-up there should be none.
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_style.h"
#include "game/main/ui/ui_title_logo.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"

#include "bench/alloc_counter.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vessarine::ui;

char name[32] = "Ayla";

void kit_frame()
{
    ImGui::SetNextWindowPos(ImVec2(40, 40));
    ImGui::SetNextWindowSize(ImVec2(600, 720));
    if (begin_window("Bulletin board and guild###board")) {
        section_title("Choose your hero");
        large_text("Humans of Kafkamur");
        centred_text("Centred", nullptr, faded(1.0f));
        ornament_separator();
        button("Enter the world", button_style::primary);
        button("Options", button_style::secondary);
        button("Forgot password", button_style::link);
        chip("Say", true);
        chip("Guild", false, IM_COL32(90, 200, 120, 255));
        text_field("Hero name", "##name", name, sizeof name);
    }
    ImGui::End();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    draw_ornate_frame(list, ImVec2(700, 60), ImVec2(1240, 400), 1.0f);
    draw_title_logo(list, ImVec2(970, 210), 120.0f, 1.0f);
    draw_meter(list, ImVec2(700, 540), ImVec2(1000, 560), IM_COL32(200, 40, 30, 255), "70 / 100", 0.7f);
    draw_alert_badge(list, ImVec2(1060, 550), 22.0f);
    draw_skull_mark(list, ImVec2(1110, 550), 22.0f);
}

void plain_frame()
{
    ImGui::SetNextWindowPos(ImVec2(40, 40));
    ImGui::SetNextWindowSize(ImVec2(600, 720));
    if (ImGui::Begin("Bulletin board and guild###board")) {
        ImGui::TextUnformatted("Choose your hero");
        ImGui::TextUnformatted("Humans of Kafkamur");
        ImGui::TextUnformatted("Centred");
        ImGui::Separator();
        ImGui::Button("Enter the world", ImVec2(-1, 0));
        ImGui::Button("Options", ImVec2(-1, 0));
        ImGui::SmallButton("Forgot password");
        ImGui::Selectable("Say", true);
        ImGui::Selectable("Guild", false);
        ImGui::TextUnformatted("Hero name");
        ImGui::InputText("##name", name, sizeof name);
    }
    ImGui::End();
}

template <void (*frame)()>
void run(benchmark::State& state)
{
    zorl::test::imgui_frame imgui;
    load_fonts((zorl::test::data_dir() / "assets").string());
    assets_root.clear(); // no GL context here, so no emblem: the logo is text only
    apply_style();
    for (int warm = 0; warm < 3; ++warm) {
        imgui.begin();
        frame();
        imgui.end();
    }
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        imgui.begin();
        frame();
        imgui.end();
    }
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
    release_title_logo();
}

BENCHMARK(run<kit_frame>)->Name("kit_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(run<plain_frame>)->Name("plain_imgui_frame")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
