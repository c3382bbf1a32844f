// Reading, validating and writing a large level: a 512-tile terrain with sculpted
// heights and four painted layers, and 2,000 placed things (props, monster slots with
// drops, townsfolk, lights, blockers, portals). Reading is measured from the file's
// text (parsing included) and apart from it, beside the parse alone, so the cost of
// the walk over the document can be told from the JSON library's; writing is the
// document build and its pretty text.
#include "game/data/catalogue.h"
#include "game/level/level_reader.h"
#include "game/level/level_validation.h"
#include "game/level/level_writer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace {

// Builds one large level in memory and measures the ways between it, its JSON document and its
// text, and its validation. The level and its text are made once, on first use, and shared by the
// benchmarks, so they work on the same data. Subtracting parse_only from read_from_text gives
// roughly the cost of level_from_json, which read_from_document measures directly.
vessarine::level big_level()
{
    vessarine::level l;
    l.name = "big";
    auto& t = l.terrain;
    t.resolution = 512;
    // Samples sit at tile corners, so a side has one more than its tiles: 513 * 513 = 263,169. The
    // casts come first so that the product is computed in std::size_t.
    const std::size_t samples = std::size_t(t.resolution + 1) * std::size_t(t.resolution + 1);
    t.heightmap.resize(samples);
    for (std::size_t i = 0; i < samples; ++i)
        t.heightmap[i] = 8.0f * std::sin(float(i) * 0.001f);
    t.paint_layers = {{"grass", glm::vec3(0.3f, 0.6f, 0.2f), "textures/grass.png", 24},
                      {"dirt", glm::vec3(0.5f, 0.4f, 0.3f), "textures/dirt.png", 24},
                      {"rock", glm::vec3(0.5f), "textures/rock.png", 24},
                      {"sand", glm::vec3(0.9f, 0.8f, 0.6f), "textures/sand.png", 24}};
    // Four bytes per sample, in step with the four paint layers above; changing the number of
    // layers means changing this factor.
    t.paintmap.resize(samples * 4);
    for (std::size_t i = 0; i < t.paintmap.size(); ++i)
        t.paintmap[i] = std::uint8_t(i * 37);
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        // Rows of 50, 3 units apart: i = 123 lands at x = 69, z = 6.
        const glm::vec3 at(float(i % 50) * 3.0f, 0.0f, float(i / 50) * 3.0f);
        // Gives 400 things of each of the five kinds. As 50 is a multiple of 5, a kind keeps to
        // its own columns of the grid.
        switch (i % 5) {
        case 0:
            l.props.push_back({"prop_" + n, "props/tree.glb", at});
            break;
        case 1: {
            vessarine::level::monster_slot slot;
            slot.id = "slot_" + n;
            slot.position = at;
            slot.drops = {{"@rare"}, {"@junk"}};
            l.monster_slots.push_back(slot);
            break;
        }
        case 2: {
            vessarine::level::npc npc;
            npc.id = "npc_" + n;
            npc.position = at;
            l.npcs.push_back(npc);
            break;
        }
        case 3:
            l.lights.push_back({"light_" + n, at});
            break;
        default:
            l.blockers.push_back({"blocker_" + n, at});
            break;
        }
    }
    // Comes on top of the 2,000 things. The values are given by position, so they depend on the
    // order of the portal's fields.
    l.portals.push_back({"portal", "Out", {}, 3, glm::vec3(1.0f), 4, "town", "gate"});
    return l;
}

const vessarine::level& level_fixture()
{
    static const vessarine::level level = big_level();
    return level;
}

const std::string& level_text()
{
    // Indented by 2, as write_text does, so the reading benchmarks parse the same form of text
    // that it produces.
    static const std::string text = vessarine::level_to_json(level_fixture()).dump(2);
    return text;
}

void parse_only(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(level_text()));
    // Lets the library report bytes per second: iterations times the length of the text.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(level_text().size()));
}
BENCHMARK(parse_only)->Unit(benchmark::kMillisecond);

void read_from_text(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::level_from_json(nlohmann::json::parse(level_text())));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(level_text().size()));
}
BENCHMARK(read_from_text)->Unit(benchmark::kMillisecond);

void read_from_document(benchmark::State& state)
{
    // Parsed before the loop, so only the walk over the finished document is timed.
    const nlohmann::json document = nlohmann::json::parse(level_text());
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::level_from_json(document));
}
BENCHMARK(read_from_document)->Unit(benchmark::kMillisecond);

void validate(benchmark::State& state)
{
    vessarine::catalogue_entry kind;
    kind.name = "armabee";
    // The catalogue is shared state outside this function: the assignment replaces whatever it
    // held with this one entry, and the clear after the loop leaves it empty, not as it was.
    vessarine::catalogue() = {kind};
    const vessarine::level& level = level_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::validate_level(level, ""));
    vessarine::catalogue().clear();
}
BENCHMARK(validate)->Unit(benchmark::kMillisecond);

void write_text(benchmark::State& state)
{
    const vessarine::level& level = level_fixture();
    // Times both halves of writing together, building the document and formatting it.
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::level_to_json(level).dump(2));
}
BENCHMARK(write_text)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
