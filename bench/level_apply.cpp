// Applying whole levels: a level of 300 props (20 generated models), 30 townsfolk
// (two villager kinds), 8 lights (half with flames), 2 portals and 2 water areas,
// applied into a fresh level scene (every model read and measured once) and applied
// again into a scene whose caches are warm (nothing read). The file reads are
// counted at the file layer, and the time between progress reports is summed by
// step (terrain, scenery, lights, townsfolk, portals/water/blockers/sky), in
// milliseconds per application. Needs a GL context (an X display).
#include "engine/files.h"
#include "engine/scene/scene_3d.h"
#include "engine/stopwatch.h"
#include "game/level/level_scene.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>

namespace {

// Times level_scene::apply_level on one generated level. The fixture writes its models to a
// temporary folder, a counting file source tallies the reads, and apply_timed turns the scene's
// progress texts into per-step totals in step_times. Both benchmarks check for a GL context first,
// install the source before the level scene is built, and take it out again before report divides
// the totals by the number of levels applied.
class counting_source : public zorl::files::source {
public:
    std::optional<std::string> read(const std::string& path) override
    {
        // Relaxed order is enough: only the total matters, and no other data is published through
        // it. A read that fails is counted too.
        reads.fetch_add(1, std::memory_order_relaxed);
        return zorl::files::read_from_disk(path);
    }
    // Reads the whole file to answer, but leaves the counter alone, so an existence check does not
    // show up as a read.
    bool exists(const std::string& path) override { return zorl::files::read_from_disk(path).has_value(); }
    std::atomic<long long> reads{0};
};

constexpr int model_count = 20;

struct fixture {
    zorl::test::temp_dir assets;
    std::shared_ptr<counting_source> source = std::make_shared<counting_source>();
    vessarine::level level;

    fixture()
    {
        for (int i = 0; i < model_count; ++i)
            assets.write(
                "props/prop_" + std::to_string(i) + ".gltf",
                zorl::test::box_gltf({0.5f, 0.4f, 0.3f}, 0.5f + 0.05f * float(i), 0.5f, 1.0f + float(i) * 0.2f));
        for (const char* villager : {"characters/Wizard.gltf", "characters/Cleric.gltf"})
            assets.write(villager, zorl::test::box_gltf({0.3f, 0.3f, 0.8f}, 0.4f, 0.4f, 2.0f, -0.9f, 0.0f, {"Idle"}));

        level.terrain.size = 300;
        level.terrain.resolution = 96;
        for (int i = 0; i < 300; ++i) {
            struct vessarine::level::prop p;
            // 7 and 20 share no factor, so any 20 props in a row use all 20 models (0, 7, 14, 1,
            // ...), and 300 props use each model 15 times.
            p.model = "props/prop_" + std::to_string((i * 7) % model_count) + ".gltf";
            // A grid of 20 columns and 15 rows, 10 units apart: prop 45 is in column 5, row 2, at
            // x = -50, z = -55.
            p.position = {float(i % 20) * 10.0f - 100.0f, 0.0f, float(i / 20) * 10.0f - 75.0f};
            p.rotation = {0.0f, float(i * 37 % 360), 0.0f};
            p.bottom_on_ground = i % 3 == 0;
            level.props.push_back(p);
        }
        for (int i = 0; i < 30; ++i) {
            struct vessarine::level::npc n;
            n.id = "npc_" + std::to_string(i);
            n.kind = i % 2 ? "villager_wizard" : "villager_cleric";
            n.on_ground = true;
            n.position = {float(i) * 3.0f - 45.0f, 0.0f, 20.0f};
            level.npcs.push_back(n);
        }
        for (int i = 0; i < 8; ++i) {
            struct vessarine::level::light l;
            l.id = "light_" + std::to_string(i);
            l.flame = i % 2 ? 1.0f : 0.0f;
            l.position = {float(i) * 12.0f - 40.0f, 2.0f, -10.0f};
            level.lights.push_back(l);
        }
        level.portals.resize(2);
        level.water.resize(2);
        level.water[1].shape = vessarine::area_shape::rectangle;
    }
};

// Seconds between reports, summed by the step the earlier report began.
struct step_times {
    // Totals over all applications timed with this object; report turns them into averages.
    std::map<std::string, double> seconds;
    // Empty while no interval is open: before the first report and after the closing mark.
    std::string step;
    std::chrono::steady_clock::time_point since;

    // Matches the scene's progress texts by wording, some by prefix because more may follow. A
    // text that is reworded there falls through to "rest" without an error, and its time moves
    // with it.
    static std::string step_of(const std::string& text)
    {
        if (text.rfind("Loading terrain", 0) == 0 || text == "Unloading the last level" ||
            text == "Loading the horizon wall")
            return "terrain";
        if (text.rfind("Loading scenery", 0) == 0)
            return "scenery";
        if (text == "Loading lights")
            return "lights";
        if (text.rfind("Loading townsfolk", 0) == 0)
            return "townsfolk";
        return "rest";
    }
    // Charges the time since the last mark to the step that mark opened, then opens the next.
    // Marks "terrain" at 0 ms and "scenery" at 5 ms add 5 ms to terrain.
    void mark(const std::string& next)
    {
        const auto now = std::chrono::steady_clock::now();
        // With no step open, since holds no useful start, so nothing is added.
        if (!step.empty())
            seconds[step] += std::chrono::duration<double>(now - since).count();
        step = next;
        since = now;
    }
};

void apply_timed(vessarine::level_scene& scene, const vessarine::level& level, step_times& times)
{
    scene.apply_level(level, [&](float, const std::string& text) { times.mark(step_times::step_of(text)); });
    // Closes the last step, which no further report would end, and leaves none open, so time spent
    // between applications is not charged.
    times.mark("");
}

void report(benchmark::State& state, const step_times& times, long long reads, long long levels)
{
    for (const auto& [step, seconds] : times.seconds)
        state.counters[step + "_ms"] = 1000.0 * seconds / static_cast<double>(levels);
    state.counters["reads_per_level"] = static_cast<double>(reads) / static_cast<double>(levels);
}

void apply_cold(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    fixture f;
    zorl::files::set_source(f.source);
    auto scene = std::make_shared<zorl::scene_3d>();
    step_times times;
    long long levels = 0;
    for (auto _ : state) {
        // A new level scene per iteration starts without cached models, while the 3D scene under
        // it is shared. Building and clearing it count in the benchmark's time but not in the step
        // counters.
        vessarine::level_scene placed(scene, f.assets.path().string());
        apply_timed(placed, f.level, times);
        placed.clear();
        ++levels;
    }
    zorl::files::set_source(nullptr);
    report(state, times, f.source->reads.load(), levels);
}
BENCHMARK(apply_cold)->Unit(benchmark::kMillisecond);

void apply_again(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    fixture f;
    zorl::files::set_source(f.source);
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::level_scene placed(scene, f.assets.path().string());
    step_times warm_up;
    // Fills the caches; its times go to a separate object that is never reported.
    apply_timed(placed, f.level, warm_up);
    // Taken after the warm-up, so that the reads it made can be subtracted below.
    const long long before = f.source->reads.load();
    step_times times;
    long long levels = 0;
    for (auto _ : state) {
        // Applies over the level already in place, with no clear between, so a reported unloading
        // of the old level counts as terrain.
        apply_timed(placed, f.level, times);
        ++levels;
    }
    placed.clear();
    zorl::files::set_source(nullptr);
    report(state, times, f.source->reads.load() - before, levels);
}
BENCHMARK(apply_again)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
