// Dressing a character: wardrobe::dress on a body that is already loaded and has borrowed
// its clips (the common case: every avatar, preview and statue after the first), against
// the first dressing of a fresh wardrobe, which loads both rigs and retargets the lent
// clips. The cached dressing still matches the two rigs and corrects each hand's grip on
// every call. Needs a GL context (model loading uploads meshes): run it under xvfb-run.
#include "game/front/looks.h"
#include "game/front/wardrobe.h"

#include "tests/support/character_rigs.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The looks of the test fixtures, with a grip per weapon kind to correct as well.
const zorl::test::temp_dir& assets()
{
    static const auto made = [] {
        auto dir = std::make_unique<zorl::test::temp_dir>();
        zorl::test::write_character_rigs(*dir);
        dir->write("characters/looks.json", R"({"classes": {"warrior": {
            "animations": ["rigs/anim.glb"], "models": {"humans": {"common": "bodies/hero.glb"}},
            "weapon_bone": "mixamorig:hand.l", "offhand_bone": "mixamorig:hand.h",
            "grips": {"weapon": {"sword": {}, "axe": {}, "bow": {}}, "offhand": {"shield": {}, "book": {}}}}}})");
        return dir;
    }();
    return *made;
}

// Loader and wardrobe lines would flood the figures: standard output goes to /dev/null.
class quiet_stdout {
public:
    quiet_stdout()
    {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    ~quiet_stdout()
    {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, 1);
            ::close(saved_);
        }
    }

private:
    int saved_ = -1;
};

bool have_gl(benchmark::State& state)
{
    std::string why;
    if (zorl::test::gl_context::get(&why))
        return true;
    state.SkipWithError(("no GL context: " + why).c_str());
    return false;
}

void dress_cached_body(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    vessarine::looks::load(assets().path().string());
    vessarine::wardrobe closet(assets().path().string());
    quiet_stdout quiet;
    closet.dress(vessarine::character_class_id::warrior, vessarine::faction::humans, vessarine::rarity::common, "");
    for (auto _ : state) {
        auto dressed = closet.dress(vessarine::character_class_id::warrior, vessarine::faction::humans,
                                    vessarine::rarity::common, "");
        benchmark::DoNotOptimize(dressed.weapon_rig.orientation);
    }
}
BENCHMARK(dress_cached_body)->Unit(benchmark::kMicrosecond);

// The peer: the class definition with its looks applied, which every dressing copies.
void setup_for_alone(benchmark::State& state)
{
    vessarine::looks::load(assets().path().string());
    for (auto _ : state) {
        auto definition = vessarine::looks::setup_for(vessarine::character_class_id::warrior,
                                                      vessarine::faction::humans, vessarine::rarity::common);
        benchmark::DoNotOptimize(definition.model_path);
    }
}
BENCHMARK(setup_for_alone)->Unit(benchmark::kMicrosecond);

void first_dressing_with_borrowing(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    vessarine::looks::load(assets().path().string());
    quiet_stdout quiet;
    for (auto _ : state) {
        vessarine::wardrobe closet(assets().path().string());
        auto dressed = closet.dress(vessarine::character_class_id::warrior, vessarine::faction::humans,
                                    vessarine::rarity::common, "");
        benchmark::DoNotOptimize(dressed.model);
    }
}
BENCHMARK(first_dressing_with_borrowing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
