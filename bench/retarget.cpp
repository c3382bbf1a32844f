// retarget_clip for a 2-second clip at 30 keys per second on a 60-joint rig, onto a rig of
// another shape (no clavicles or toes, bigger, arms in an A pose): the cost of readying one
// borrowed clip when a character is built. Matching the rigs is measured beside it.
#include "engine/model/retarget.h"

#include "tests/support/humanoid_rig.h"

#include <benchmark/benchmark.h>

namespace {

struct rigs {
    zorl::skeleton from;
    zorl::skeleton to;
    std::shared_ptr<zorl::animation_clip> clip;
};

rigs make_rigs()
{
    zorl::test::rig_options src;
    src.fingers = 19; // 60 joints
    src.twisted_rest = true;
    zorl::test::rig_options dst;
    dst.prefix = "d_";
    dst.fingers = 19;
    dst.clavicles = false;
    dst.toes = false;
    dst.spine_joints = 2;
    dst.armature = true;
    dst.size = 1.4f;
    dst.arm_droop_degrees = 45.0f;
    rigs r{zorl::test::make_humanoid_rig(src), zorl::test::make_humanoid_rig(dst), nullptr};
    r.clip = zorl::test::make_wave_clip(r.from, "walk", 2.0f, 30.0f);
    return r;
}

void retarget_clip(benchmark::State& state)
{
    const rigs r = make_rigs();
    const auto map = zorl::match_humanoid_joints(r.from, r.to);
    for (auto _ : state) {
        auto out = zorl::retarget_clip(*r.clip, r.from, r.to, map);
        benchmark::DoNotOptimize(out.get());
    }
    state.counters["source_joints"] = static_cast<double>(r.from.joints.size());
    state.counters["keys"] = static_cast<double>(r.clip->samplers.front().times.size());
}
BENCHMARK(retarget_clip)->Unit(benchmark::kMillisecond);

void match_humanoid_joints(benchmark::State& state)
{
    const rigs r = make_rigs();
    for (auto _ : state) {
        auto map = zorl::match_humanoid_joints(r.from, r.to);
        benchmark::DoNotOptimize(map.data());
    }
}
BENCHMARK(match_humanoid_joints)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
