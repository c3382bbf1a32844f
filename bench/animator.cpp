// One animator advance for a 64-joint rig playing a clip of 200 channels with 100 keys
// each (rotation, translation and scale on every joint): the per-frame cost of one
// animated character. Also counts heap allocations per advance, which should be zero.
#include "engine/model/animator.h"

#include "bench/alloc_counter.h"
#include "tests/support/humanoid_rig.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Joint and path both come from the channel's number. With 64 joints, channels 0 to 63 take path 0
// on each joint in turn, the next 64 path 1, the next 64 path 2, and 192 to 199 return to path 0
// on joints 0 to 7, which so carry two channels of that path. The skeleton needs at least one
// joint, as the count is a divisor.
std::shared_ptr<zorl::animation_clip> busy_clip(const zorl::skeleton& s, int channels, int keys)
{
    auto clip = std::make_shared<zorl::animation_clip>("busy");
    const int joints = static_cast<int>(s.joints.size());
    for (int c = 0; c < channels; ++c) {
        const int j = c % joints;
        const auto path = static_cast<zorl::channel_path>((c / joints) % 3);
        zorl::animation_sampler sampler;
        for (int k = 0; k < keys; ++k) {
            // Keys lie 0.04 s apart, so 100 of them end at 3.96 s, about 238 advances of 1/60 s.
            const float t = 0.04f * k;
            sampler.times.push_back(t);
            if (path == zorl::channel_path::rotation) {
                // Swings up to 1 radian either side of the joint's own rotation; c shifts the
                // phase, so channels differ.
                const glm::quat q = s.joints[j].rotation * glm::angleAxis(std::sin(t + c), glm::vec3(0, 1, 0));
                sampler.values.emplace_back(q.x, q.y, q.z, q.w);
            } else if (path == zorl::channel_path::translation) {
                // Values are four wide to hold a quaternion; translation and scale leave w at 0.
                sampler.values.emplace_back(s.joints[j].translation + glm::vec3(0.01f * std::sin(t * 3 + c)), 0.0f);
            } else {
                sampler.values.emplace_back(glm::vec3(1.0f + 0.05f * std::sin(t + c)), 0.0f);
            }
        }
        // The size before the push below is the index this sampler is about to get; pushing the
        // sampler first would leave the channel pointing one past it.
        clip->channels.push_back({j, path, static_cast<std::int32_t>(clip->samplers.size())});
        clip->samplers.push_back(std::move(sampler));
    }
    clip->update_duration();
    return clip;
}

void animator_advance(benchmark::State& state)
{
    zorl::test::rig_options o;
    o.fingers = 21; // 64 joints
    const auto skeleton = std::make_shared<zorl::skeleton>(zorl::test::make_humanoid_rig(o));
    const auto clip = busy_clip(*skeleton, 200, 100);
    zorl::animator a(skeleton, {clip});
    a.play("busy", true);
    a.advance(1.0f / 60.0f); // warm-up: every list at its size
    // Read after the warm-up, so building the rig and clip stays out of the count.
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        a.advance(1.0f / 60.0f);
        benchmark::DoNotOptimize(a.joint_matrix(10));
    }
    state.counters["joints"] = static_cast<double>(skeleton->joints.size());
    state.counters["channels"] = static_cast<double>(clip->channels.size());
    state.counters["allocs_per_advance"] = static_cast<double>(bench::allocations.load() - before) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(animator_advance)->Unit(benchmark::kMicrosecond);

// The same rig with an upper-body overlay on top of the main clip.
void animator_advance_with_overlay(benchmark::State& state)
{
    zorl::test::rig_options o;
    o.fingers = 21;
    const auto skeleton = std::make_shared<zorl::skeleton>(zorl::test::make_humanoid_rig(o));
    auto over = busy_clip(*skeleton, 200, 100);
    // busy_clip names its clip "busy" each time; the new name lets play and play_overlay pick
    // different clips.
    over->name = "cast";
    zorl::animator a(skeleton, {busy_clip(*skeleton, 200, 100), over});
    a.play("busy", true);
    a.play_overlay("cast", skeleton->find_joint("j_spine0"), true);
    a.advance(1.0f / 60.0f);
    for (auto _ : state) {
        a.advance(1.0f / 60.0f);
        benchmark::DoNotOptimize(a.joint_matrix(10));
    }
}
BENCHMARK(animator_advance_with_overlay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
