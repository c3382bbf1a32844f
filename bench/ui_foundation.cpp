// The interface's common ground under load: splitting chat lines into runs, one
// frame of the chat window over a full log (300 lines of 255 characters with 5 item
// links each), and cached icon lookups. Heap allocations per frame are counted.
// Peer figures: a frame of the same lines as plain TextUnformatted rows.
#include "engine/gpu/texture.h"
#include "game/items/item_defs.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_style.h"
#include "game/ui/chat_panel.h"
#include "game/ui/icon_cache.h"

#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vessarine;

// Clears first because item_defs() is a shared list and several benchmarks call this; without it
// the five items would pile up as duplicates. The ids are those that sample_line links to.
void sample_items()
{
    item_defs().clear();
    const char* ids[] = {"sword_golden", "copper_ring", "oak_staff", "short_bow", "amethyst_staff"};
    const rarity rarities[] = {rarity::legendary, rarity::rare, rarity::common, rarity::common, rarity::epic};
    for (int i = 0; i < 5; ++i) {
        item_def item;
        item.id = ids[i];
        item.name = std::string("Item ") + ids[i];
        item.rarity = rarities[i];
        item_defs().push_back(item);
    }
}

// 255 characters: words with five links spread through them.
std::string sample_line(int n)
{
    // Every id here must also be in sample_items.
    const char* links[] = {"[[sword_golden:3]]", "[[copper_ring]]", "[[oak_staff:1]]", "[[short_bow]]",
                           "[[amethyst_staff:2]]"};
    std::string text;
    int link = 0;
    while (text.size() < 255) {
        // Link k goes in once the text is longer than 45k + n % 7. For n = 0 the first link
        // follows one word, at 5 characters, and the second waits until the text passes 45. The n
        // % 7 term shifts the links a little from line to line.
        if (link < 5 && text.size() > static_cast<std::size_t>(link) * 45 + static_cast<std::size_t>(n % 7)) {
            text += links[link++];
            text += ' ';
        } else {
            text += "word ";
        }
    }
    // The loop stops between 255 and 259 characters. The last link starts soon after 186 at the
    // latest, so this cuts only plain words, never a link.
    text.resize(255);
    return text;
}

chat_panel& full_chat()
{
    static chat_panel chat = [] {
        chat_panel c;
        for (int i = 0; i < 300; ++i)
            c.log.add(chat_line{static_cast<std::uint8_t>(i % 5), "Player" + std::to_string(i % 17), sample_line(i),
                                i % 50 == 0});
        return c;
    }();
    return chat;
}

void split_300_lines(benchmark::State& state)
{
    sample_items();
    const chat_panel& chat = full_chat();
    std::vector<chat::text_run> runs;
    // Reserved before the counter is read, and the same vector serves every line, so its growth up
    // to 512 runs is not counted.
    runs.reserve(512);
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        std::size_t count = 0;
        for (const chat_line& line : chat.log.lines())
            count += chat::split_links_reusing(line.text, 0xffffffffu, runs, 0);
        benchmark::DoNotOptimize(count);
    }
    state.counters["allocs_per_pass"] = double(bench::allocations.load() - before) / double(state.iterations());
}

// One harness for both windows, so their figures differ only by the drawing: kit true draws the
// chat panel, false the plain rows.
template <bool kit>
void chat_frame(benchmark::State& state)
{
    sample_items();
    zorl::test::imgui_frame ui;
    ui.use_game_fonts();
    chat_panel& chat = full_chat();
    // The same rectangle as the plain window: 456 - 16 = 440 wide and 784 - 544 = 240 high.
    const auto kit_draw = [&] { chat.draw_window({{16, 544}, {456, 784}}); };
    const auto plain_draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(16, 544));
        ImGui::SetNextWindowSize(ImVec2(440, 240));
        ImGui::Begin("plain chat");
        for (const chat_line& line : chat.log.lines())
            ImGui::TextUnformatted(line.text.c_str(), line.text.c_str() + line.text.size());
        ImGui::End();
    };
    for (int warm = 0; warm < 3; ++warm) {
        ui.begin();
        kit ? kit_draw() : plain_draw();
        ui.end();
    }
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        ui.begin();
        kit ? kit_draw() : plain_draw();
        ui.end();
    }
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}

void icon_lookups_1000(benchmark::State& state)
{
    sample_items();
    const bool gl = zorl::test::gl_context::get() != nullptr;
    int made = 0;
    const unsigned char pixel[4] = {255, 255, 255, 255};
    // Stands in for loading: the name is ignored, and each call is counted even when there is no
    // GL context and the result is null.
    icon_cache icons("assets", [&](const std::string&) -> std::shared_ptr<zorl::texture> {
        ++made;
        return gl ? std::make_shared<zorl::texture>(pixel, 1, 1, 4, false, 0) : nullptr;
    });
    std::vector<std::string> ids;
    for (const item_def& item : item_defs())
        ids.push_back(item.id);
    for (const std::string& id : ids)
        icons.item_icon_id(id); // the first frame makes them
    const int made_first = made;
    for (auto _ : state) {
        std::uint32_t sum = 0;
        // The five ids take turns, so each is looked up 200 times per iteration.
        for (int i = 0; i < 1000; ++i)
            sum += icons.item_icon_id(ids[static_cast<std::size_t>(i) % ids.size()]);
        benchmark::DoNotOptimize(sum);
    }
    // Zero when the first pass made all the loader calls. Without a context it also shows whether
    // null results are asked for again.
    state.counters["textures_after_first"] = made - made_first;
    state.counters["gl"] = gl ? 1 : 0;
}

BENCHMARK(split_300_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(chat_frame<true>)->Name("chat_draw_300_lines")->Unit(benchmark::kMillisecond);
BENCHMARK(chat_frame<false>)->Name("plain_text_300_lines")->Unit(benchmark::kMillisecond);
BENCHMARK(icon_lookups_1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
