/*
 * Pins down how JSON text becomes a level: which values are converted, clamped, replaced by
 * defaults, dropped or refused. The first tests call the typed readers directly; the next parse
 * short documents with read and compare the level that level_from_json returns. The
 * level_files_test cases go through load_level and read_level_summary with file contents held in
 * memory, which brings in paths in messages, broken text and missing files. Ground data that does
 * not fit is reported in load_problems while the level still loads, whereas a newer format or a
 * non-number inside a vector throws.
 */
#include "game/level/level_reader.h"

#include "tests/game/level/level_test_support.h"
#include "tests/support/cuts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <functional>
#include <string>

namespace {

using nlohmann::json;
using vessarine::level;
using vessarine::level_from_json;

// Goes straight to level_from_json, so a failure message here has no "could not parse level"
// prefix with a path; load_level adds that.
level read(const std::string& text) { return level_from_json(json::parse(text)); }

// The message a read fails with, or "" when it succeeds.
std::string failure_of(const std::function<void()>& run)
{
    // The read is passed in as a function so that it throws inside this try. Something not derived
    // from std::exception would escape and fail the test.
    try {
        run();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// The level an empty document gives: the defaults, with the sky made from the
// default clear colour.
level empty_document_level()
{
    level l;
    // The factors 0.45, 0.6 and 0.95 apply per channel to the clear colour (0.05, 0.05, 0.07). The
    // horizon takes that colour unchanged, and the ground takes 0.6 of it in all channels.
    l.sky.zenith = {0.45f * 0.05f, 0.6f * 0.05f, 0.95f * 0.07f};
    l.sky.horizon = {0.05f, 0.05f, 0.07f};
    l.sky.ground = {0.6f * 0.05f, 0.6f * 0.05f, 0.6f * 0.07f};
    return l;
}

TEST(level_typed_readers, numbers_flags_and_strings_each_take_their_own_types)
{
    // Fractions are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. Numbers out of range stop
    // at the nearest limit of the target type: 1e30 fits a float but becomes INT32_MAX as an int,
    // and -1e300 becomes the lowest float.
    const json doc = json::parse(R"({"f": 3.9, "n": -3.9, "t": true, "s": "3", "big": 1e30, "small": -1e300,
        "huge": 18446744073709551615, "whole": 12})");
    struct row {
        const char* key;
        std::int32_t as_int;
        float as_float;
        // Differs from the other two readers on flags: true is 1 for json_int and json_float, but
        // json_int64 returns the fallback.
        std::int64_t as_int64;
    };
    const row rows[] = {
        {"f", 3, 3.9f, 3},
        {"n", -3, -3.9f, -3},
        {"t", 1, 1.0f, -7},
        {"s", -7, -7.0f, -7},
        {"missing", -7, -7.0f, -7},
        {"big", INT32_MAX, 1e30f, INT64_MAX},
        {"small", INT32_MIN, -3.4028234663852886e38f, INT64_MIN},
        {"huge", INT32_MAX, 1.8446744e19f, INT64_MAX},
        {"whole", 12, 12.0f, 12},
    };
    // The fallback -7 matches no converted value in the table, so a row shows whether the reader
    // converted the value or gave up on it.
    for (const row& r : rows) {
        EXPECT_EQ(vessarine::json_int(doc, r.key, -7), r.as_int) << r.key;
        EXPECT_EQ(vessarine::json_float(doc, r.key, -7), r.as_float) << r.key;
        EXPECT_EQ(vessarine::json_int64(doc, r.key, -7), r.as_int64) << r.key;
    }
    EXPECT_FALSE(vessarine::json_bool(json::parse(R"({"b": 1})"), "b", false)) << "a number is not a flag";
    EXPECT_TRUE(vessarine::json_bool(json::parse(R"({"b": true})"), "b", false));
    EXPECT_EQ(vessarine::json_string(json::parse(R"({"s": 5})"), "s", "d"), "d");
    EXPECT_EQ(vessarine::json_string(json::parse(R"({"s": "x"})"), "s", "d"), "x");
    // A document that is not an object acts like one without the key: the fallback comes back and
    // nothing is thrown.
    for (const char* not_object : {"[1]", "null", "\"s\"", "4"}) {
        EXPECT_EQ(vessarine::json_int(json::parse(not_object), "s", 5), 5) << not_object;
    }
}

TEST(level_typed_readers, a_vec3_is_three_numbers_or_the_read_fails)
{
    const glm::vec3 fallback{9, 9, 9};
    struct row {
        const char* text;
        glm::vec3 expected;
    };
    // A value that is not an array, or an array without exactly three entries, gives the whole
    // fallback rather than a partly filled vector. Flags count as 1 and 0 here.
    const row rows[] = {
        {R"({"v": [1, 2, 3]})", {1, 2, 3}}, {R"({"v": [true, false, 0.5]})", {1, 0, 0.5f}},
        {R"({"v": [1, 2]})", fallback},     {R"({"v": [1, 2, 3, 4]})", fallback},
        {R"({"v": "1 2 3"})", fallback},    {R"({"v": {"x": 1}})", fallback},
    };
    for (const row& r : rows)
        EXPECT_EQ(vessarine::json_vec3(json::parse(r.text), "v", fallback), r.expected) << r.text;
    // Once the length is right, an entry that is no number throws instead of falling back. The
    // text searched for is the JSON library's own type error, so a change in its wording would
    // break this.
    for (const char* text : {R"({"v": [1, "x", 3]})", R"({"v": [1, 2, null]})", R"({"v": [[1], 2, 3]})"}) {
        const std::string failure = failure_of([&] { vessarine::json_vec3(json::parse(text), "v", fallback); });
        EXPECT_NE(failure.find("type must be number, but is "), std::string::npos) << text << ": " << failure;
    }
}

TEST(level_reader, an_empty_or_non_object_document_gives_the_default_level_and_derived_sky)
{
    for (const char* text : {"{}", "[1, 2]", "17", "\"level\"", "null"}) {
        const level got = read(text);
        // Non-object documents are held to the same level as "{}", so they neither throw nor leave
        // a load problem behind.
        EXPECT_EQ(got, empty_document_level()) << text;
        // Worked out by hand as a check on empty_document_level itself: 0.45 * 0.05 = 0.0225, 0.95
        // * 0.07 = 0.0665 and 0.6 * 0.07 = 0.042.
        EXPECT_NEAR(got.sky.zenith.r, 0.0225f, 1e-7f);
        EXPECT_NEAR(got.sky.zenith.b, 0.0665f, 1e-7f);
        EXPECT_NEAR(got.sky.ground.b, 0.042f, 1e-7f);
    }
}

TEST(level_reader, only_formats_up_to_one_are_read)
{
    EXPECT_EQ(failure_of([] { read(R"({"format": 2})"); }),
              "level was written by a newer editor (format 2, this reads up to 1)");
    // The format is read as an int with a fallback, so 1.9 is cut to 1 and passes, and the string
    // "2" is not taken as a number. Zero and negative formats pass as well.
    for (const char* text :
         {R"({"format": 0})", R"({"format": -4})", R"({})", R"({"format": "2"})", R"({"format": 1.9})"}) {
        EXPECT_EQ(failure_of([&] { read(text); }), "") << text;
    }
}

// One document and what it must give; the table walks the reading rules of the
// header, terrain and environment keys.
struct document_case {
    const char* text;
    // Returns void because the ASSERT macros need that. A failed ASSERT leaves just this check,
    // and the loop goes on to the next document.
    std::function<void(const level&)> check;
};

TEST(level_reader, header_terrain_and_environment_keys)
{
    const document_case cases[] = {
        {R"({"min_level": 7.9, "pvp": 1})",
         [](const level& l) {
             // Numbers are cut to whole ones, but a flag takes only true or false, so "pvp": 1
             // leaves pvp off.
             EXPECT_EQ(l.min_level, 7);
             EXPECT_FALSE(l.pvp);
         }},
        {R"({"min_level": true, "day_and_night": true, "parties_across_sides": true})",
         [](const level& l) {
             EXPECT_EQ(l.min_level, 1);
             EXPECT_TRUE(l.day_and_night && l.parties_across_sides);
         }},
        {R"({"terrain": {"checker_first": [1, 2], "checker_second": [1, 2, 3, 4]}})",
         [](const level& l) {
             // Colours follow the three-number rule: arrays of two and of four both leave the
             // default in place.
             EXPECT_EQ(l.terrain.checker_first, level().terrain.checker_first);
             EXPECT_EQ(l.terrain.checker_second, level().terrain.checker_second);
         }},
        {R"({"factions": ["humans", 5, "smorcs"]})",
         [](const level& l) {
             // The number is skipped and the names around it kept. read_level_summary is stricter
             // and gives a default summary for such a list.
             EXPECT_EQ(l.factions, (std::vector<std::string>{"humans", "smorcs"}));
         }},
        {R"({"terrain": {"resolution": 128, "heightmap": {"samples": 97, "data": "AAAA"}}})",
         [](const level& l) {
             // A resolution counts cells, and the grid has one more sample per side: 128 gives
             // 129, which does not match the 97 stored. The mismatch is the one problem reported,
             // with no second complaint about the data.
             EXPECT_EQ(l.load_problems,
                       (std::vector<std::string>{"the sculpted ground was made at 97 samples and "
                                                 "the terrain is now 129, so it has been discarded"}));
             EXPECT_TRUE(l.terrain.heightmap.empty());
         }},
        {R"({"terrain": {"heightmap": null}})",
         [](const level& l) {
             // A null heightmap still counts as present and reads as 0 samples. The 97 comes from
             // the default terrain, as the document gives no resolution.
             EXPECT_EQ(l.load_problems,
                       (std::vector<std::string>{"the sculpted ground was made at 0 samples and "
                                                 "the terrain is now 97, so it has been discarded"}));
         }},
        {R"({"terrain": {"resolution": 2147483647, "heightmap": {"samples": 5}}})",
         [](const level& l) {
             EXPECT_EQ(l.load_problems[0],
                       "the sculpted ground was made at 5 samples and the terrain is now "
                       "2147483648, so it has been discarded")
                 << "resolution + 1 does not overflow";
         }},
        {R"({"terrain": {"resolution": 1, "heightmap": {"samples": 2, "low": 0, "high": 10, "data": "AAD//wAA//"}}})",
         [](const level& l) {
             // The 2 samples match resolution 1, so the size check passes and the problem comes
             // from the data. No partial heights are kept.
             EXPECT_EQ(l.load_problems, (std::vector<std::string>{"the sculpted ground did not unpack cleanly"}));
             EXPECT_TRUE(l.terrain.heightmap.empty());
         }},
        {R"({"terrain": {"paint_layers": [{}], "paintmap": []}})",
         [](const level& l) {
             // An array in place of the paintmap object counts as a mismatch. The one paint layer
             // is needed, since without paint layers a paintmap is ignored.
             EXPECT_EQ(l.load_problems,
                       (std::vector<std::string>{"the painted ground was made against a different "
                                                 "grid or set of layers, so it has been discarded"}));
         }},
        {R"({"terrain": {"resolution": 1, "paint_layers": [{}, {}], "paintmap": {"samples": 2, "layers": 2,
              "data": "AAECAwQFBg=="}}})",
         [](const level& l) {
             // Samples and layer count both fit here (2 = 1 + 1, and two layers), so this reaches
             // the unpacking and gets its message rather than the mismatch one.
             EXPECT_EQ(l.load_problems, (std::vector<std::string>{"the painted ground did not unpack cleanly"}));
         }},
        {R"({"terrain": {"resolution": 1, "paint_layers": [{}, {}], "paintmap": {"samples": 2, "layers": true,
              "data": ""}}})",
         [](const level& l) { EXPECT_EQ(l.load_problems.size(), 1u) << "a flag is no layer count"; }},
        {R"({"terrain": {"resolution": 1, "paint_layers": [{}], "paintmap": {"samples": 2, "layers": 1,
              "data": "AQID/w=="}}})",
         [](const level& l) {
             EXPECT_TRUE(l.load_problems.empty());
             // One byte for each sample and layer: 2 by 2 samples with one layer make four. The
             // empty layer object is kept and filled with the defaults below.
             EXPECT_EQ(l.terrain.paintmap, (std::vector<std::uint8_t>{1, 2, 3, 255}));
             EXPECT_EQ(l.terrain.paint_layers[0].name, "layer");
             EXPECT_EQ(l.terrain.paint_layers[0].color, glm::vec3(0.5f));
             EXPECT_EQ(l.terrain.paint_layers[0].tiling, 24.0f);
         }},
        {R"({"terrain": {"paintmap": {"samples": 1, "layers": 9}}})",
         [](const level& l) { EXPECT_TRUE(l.load_problems.empty()) << "no paint layers: ignored silently"; }},
        {R"({"terrain": {"layers": [7, {"height": 3}]}})",
         [](const level& l) {
             // The 7 still takes a place as a default layer, so later entries keep their index.
             // Factions, fog banks and drops skip such entries instead.
             ASSERT_EQ(l.terrain.layers.size(), 2u);
             EXPECT_EQ(l.terrain.layers[0].color, glm::vec3(1.0f));
             EXPECT_EQ(l.terrain.layers[1].height, 3.0f);
         }},
        {R"({"terrain": {"cliff": null}})",
         [](const level& l) {
             level::cliff expected;
             // The key alone switches the cliff on, even with null as its value; the other fields
             // keep their defaults.
             expected.enabled = true;
             EXPECT_EQ(l.terrain.cliff, expected);
         }},
        {R"({"terrain": 5})", [](const level& l) { EXPECT_EQ(l.terrain, level().terrain); }},
        {R"({"sky": {"horizon_falloff": 0, "sun_glow": 5, "stars": -1, "sun_size": 99}})",
         [](const level& l) {
             // Each value is moved to the nearest end of its range: 0 up to 0.01, 5 down to 1, -1
             // up to 0 and 99 down to 30.
             EXPECT_EQ(l.sky.horizon_falloff, 0.01f);
             EXPECT_EQ(l.sky.sun_glow, 1.0f);
             EXPECT_EQ(l.sky.stars, 0.0f);
             EXPECT_EQ(l.sky.sun_size, 30.0f);
             EXPECT_EQ(l.sky.zenith, zorl::sky_settings().zenith) << "a sky object is not derived";
         }},
        {R"({"lighting": {"clear_color": [1, 1, 1]}, "sky": "blue"})",
         [](const level& l) {
             // A string is no sky object, so the sky is derived as if the key were absent. White
             // as the clear colour makes the zenith equal to the bare factors.
             EXPECT_EQ(l.sky.horizon, glm::vec3(1.0f));
             EXPECT_EQ(l.sky.zenith, glm::vec3(0.45f, 0.6f, 0.95f));
         }},
        {R"({"fog_bank": {"radius": 0.5, "inner_radius": 3, "bottom": 5, "top": 2},
             "fog_banks": [{"spin": 99, "billow": 0, "density": -1, "enabled": false}, 4]})",
         [](const level& l) {
             ASSERT_EQ(l.fog_banks.size(), 2u) << "fog_bank first, then fog_banks, skipping non-objects";
             EXPECT_TRUE(l.fog_banks[0].enabled);
             // The radius is raised from 0.5 to 1, and the inner radius comes down from 3 to 0.9
             // to stay inside it. A top of 2 lies under the bottom of 5, so it is lifted to 5.1.
             EXPECT_EQ(l.fog_banks[0].radius, 1.0f);
             EXPECT_EQ(l.fog_banks[0].inner_radius, 0.9f);
             EXPECT_EQ(l.fog_banks[0].bottom, 5.0f);
             EXPECT_EQ(l.fog_banks[0].top, 5.1f);
             EXPECT_TRUE(l.fog_banks[1].enabled) << "no key switches a bank off";
             EXPECT_EQ(l.fog_banks[1].spin, 30.0f);
             EXPECT_EQ(l.fog_banks[1].billow, 1.0f);
             EXPECT_EQ(l.fog_banks[1].density, 0.0f);
         }},
        {R"({"horizon_wall": {"ground": "x", "height": 1, "tower_every": 5000, "haze": 2, "inset": -3}})",
         [](const level& l) {
             EXPECT_TRUE(l.horizon_wall.present);
             // The key being there is what counts: "x" is no number, so the ground reads as 0, yet
             // it is no longer taken from the terrain. The empty wall at the end of the table
             // shows the other case.
             EXPECT_FALSE(l.horizon_wall.ground_from_terrain);
             EXPECT_EQ(l.horizon_wall.ground, 0.0f);
             EXPECT_EQ(l.horizon_wall.height, 4.0f);
             EXPECT_EQ(l.horizon_wall.tower_every, 1000.0f);
             EXPECT_EQ(l.horizon_wall.haze, 1.0f);
             EXPECT_EQ(l.horizon_wall.inset, 0.0f);
         }},
        {R"({"horizon_wall": []})", [](const level& l) { EXPECT_FALSE(l.horizon_wall.present); }},
        {R"({"horizon_wall": {}})",
         [](const level& l) {
             EXPECT_TRUE(l.horizon_wall.present);
             EXPECT_TRUE(l.horizon_wall.ground_from_terrain);
         }},
    };
    for (const document_case& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(read(c.text));
    }
}

