// One frame of the store, closed (what every frame in the world costs) and open over
// twenty offers with badges, and one frame of the appearance panel over eight owned
// skins, in the game's fonts and theme, with heap allocations per frame counted.
#include "game/front/appearance_panel.h"
#include "game/front/skin_catalogue.h"
#include "game/front/store_panel.h"

#include "bench/alloc_counter.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/skin_catalogue_reset.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace vessarine;

// A signed-in account (its token names a subject) owning eight skins.
class bench_client : public store_link {
public:
    std::string web_token() const override { return "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhY2N0IDcrIn0.c2ln"; }
    std::vector<std::string> skins_owned() const override { return owned; }
    // One of the eight skins appearance_frame writes, but not a store offer, since the skins there
    // start at skin_4.
    std::string skin_worn() const override { return "skin_3"; }
    // Same id and number as the first offer in filled_store: boost_0 at level 20 + 0.
    std::vector<net::boost> boosts_owned() const override { return {{"boost_0", 20}}; }
    std::string hero_class() const override { return "warrior"; }
    void send_wear_skin(const std::string&) override {}
    void send_token_refresh(const std::string&) override {}

    // skins_owned returns this by value, so a copy taken while drawing counts towards that frame's
    // allocations.
    std::vector<std::string> owned;
};

// Calls draw once per ImGui frame, between begin and end. The allocation counter is read only
// after three unmeasured frames, so first-use work such as creating windows stays out of the
// average.
void frames(benchmark::State& state, const std::function<void()>& draw, zorl::test::imgui_frame& ui)
{
    for (int warm = 0; warm < 3; ++warm) {
        ui.begin();
        draw();
        ui.end();
    }
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        ui.begin();
        draw();
        ui.end();
    }
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}

// Offers 0 to 3 are boosts at levels 20 to 23, and 4 to 19 are skins at level 0. It only appends,
// so store and client must start empty for the counts to hold.
void filled_store(store_panel& store, bench_client& client)
{
    // A loopback address, so a request to it would not leave this machine.
    store.set_site("http://127.0.0.1:9");
    store.catalogue_loaded = true;
    std::string products = R"({"products": [)";
    for (int i = 0; i < 20; ++i) {
        store_panel::offer o;
        o.id = (i < 4 ? "boost_" : "skin_") + std::to_string(i);
        o.name = "Sample Offer " + std::to_string(i);
        o.description = "A description long enough to wrap once in the list column of the store.";
        o.level = i < 4 ? 20 + i : 0;
        // True for offers 6, 9, 12, 15 and 18. The client is a warrior, so these five name a class
        // other than its own.
        o.class_name = i % 3 == 0 && i >= 4 ? "priest" : "";
        store.offers.push_back(o);
        products += (i ? ",\"" : "\"") + o.id + "\"";
        // Offers 4 to 11, which makes eight owned skins among the sixteen on offer.
        if (i >= 4 && i < 12)
            client.owned.push_back(o.id);
    }
    // Both badges fall on owned skins, and the second gives no tone, so both forms of badge entry
    // are present.
    products += R"(], "badges": {"skin_5": {"text": "NEW", "tone": "ember"}, "skin_6": {"text": "SALE"}}})";
    store.apply_on_sale(products);
}

void store_closed_frame(benchmark::State& state)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    ui.use_game_fonts();
    store_panel store;
    bench_client client;
    filled_store(store, client);
    frames(
        state, [&] { store.draw(ImVec2(1280, 800), client); }, ui);
}

void store_open_frame(benchmark::State& state)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    ui.use_game_fonts();
    store_panel store;
    bench_client client;
    filled_store(store, client);
    store.open = true; // open without the opening's fetch and refresh
    store.token_refresh_asked = true;
    frames(
        state, [&] { store.draw(ImVec2(1280, 800), client); }, ui);
}

void appearance_frame(benchmark::State& state)
{
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    ui.use_game_fonts();
    // A catalogue of eight skins in a folder of its own.
    char folder[] = "/tmp/store_frame_XXXXXX";
    // mkdtemp replaces the X's in place, which is why folder is a writable array and is used as
    // the path from here on.
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::filesystem::create_directories(std::string(folder) + "/skins");
    std::string catalogue = R"({"skins": [)";
    bench_client client;
    for (int i = 0; i < 8; ++i) {
        const std::string id = "skin_" + std::to_string(i);
        catalogue += (i ? "," : "") + std::string(R"({"id": ")") + id + R"(", "name": "Sample Skin )" +
            std::to_string(i) + "\"}";
        client.owned.push_back(id);
    }
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before load reads it.
    std::ofstream(std::string(folder) + "/skins/catalog.json") << catalogue << "]}";
    vessarine::test::forget_skin_catalogue();
    skin_catalogue::load(folder);
    // Deleted before the frames start, so repeated runs of this function leave no folders behind.
    std::filesystem::remove_all(folder);
    appearance_panel panel;
    panel.open("Tailor");
    frames(
        state, [&] { panel.draw(ImVec2(1280, 800), client, nullptr, "warrior", "humans", outfit{}); }, ui);
}

} // namespace

BENCHMARK(store_closed_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(store_open_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(appearance_frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
