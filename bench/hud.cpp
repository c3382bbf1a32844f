// The HUD's 2D pass with 300 units in view: nameplates (a glossy meter and two curse
// squares each), the player and target frames, the action bar and the experience
// meter, in a real GL context (the tests' hidden window under Xvfb). "_no_draw"
// stands in for glDrawElements so that the figure is the CPU cost of building the
// pass (quads, batches, uploads) without Mesa's software rasteriser; the other run
// includes the draws. Heap allocations per frame are counted once warm.
#include "engine/render/renderer_2d.h"
#include "engine/scene/camera.h"
#include "game/ui/hud_panel.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/world_units.h"

#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"
#include "tests/support/imgui_frame.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <memory>

namespace {
bool skip_draws = false;
using draw_elements_fn = void (*)(GLenum, GLsizei, GLenum, const void*);
draw_elements_fn real_draw_elements = nullptr;
} // namespace

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (!real_draw_elements)
        real_draw_elements = reinterpret_cast<draw_elements_fn>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (!skip_draws)
        real_draw_elements(mode, count, type, indices);
}

namespace {

using namespace vessarine;

constexpr int width = 1280, height = 800;

struct scene {
    // The HUD lays its pieces out by ImGui's style, so a context must be current.
    zorl::test::imgui_frame ui{ImVec2(float(width), float(height))};
    zorl::test::framebuffer target{width, height};
    std::shared_ptr<zorl::renderer_2d> renderer =
        std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    hud_panel hud{renderer};
    std::shared_ptr<player> hero =
        std::make_shared<player>(character_class_id::magician, nullptr, faction::humans, nullptr);
    world_units units;
    std::shared_ptr<zorl::camera> camera = std::make_shared<zorl::camera>();
    scene()
    {
        units.add(hero);
        for (int i = 0; i < 300; ++i) {
            const glm::vec3 at(float(i % 30) * 2.0f - 30.0f, float(i / 30) * 1.5f - 5.0f, -10.0f - float(i % 7) * 6.0f);
            auto m = std::make_shared<monster>("rat", nullptr, at, "", "", "", "", "", 100, 1);
            m->set_health(float(20 + i % 80));
            status_effect curse;
            curse.kind = status_kind::affliction;
            curse.id = "venom";
            curse.seconds_left = 30;
            m->effects().add(curse);
            curse.kind = status_kind::frailty;
            curse.id = "rot";
            m->effects().add(curse);
            units.add(m);
        }
        hero->set_target(units.all()[5]);
        camera->set_position({0, 2, 8});
        hud.set_level(12, 300, 1000);
    }
};

template <bool draws>
void hud_2d_300_units(benchmark::State& state)
{
    static scene* s = zorl::test::gl_context::get() ? new scene : nullptr;
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    skip_draws = !draws;
    s->target.bind();
    glViewport(0, 0, width, height);
    const auto frame = [&] {
        s->hud.draw_2d({width, height}, *s->hero, s->units, s->camera, s->hero->target().get(), -1);
    };
    frame(); // warm
    frame();
    glFinish();
    const long long before = bench::allocations.load();
    for (auto _ : state)
        frame();
    glFinish();
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
    state.counters["draw_calls"] = double(s->renderer->last_draw_calls());
    skip_draws = false;
}

BENCHMARK(hud_2d_300_units<false>)->Name("hud_2d_300_units_no_draw")->Unit(benchmark::kMillisecond);
BENCHMARK(hud_2d_300_units<true>)->Name("hud_2d_300_units")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