TEST(level_reader, placed_things)
{
    // The first three documents hold no spawn object: an empty list, a list with just a number,
    // and an object where a list belongs. All three keep the default spawns, so a level is not
    // left without one.
    const document_case cases[] = {
        {R"({"spawns": []})", [](const level& l) { EXPECT_EQ(l.spawns, level().spawns); }},
        {R"({"spawns": [7]})", [](const level& l) { EXPECT_EQ(l.spawns, level().spawns); }},
        {R"({"spawns": {"id": "gate"}})", [](const level& l) { EXPECT_EQ(l.spawns, level().spawns); }},
        {R"({"spawns": [{"id": "gate"}]})",
         [](const level& l) {
             // One usable entry replaces the default list instead of adding to it, and the fields
             // it omits are filled in.
             ASSERT_EQ(l.spawns.size(), 1u);
             EXPECT_EQ(l.spawns[0], (level::spawn_point{"gate", glm::vec3(0.0f), 180.0f, ""}));
         }},
        {R"({"props": [{}]})", [](const level& l) { EXPECT_EQ(l.props, std::vector<level::prop>(1)); }},
        {R"({"monster_slots": [{"level": 55, "least_coins": -4, "most_coins": -9, "experience_scale": 300,
              "aggro_range": -1}]})",
         [](const level& l) {
             const level::monster_slot& m = l.monster_slots.at(0);
             // Clamped at both ends: level 55 stops at 40 and the experience scale 300 at 100,
             // while negative coins and aggro range rise to 0.
             EXPECT_EQ(m.level, 40);
             EXPECT_EQ(m.least_coins, 0);
             EXPECT_EQ(m.most_coins, 0);
             EXPECT_EQ(m.experience_scale, 100.0f);
             EXPECT_EQ(m.aggro_range, 0.0f);
         }},
        {R"({"monster_slots": [{"least_coins": true, "most_coins": 7.8, "count": 1e12}]})",
         [](const level& l) {
             // Coins go by the json_int64 rule, where true is not a number. The count is an int,
             // so 1e12 stops at INT32_MAX.
             EXPECT_EQ(l.monster_slots[0].least_coins, 0) << "a flag is no coin count";
             EXPECT_EQ(l.monster_slots[0].most_coins, 7);
             EXPECT_EQ(l.monster_slots[0].count, INT32_MAX) << "counts saturate";
         }},
        {R"({"monster_slots": [{"drops": [{"item": "a"}, {"item": ""}, 5, {"item": "b"}, {"item": "c"}, {"item": "d"},
              {"chance": 1}, {"item": "e"}, {"item": "f"}, {"item": "g"}, {"item": "h"}, {"item": "i"},
              {"item": "j"}, {"item": "k"}]}]})",
         [](const level& l) {
             // Joining the names checks choice and order at once. Three entries without a usable
             // item are skipped before counting, which leaves eleven names, a to k, and the limit
             // of ten cuts off k.
             std::string items;
             for (const vessarine::drop_entry& d : l.monster_slots[0].drops)
                 items += d.item;
             EXPECT_EQ(items, "abcdefghij") << "the first ten drops that name an item";
         }},
        {R"({"monster_slots": [{"drops": [{"item": "@junk", "least": 0, "most": -3, "chance": 2, "level": -1}]}]})",
         [](const level& l) {
             // Chance 2 comes down to 1, least 0 rises to 1, most -3 rises to the corrected least
             // of 1, and level -1 rises to 0. The next case does the same with most 2 under least
             // 4.
             EXPECT_EQ(l.monster_slots[0].drops.at(0), (vessarine::drop_entry{"@junk", 1.0f, 1, 1, 0}));
         }},
        {R"({"monster_slots": [{"drops": [{"item": "x", "least": 4, "most": 2}]}]})",
         [](const level& l) { EXPECT_EQ(l.monster_slots[0].drops[0].most, 4); }},
        {R"({"monster_slots": [3]})",
         [](const level& l) {
             // A bare number in the list still makes a slot, with every field at its default.
             const level::monster_slot& m = l.monster_slots.at(0);
             EXPECT_EQ(m, level::monster_slot());
             EXPECT_EQ(m.kind, "armabee");
             EXPECT_EQ(m.count, 5);
             EXPECT_EQ(m.radius, 8.0f);
             EXPECT_EQ(m.respawn_seconds, 30.0f);
         }},
        {R"({"blockers": [{"size": [0, 10, -2]}, 1]})",
         [](const level& l) {
             // Each axis is raised to at least 0.05 on its own, so the 0 and the -2 change while
             // the 10 stays.
             EXPECT_EQ(l.blockers.at(0).size, glm::vec3(0.05f, 10, 0.05f));
             EXPECT_EQ(l.blockers.at(1), level::blocker());
         }},
        {R"({"water": [{"shape": "square", "kind": "Lava"}, {"size": [30]}, {"size": [30, 20, 99], "shape": "rectangle",
              "kind": "lava"}, {"size": [true, 2]}]})",
         [](const level& l) {
             ASSERT_EQ(l.water.size(), 4u);
             // Names must match exactly: "square" is unknown and "Lava" has the wrong case, so
             // both fall back to circle and lake.
             EXPECT_EQ(l.water[0].shape, vessarine::area_shape::circle);
             EXPECT_EQ(l.water[0].kind, vessarine::liquid_kind::lake);
             // Sizes are looser than three-number vectors. A single number gives the default 24 by
             // 16, but a third one is ignored, so [30, 20, 99] reads as 30 by 20, and true counts
             // as 1.
             EXPECT_EQ(l.water[1].size, glm::vec2(24, 16));
             EXPECT_EQ(l.water[2].size, glm::vec2(30, 20));
             EXPECT_EQ(l.water[2].shape, vessarine::area_shape::rectangle);
             EXPECT_EQ(l.water[2].kind, vessarine::liquid_kind::lava);
             EXPECT_EQ(l.water[3].size, glm::vec2(1, 2));
             EXPECT_EQ(l.water[0].id, "water");
         }},
        {R"({"statues": [{"weapon_level": 9, "offhand_level": -2, "scale": 0, "time": -1, "color": [1, 0, 0]}]})",
         [](const level& l) {
             const level::statue& s = l.statues.at(0);
             // Levels are held to 0 through 3, so 9 becomes 3 and -2 becomes 0.
             EXPECT_EQ(s.weapon_level, 3);
             EXPECT_EQ(s.offhand_level, 0);
             EXPECT_EQ(s.scale, 0.05f);
             EXPECT_EQ(s.time, 0.0f);
             EXPECT_EQ(s.colour, level::statue().colour) << "the statue's key is spelled colour";
             EXPECT_EQ(s.class_name, "warrior");
         }},
        {R"({"lights": [{"flame": -1, "flicker": 0}]})",
         [](const level& l) {
             EXPECT_EQ(l.lights.at(0).flame, 0.0f);
             // The number 0 is not a flag, so the flicker keeps its default of on.
             EXPECT_TRUE(l.lights.at(0).flicker);
         }},
        {R"({"npcs": [{"scale": -2}, "x"]})",
         [](const level& l) {
             EXPECT_EQ(l.npcs.at(0).scale, 0.0f);
             EXPECT_EQ(l.npcs.at(1), level::npc());
             EXPECT_EQ(l.npcs.at(1).kind, "villager_wizard");
         }},
        {R"({"portals": [{"id": "p"}], "music": [{}]})",
         [](const level& l) {
             EXPECT_EQ(l.portals.at(0).radius, 3.0f);
             EXPECT_EQ(l.portals.at(0).height, 4.0f);
             EXPECT_EQ(l.music.at(0).radius, 60.0f);
             EXPECT_EQ(l.music.at(0).volume, 0.7f);
         }},
    };
    for (const document_case& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(read(c.text));
    }
}

