// The per-frame cost of a worn skin and of the previews: skin_effects with 8 effects
// (particles, a model and a light each) on a humanoid, after 100 calls of set with the
// same skin and the frame's update; set_look with an unchanged look; and the side lookup
// in a catalogue of 64 skins. Heap allocations per frame are counted (all should be 0).
#include "game/front/character_preview.h"
#include "game/front/skin_catalogue.h"
#include "game/front/skin_effects.h"

#include "bench/alloc_counter.h"
#include "engine/scene/scene_3d.h"
#include "tests/game/front/front_test_support.h"
#include "tests/support/gl_context.h"
#include "tests/support/skin_catalogue_reset.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Three steady states are measured, each set up and, for the worn skin and the preview, run once
// before the allocation counter is read, so that first-time building stays out of the result. Each
// benchmark then repeats the same call with unchanged arguments and hands the earlier reading to
// per_frame_allocations, which divides the growth by the iterations. The counter covers the whole
// program, so anything allocated between the reading and that call is included.
void per_frame_allocations(benchmark::State& state, long long before)
{
    // At least 1, so that a run with no iterations doesn't divide by zero.
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations.load() - before) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void skin_effects_frame(benchmark::State& state)
{
    std::string why;
    if (!zorl::test::gl_context::get(&why)) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    zorl::test::temp_dir dir;
    const auto scene = std::make_shared<zorl::scene_3d>();
    const auto hero = front_test::mixamo_humanoid(dir, "hero.glb")->make_gltf_instance();
    scene->add_child(hero);
    const std::string crate = front_test::write_crate(dir, "crate.glb");
    vessarine::skin worn;
    const char* bones[] = {"mixamorig:Head", "mixamorig:RightHand", "mixamorig:LeftHand", "mixamorig:Hips"};
    for (int i = 0; i < 8; ++i) {
        vessarine::skin_effect effect;
        // Eight effects over four bones puts two on each: effects 1 and 5 share the right hand, at
        // heights 0.1 and 0.5.
        effect.bone = bones[i % 4];
        effect.offset = glm::vec3(0.0f, 0.1f * i, 0.0f);
        effect.style = "swirl";
        effect.model_path = crate;
        effect.light_range = 2.0f;
        effect.light_pulse = 0.3f;
        worn.effects.push_back(effect);
    }
    vessarine::skin_effects effects(scene);
    // The first set and update happen before the count starts, which leaves the loop with only the
    // repeated case.
    effects.set(hero, &worn);
    effects.update(1.0f / 60.0f);
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        // One iteration is 100 pairs of set and set_enabled plus one update, so the reported time
        // and allocations are for that whole group and not for a single call.
        for (int call = 0; call < 100; ++call) {
            effects.set(hero, &worn);
            effects.set_enabled(true);
        }
        effects.update(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    per_frame_allocations(state, before);
    state.counters["instances"] = static_cast<double>(effects.instances().size());
}

void preview_unchanged_look(benchmark::State& state)
{
    front_test::test_wardrobe wardrobe; // gives no model: the comparison is the same either way
    vessarine::character_preview preview(std::make_shared<zorl::scene_3d>(), &wardrobe, "assets", glm::vec3(0.0f),
                                         0.0f);
    vessarine::outfit worn{
        "warden_blade_of_the_north", 7, "tower_shield", 3, "plate_of_the_long_watch", "ember_mantle"};
    // Gives the preview its look once, so each call in the loop passes the same one again.
    preview.set_look("warrior", "humans", worn);
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        preview.set_look("warrior", "humans", worn);
        benchmark::ClobberMemory();
    }
    per_frame_allocations(state, before);
    // Read after the loop, so it also takes in whatever the first set_look did.
    state.counters["dressed"] = wardrobe.dressed;
}

void catalogue_find_for_side(benchmark::State& state)
{
    // Clears what an earlier load may have left, so the lookup sees just the 64 entries written
    // here.
    vessarine::test::forget_skin_catalogue();
    zorl::test::temp_dir dir;
    std::string text = "{\"skins\": [";
    // The comma goes before each entry but the first, which keeps the JSON valid: skin_0 has none
    // and skin_1 starts with one.
    for (int i = 0; i < 64; ++i)
        text += std::string(i ? "," : "") + "{\"id\": \"skin_" + std::to_string(i) +
            "\", \"ambience\": {\"effects\": [{\"bone\": \"mixamorig:Head\", \"light\": {}}]}}";
    text += "]}";
    dir.write("skins/catalog.json", text);
    vessarine::skin_catalogue::load(dir.path().string());
    // The id is that of the last entry written. The strings are built once out here, so that
    // making the arguments is neither timed nor counted.
    const std::string id = "skin_63", class_name = "warrior", side = "smorcs";
    const long long before = bench::allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::skin_catalogue::find_for_side(id, class_name, side));
    per_frame_allocations(state, before);
}

} // namespace

BENCHMARK(skin_effects_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(preview_unchanged_look);
BENCHMARK(catalogue_find_for_side);

BENCHMARK_MAIN();
