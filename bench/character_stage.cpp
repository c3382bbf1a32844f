// Loading the character stage: a stage level of 120 m terrain with 2 large buildings
// and 60 small props (12 generated models), loaded slice by slice from its file into
// an empty stage, as the front screen's loop does. Reports, in milliseconds per load,
// the level step (reading the file and building everything but the props) and the
// largest build step, and the number of slices. Needs a GL context (an X display).
#include "engine/scene/scene_3d.h"
#include "game/front/character_stage.h"
#include "game/level/level_writer.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

struct fixture {
    zorl::test::temp_dir assets;
    zorl::test::temp_dir levels;

    fixture()
    {
        for (int i = 0; i < 12; ++i)
            assets.write(
                "props/prop_" + std::to_string(i) + ".gltf",
                zorl::test::box_gltf({0.5f, 0.4f, 0.3f}, 0.4f + 0.05f * float(i), 0.5f, 1.0f + 0.2f * float(i)));
        assets.write("buildings/hall.gltf", zorl::test::box_gltf({0.6f, 0.3f, 0.2f}, 4.0f, 6.0f, 8.0f));
        vessarine::level l;
        l.terrain.size = 120;
        l.terrain.resolution = 64;
        l.spawns = {{"start", glm::vec3(0.0f), 0.0f, ""}};
        for (int i = 0; i < 2; ++i) {
            struct vessarine::level::prop p;
            p.model = "buildings/hall.gltf";
            p.position = {-20.0f + 40.0f * float(i), 0.0f, -30.0f};
            l.props.push_back(p);
        }
        for (int i = 0; i < 60; ++i) {
            struct vessarine::level::prop p;
            p.model = "props/prop_" + std::to_string(i % 12) + ".gltf";
            p.position = {float(i % 10) * 6.0f - 30.0f, 0.0f, float(i / 10) * 6.0f - 20.0f};
            l.props.push_back(p);
        }
        std::filesystem::create_directories(levels / "stages");
        vessarine::save_level(l, (levels / "stages/humans.json").string());
        vessarine::save_level(l, (levels / "stages/smorcs.json").string());
    }
};

void stage_load(benchmark::State& state)
{
    std::string why;
    if (!zorl::test::gl_context::get(&why)) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    fixture f;
    zorl::test::console_capture quiet;
    vessarine::character_stage stage(nullptr, nullptr, f.assets.path().string(), f.levels.path().string());
    using clock = std::chrono::steady_clock;
    double level_ms = 0, largest_build_ms = 0, slices = 0;
    for (auto _ : state) {
        stage.unload();
        auto& shown = const_cast<vessarine::character_stage::backdrop&>(stage.backdrop_at(0));
        bool first = true;
        while (!shown.hero) {
            const auto start = clock::now();
            stage.load_step(shown);
            const double ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
            if (first) {
                level_ms += ms;
                first = false;
            } else if (!shown.hero) { // a build step, not the hero step
                largest_build_ms = std::max(largest_build_ms, ms);
            }
            slices += 1;
        }
        benchmark::DoNotOptimize(stage.scene());
    }
    const double n = double(state.iterations());
    state.counters["level_step_ms"] = level_ms / n;
    state.counters["largest_build_step_ms"] = largest_build_ms;
    state.counters["steps_per_load"] = slices / n;
}
BENCHMARK(stage_load)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