// Tests put text into files under a path, and load_level then finds it under the same path. A path
// not put there fails to open.
struct level_files_test : ::testing::Test {
    vessarine::test::memory_files files;
    level load(const std::string& fixture)
    {
        // Copies the fixture's text in first, so one test can load several levels and keep them
        // side by side.
        files["levels/" + fixture] = vessarine::test::level_fixture(fixture);
        return vessarine::load_level("levels/" + fixture);
    }
};

TEST_F(level_files_test, every_key_is_read_and_key_order_does_not_matter)
{
    const level l = load("every_key.json");
    EXPECT_EQ(l, load("every_key_reversed.json"));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(l.load_problems.empty()) << l.load_problems.front();
    EXPECT_EQ(l.name, "every_key");
    EXPECT_EQ(l.min_level, 7);
    // Nine heights make a 3 by 3 grid, and 18 paint bytes are that grid times two layers.
    EXPECT_EQ(l.terrain.paintmap.size(), 18u);
    ASSERT_EQ(l.terrain.heightmap.size(), 9u);
    EXPECT_EQ(l.terrain.heightmap[0], -4.0f);
    EXPECT_EQ(l.terrain.heightmap[1], 12.0f);
    // Lies above INT32_MAX (2147483647), so it would not survive being read as a 32-bit int.
    EXPECT_EQ(l.monster_slots.at(0).most_coins, 9000000000);
    EXPECT_EQ(l.fog_banks.size(), 2u);
    EXPECT_EQ(l.water.at(1).kind, vessarine::liquid_kind::ice);
    EXPECT_EQ(l.statues.at(0).class_name, "priest");
    EXPECT_EQ(l.horizon_wall.ground, -1.5f);
    EXPECT_FALSE(l.horizon_wall.ground_from_terrain);
}

