// One frame of the fight's sound and music: fight_sounds::update with 30 units
// casting looping spells (each loop's volume and pan worked out and sent) and the
// music controller choosing among 20 regions, against an audio player that does
// nothing; with the heap allocations a frame makes once warmed up (should be 0).
#include "bench/alloc_counter.h"

#include "engine/platform/audio.h"
#include "game/effects/fight_sounds.h"
#include "game/effects/music_controller.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Measures the time and heap allocations of a frame for the two sound systems, with silent_audio
// in place of a device. Each benchmark sets up its state, runs one update to get first-time work
// out of the way, and reads the allocation counter. It then loops over further updates and divides
// the counter's rise by the iterations. silent_audio hands out handles counting up from 1, so no
// two sounds share one.
class silent_audio : public zorl::audio {
public:
    silent_audio() : zorl::audio(no_device{}) {}
    handle play_sound(const std::string&, bool, float, float) override { return ++next; }
    void adjust_sound(handle, float, float) override {}
    void stop_sound(handle, float) override {}
    void play_music(const std::string&, float) override {}
    void stop_music(float) override {}
    void set_music_volume(float) override {}

private:
    handle next = 0;
};

void fight_sounds_update_30_loops(benchmark::State& state)
{
    zorl::test::temp_dir dir;
    dir.write("sounds/sounds.json", R"({"sounds": {"hum.cast": {"files": ["hum.wav"], "loop": true, "gap": 0}}})");
    silent_audio audio;
    vessarine::fight_sounds sounds(audio, dir.path().string());
    for (std::uint32_t unit = 1; unit <= 30; ++unit)
        sounds.start_cast(unit, "hum", glm::vec3(float(unit), 0.0f, 3.0f), 1e9f);
    sounds.update(0.016f);
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        sounds.set_listener(glm::vec3(1.0f, 0.0f, 2.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        // The tiny step keeps the casts far from their 1e9 length: a million frames add up to
        // about 1.
        sounds.update(1e-6f);
    }
    // The divisor falls back to 1 so that a run without iterations does not divide by zero.
    state.counters["allocs_per_frame"] =
        double(bench::allocations.load() - before) / double(state.iterations() ? state.iterations() : 1);
}

void music_update_20_regions(benchmark::State& state)
{
    silent_audio audio;
    vessarine::level l;
    for (int i = 0; i < 20; ++i) {
        vessarine::level::music_region r;
        r.id = "r" + std::to_string(i);
        r.track = "music/track_" + std::to_string(i) + ".ogg";
        r.position = glm::vec3(float(i) * 10.0f, 0.0f, 0.0f);
        // Radius 30 at a spacing of 10 makes the circles overlap: the position used below, x = 95
        // and z = 3, lies inside six of them, r7 to r12.
        r.radius = i == 0 ? 0.0f : 30.0f;
        l.music.push_back(r);
    }
    vessarine::music_controller music;
    music.set_regions(l, "assets");
    music.update(audio, glm::vec3(95.0f, 0.0f, 3.0f), 20.0f, 1.0f, 0.016f);
    const long long before = bench::allocations.load();
    // The position stays the same, so this is the cost of a steady frame, not of crossing between
    // regions.
    for (auto _ : state)
        music.update(audio, glm::vec3(95.0f, 0.0f, 3.0f), 20.0f, 1.0f, 0.016f);
    state.counters["allocs_per_frame"] =
        double(bench::allocations.load() - before) / double(state.iterations() ? state.iterations() : 1);
}

} // namespace

BENCHMARK(fight_sounds_update_30_loops);
BENCHMARK(music_update_20_regions);
BENCHMARK_MAIN();
