// The held items' hot paths: the item lookup over a table of 1,000 records, show()
// called every frame with an unchanged slot (time and heap allocations per call),
// and whole frames of 50 characters holding legendary lightning staves (three
// emitters each) through the 3D renderer in the tests' GL context (Mesa's software
// renderer under Xvfb), with the emitters' distance thinning on and off. Each frame
// waits for the picture (glFinish), so its real time is the frame's cost here.
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/items/held_item.h"
#include "game/items/item_defs.h"

#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"
#include "tests/support/held_item_gltf.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

void fill_table(int count)
{
    auto& table = vessarine::item_defs();
    table.clear();
    for (int i = 0; i < count; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "item_%04d", i);
        vessarine::item_def item;
        item.id = id;
        item.name = id;
        item.kind = vessarine::item_kind::staff;
        item.rarity = vessarine::rarity::legendary;
        item.element = vessarine::element::lightning;
        item.model = "items/staff.glb";
        item.hold.tip = 1.4f;
        table.push_back(item);
    }
}

// 10,000 lookups of the last of 1,000 ids per iteration.
void find_item_def_last_of_1000(benchmark::State& state)
{
    fill_table(1000);
    const std::string last = vessarine::item_defs().back().id;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(vessarine::find_item_def(last));
    }
    vessarine::item_defs().clear();
}

struct staff_scene {
    zorl::test::temp_dir assets;
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    std::shared_ptr<zorl::model_gltf> rig_model;
    std::vector<std::shared_ptr<zorl::gltf_instance_3d>> rigs;
    std::vector<std::unique_ptr<vessarine::held_item>> staves;

    explicit staff_scene(int characters)
    {
        fill_table(1);
        assets.write("items/staff.glb", zorl::test::rod_glb(1.4f, 0.035f, {0.45f, 0.3f, 0.2f, 1.0f}));
        assets.write("rig.glb", zorl::test::hand_rig_glb());
        rig_model = std::make_shared<zorl::model_gltf>((assets / "rig.glb").string());
        scene->set_shader(zorl::test::lit_shader());
        scene->camera()->set_position({0.0f, 2.0f, 6.0f});
        const glm::quat upright = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1));
        for (int i = 0; i < characters; ++i) {
            auto rig = rig_model->make_gltf_instance();
            scene->add_child(rig);
            // Ten across, rows going back 8 m each: the last rows are far enough to thin.
            rig->set_position({float(i % 10) * 1.6f - 7.2f, 0.0f, -float(i / 10) * 8.0f});
            auto staff = std::make_unique<vessarine::held_item>(scene, assets.path().string());
            staff->hang_on_rig(rig, "hand_r", "", {}, upright, true);
            staff->show({vessarine::item_defs().front().id, 1, 3, 0});
            rigs.push_back(rig);
            staves.push_back(std::move(staff));
        }
    }
    ~staff_scene()
    {
        staves.clear();
        for (const auto& rig : rigs)
            scene->remove_child(rig);
        vessarine::item_defs().clear();
    }
};

void held_item_show_unchanged(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    staff_scene s(1);
    const vessarine::bag_slot slot{vessarine::item_defs().front().id, 1, 3, 0};
    long long allocated = 0, calls = 0;
    for (auto _ : state) {
        const long long before = bench::allocations.load();
        for (int i = 0; i < 1000; ++i)
            s.staves[0]->show(slot);
        allocated += bench::allocations.load() - before;
        calls += 1000;
    }
    state.counters["allocations_per_1000"] = double(allocated) * 1000.0 / double(calls);
}

void staves_frame(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    const bool thinning = state.range(0) != 0;
    zorl::test::framebuffer target(1280, 800);
    staff_scene s(50);
    s.scene->set_viewport_size({1280.0f, 800.0f});
    for (const auto& staff : s.staves) {
        for (const auto& e : {staff->main_emitter(), staff->arc_emitter(), staff->cloud_emitter()})
            if (e)
                e->set_thinning(thinning);
    }
    zorl::renderer_3d renderer(nullptr);
    long long allocated = 0, posing_allocated = 0, frames = 0;
    const auto frame = [&] {
        const long long before = bench::allocations.load();
        for (const auto& staff : s.staves)
            staff->update(1.0f / 60);
        posing_allocated += bench::allocations.load() - before;
        renderer.render(s.scene, false);
        glFinish();
        allocated += bench::allocations.load() - before;
    };
    frame();
    allocated = posing_allocated = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocations_per_frame"] = double(allocated) / double(frames);
    // The held items' own share: posing 50 items with three emitters each.
    state.counters["posing_allocations"] = double(posing_allocated) / double(frames);
}

} // namespace

BENCHMARK(find_item_def_last_of_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(held_item_show_unchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(staves_frame)->ArgName("thinning")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