TEST_F(level_files_test, sculpted_heights_unpack_in_grid_order_across_line_breaks)
{
    const level l = load("sculpted_r1.json");
    EXPECT_TRUE(l.load_problems.empty());
    EXPECT_EQ(l.terrain.heightmap, (std::vector<float>{0, 10, 0, 10}));
}

TEST_F(level_files_test, the_painted_ground_is_examined_before_the_sculpted_ground)
{
    const level l = load("painted_mismatch.json");
    // The order of the list matters outside the reader as well: level-check prints the problems in
    // this same order.
    EXPECT_EQ(l.load_problems,
              (std::vector<std::string>{
                  "the painted ground was made against a different grid or set of layers, so it has been discarded",
                  "the sculpted ground was made at 97 samples and the terrain is now 5, so it has been discarded"}));
}

TEST_F(level_files_test, failures_name_the_path_and_the_reason)
{
    // A file that cannot be opened gets its own message, while every failure after that starts
    // with "could not parse level" and the path.
    EXPECT_EQ(failure_of([&] { vessarine::load_level("levels/nowhere.json"); }),
              "could not open level levels/nowhere.json");
    EXPECT_EQ(failure_of([&] { load("format2.json"); }),
              "could not parse level levels/format2.json: level was written by a newer editor (format 2, this reads "
              "up to 1)");
    const std::string parse = failure_of([&] { load("not_json.json"); });
    // Only the beginning is compared, up to the library's error name, because the position and
    // detail after it are the parser's own.
    EXPECT_EQ(parse.rfind("could not parse level levels/not_json.json: [json.exception.parse_error", 0), 0u) << parse;
    for (const char* fixture : {"bad_vec3.json", "bad_water_size.json"}) {
        const std::string type = failure_of([&] { load(fixture); });
        EXPECT_EQ(type.rfind(std::string("could not parse level levels/") + fixture + ": ", 0), 0u) << type;
        EXPECT_NE(type.find("type must be number, but is "), std::string::npos) << type;
    }
    // The text after the closing brace has to make the read fail, so comments are not tolerated
    // even behind a complete document.
    files["levels/comment.json"] = "{} // trailing";
    EXPECT_NE(failure_of([&] { vessarine::load_level("levels/comment.json"); }), "") << "parsing is strict";
}

