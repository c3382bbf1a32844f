// The font check that every TrueType face passes before the atlas sees it, on the
// faces the client ships (start-up checks eight loads of four files), beside reading
// the same bytes once (a plain pass over the file) for scale.
#include "game/main/ui/font_check.h"

#include "engine/files.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <string>

namespace {

std::string face(const char* name)
{
    return *zorl::files::read_from_disk((zorl::test::data_dir() / "assets/ui/fonts" / name).string());
}

const vessarine::ui::codepoint_ranges latin = {{0x20, 0xff}};

void check(benchmark::State& state, const char* name)
{
    const std::string bytes = face(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::ui::font_face_usable(bytes, latin));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void sum_bytes(benchmark::State& state)
{
    const std::string bytes = face("CrimsonPro-Regular.ttf");
    for (auto _ : state)
        benchmark::DoNotOptimize(std::accumulate(bytes.begin(), bytes.end(), 0u));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

BENCHMARK_CAPTURE(check, cinzel_regular, "Cinzel-Regular.ttf");
BENCHMARK_CAPTURE(check, cinzel_decorative_bold, "CinzelDecorative-Bold.ttf");
BENCHMARK_CAPTURE(check, crimson_pro_regular, "CrimsonPro-Regular.ttf");
BENCHMARK(sum_bytes);

} // namespace

BENCHMARK_MAIN();
