// The glow post-process alone on a 1280 by 800 frame, as the client's window gets
// it: bloom::begin, a frame of a few patches cleared into the scene target,
// bloom::end (bright pass, the blur passes, composite onto the window) and a
// glFinish, so that the software rasteriser's work is inside the time. Arguments:
// blur passes (the client's default is 4; 0 runs the same frame without bloom, for
// the cost of the clears and the finish alone), and whether the patches are above
// the threshold (1) or all below it (0). Reported also: the CPU time of all the
// process's threads a frame (cpu_ms), which the machine's other load disturbs less
// than the wall time.
//
// Run under xvfb-run -a -s "-screen 0 1280x1024x24" with LP_NUM_THREADS set and the
// cores fixed (taskset); compare the runs of one invocation only.
#include "engine/platform/window_glfw.h"
#include "engine/render/bloom.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>

namespace {

constexpr int frame_width = 1280;
constexpr int frame_height = 800;

double process_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// A dim frame with a few patches, above the glow's threshold or, as in the client's
// day-lit frames, all below it.
void draw_patches(bool bright)
{
    glClearColor(0.2f, 0.25f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < 8; ++i) {
        glScissor(100 + 140 * i, 150 + 60 * (i % 4), 40, 30);
        if (bright)
            glClearColor(2.0f + float(i), 1.5f, 1.0f, 1.0f);
        else
            glClearColor(0.8f, 0.7f, 0.5f + 0.05f * float(i), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

// One window for every run: the window system is set up once a program.
zorl::window_glfw& the_window()
{
    static const std::unique_ptr<zorl::window_glfw> window = [] {
        std::filesystem::current_path(zorl::test::binary_dir());
        auto made = std::make_unique<zorl::window_glfw>(frame_width, frame_height, "bloom");
        made->set_vsync(false);
        return made;
    }();
    return *window;
}

void bloom_frame(benchmark::State& state)
{
    try {
        the_window();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const int passes = int(state.range(0));
    const bool bright = state.range(1) != 0;
    {
        zorl::bloom bloom;
        bloom.set_passes(passes);
        auto frame = [&] {
            const bool bloomed = passes > 0 && bloom.begin(frame_width, frame_height);
            draw_patches(bright);
            if (bloomed)
                bloom.end();
            glFinish();
        };
        for (int i = 0; i < 5; ++i)
            frame();
        const double cpu_before = process_cpu_ms();
        for (auto _ : state)
            frame();
        state.counters["cpu_ms"] = (process_cpu_ms() - cpu_before) / double(state.iterations());
    }
}

} // namespace

BENCHMARK(bloom_frame)
    ->ArgsProduct({{0, 1, 4}, {1, 0}})
    ->ArgNames({"passes", "bright"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