TEST_F(level_files_test, every_cut_of_a_level_fails_whole_or_reads_whole)
{
    const std::string text = vessarine::test::level_fixture("every_key.json");
    const level whole = load("every_key.json");
    zorl::test::for_each_cut(text, [&](std::string_view cut) {
        files["levels/cut.json"] = std::string(cut);
        // A cut may still be complete JSON, for instance when only trailing white space is lost,
        // and must then equal the whole level. Otherwise a std::runtime_error naming the path is
        // expected; the JSON library's own exceptions are of another type, so one that got through
        // unwrapped would fail the test.
        try {
            EXPECT_EQ(vessarine::load_level("levels/cut.json"), whole) << cut.size();
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("could not parse level levels/cut.json: ", 0), 0u);
        }
        // The result is not looked at: the point is that a summary of damaged text does not throw.
        vessarine::read_level_summary("levels/cut.json");
    });
}

TEST_F(level_files_test, summaries_read_min_level_and_factions)
{
    using vessarine::level_summary;
    struct row {
        const char* text; // null: no file
        level_summary expected;
    };
    // Missing files, broken text and wrong types all compare equal to a default summary. Documents
    // that do read set the last member to true, even "{}" and a list, and give min_level 1 where
    // the key is absent.
    const row rows[] = {
        {nullptr, {}},
        {"{", {}},
        {R"({"min_level": 12, "factions": ["smorcs"]})", {{"smorcs"}, 12, true}},
        {"{}", {{}, 1, true}},
        {R"({"min_level": 4.7})", {{}, 4, true}},
        {R"({"min_level": true})", {{}, 1, true}},
        {R"({"factions": "humans"})", {{}, 1, true}},
        {"[1, 2]", {{}, 1, true}},
        // Wrong types restrict nothing instead of throwing out of the travel check.
        {R"({"min_level": "12"})", {}},
        {R"({"min_level": null})", {}},
        {R"({"factions": ["humans", 3]})", {}},
    };
    for (const row& r : rows) {
        // Empties the store left by the previous row; otherwise a row without text would read the
        // old levels/s.json.
        files.source->files.clear();
        if (r.text)
            files["levels/s.json"] = r.text;
        EXPECT_EQ(vessarine::read_level_summary("levels/s.json"), r.expected) << (r.text ? r.text : "(no file)");
    }
}

} // namespace
