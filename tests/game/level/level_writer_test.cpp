/*
 * Checks the JSON that level_to_json builds from a level and the file that save_level leaves on
 * disk. The first tests build levels in memory and look at which keys appear for which field
 * values. Later ones send a level through save_level and load_level, or through level_to_json and
 * level_from_json, and compare the result with what went in. The level_save_test cases work in a
 * temporary folder of their own, and several search it afterwards for leftover temporary files,
 * after failed saves as well as good ones.
 */
#include "game/level/level_writer.h"

#include "game/level/level_reader.h"
#include "tests/game/level/level_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;
using vessarine::level;

// nlohmann::json keeps object members in a sorted map, so the names come back alphabetically
// whatever order the writer set them in. The expected lists below have to be alphabetical too.
std::vector<std::string> keys_of(const json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

std::string file_text(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are on disk, which the exact text comparisons need. A
    // file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files in the folder whose name holds ".tmp".
int temporaries_in(const std::filesystem::path& folder)
{
    int count = 0;
    // Looks only at direct entries, not at subfolders, so the caller must pass the folder the
    // saved file itself goes into.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            ++count;
    }
    return count;
}

TEST(level_writer, a_default_level_writes_only_the_keys_always_written)
{
    const json doc = vessarine::level_to_json(level());
    // The whole list is compared, so a key that starts to be written unconditionally fails here as
    // surely as one that goes missing.
    EXPECT_EQ(keys_of(doc),
              (std::vector<std::string>{"blockers", "day_and_night", "display_name", "factions", "fog", "format",
                                        "lighting", "lights", "monster_slots", "music", "name", "npcs", "portals",
                                        "props", "pvp", "sky", "spawns", "terrain"}));
    EXPECT_EQ(doc["format"], 1);
    for (const char* list : {"blockers", "lights", "monster_slots", "music", "npcs", "portals", "props"}) {
        EXPECT_EQ(doc[list], json::array()) << list;
    }
    // Unlike the lists above, spawns is not empty in a default level: it already has one entry at
    // the origin.
    EXPECT_EQ(doc["spawns"], json::parse(R"([{"facing": 180.0, "id": "start", "position": [0.0, 0.0, 0.0]}])"));
    EXPECT_EQ(keys_of(doc["terrain"]),
              (std::vector<std::string>{"checker_first", "checker_second", "generated", "layers", "noise", "resolution",
                                        "size"}));
    EXPECT_EQ(keys_of(doc["lighting"]).size(), 5u) << "no clear_color";
}

TEST(level_writer, keys_written_only_under_their_conditions)
{
    // Each line below moves one field off its default, either to bring a key out or, like the
    // negative bound, to show that the key still stays away.
    level l;
    l.min_level = 2;
    l.parties_across_sides = true;
    l.fog_banks.resize(1);
    l.horizon_wall.present = true;
    l.statues.resize(1);
    // Of the two areas, the first keeps its defaults and serves as the control for the second. The
    // two lights further down work the same way.
    l.water.resize(2);
    l.water[1].shape = vessarine::area_shape::rectangle;
    l.water[1].kind = vessarine::liquid_kind::lava;
    l.monster_slots.resize(1);
    l.monster_slots[0].drops.push_back({"", 1, 1, 1, 0});
    l.lights.resize(2);
    l.lights[1].flame = 2;
    l.lights[1].night_only = true;
    l.props.resize(1);
    l.props[0].landmark = true;
    l.terrain.bounds_radius = -3;
    l.fog_banks[0].enabled = false;
    l.terrain.base_texture = "ground.png";
    // Both layers have the same tiling of 10 and differ in the texture, so the tiling key in the
    // second one must come from its having a texture.
    l.terrain.paint_layers = {{"a", glm::vec3(0.5f), "", 10}, {"b", glm::vec3(0.5f), "b.png", 10}};
    json doc = vessarine::level_to_json(l);

    EXPECT_EQ(doc["min_level"], 2);
    EXPECT_EQ(doc["parties_across_sides"], true);
    // A single bank is written as an object under fog_bank. From two on they go under fog_banks,
    // which the resize further down checks.
    EXPECT_TRUE(doc.contains("fog_bank") && !doc.contains("fog_banks"));
    EXPECT_EQ(keys_of(doc["fog_bank"]),
              (std::vector<std::string>{"bottom", "color", "density", "position", "radius", "top"}))
        << "billow 38, spin 0 and inner radius 0 are left out, and no bank says whether it is on";
    EXPECT_EQ(keys_of(doc["horizon_wall"]),
              (std::vector<std::string>{"gate", "haze", "height", "inset", "style", "tower_every"}));
    EXPECT_EQ(doc["statues"][0]["colour"].size(), 3u);
    // Comparing values would not tell 1 from 1.0 in nlohmann::json, so the stored number type is
    // checked directly.
    EXPECT_EQ(doc["statues"][0]["weapon_level"].type(), json::value_t::number_unsigned);
    // A circle is described by its radius and does not name its shape; the rectangle below has
    // shape, size and facing in place of the radius.
    EXPECT_EQ(keys_of(doc["water"][0]), (std::vector<std::string>{"id", "kind", "position", "radius"}));
    EXPECT_EQ(keys_of(doc["water"][1]),
              (std::vector<std::string>{"facing", "id", "kind", "position", "shape", "size"}));
    EXPECT_EQ(doc["water"][1]["shape"], "rectangle");
    EXPECT_EQ(doc["water"][1]["kind"], "lava");
    EXPECT_EQ(doc["water"][1]["size"], json::parse("[24.0, 16.0]"));
    EXPECT_EQ(doc["monster_slots"][0]["drops"], json::array()) << "a drop without an item is left out";
    EXPECT_FALSE(doc["monster_slots"][0].contains("attack_range"));
    EXPECT_FALSE(doc["monster_slots"][0].contains("passive"));
    EXPECT_FALSE(doc["lights"][0].contains("flame") || doc["lights"][0].contains("night_only"));
    EXPECT_EQ(doc["lights"][1]["flame"], 2.0);
    EXPECT_EQ(doc["lights"][1]["night_only"], true);
    EXPECT_EQ(doc["props"][0]["landmark"], true);
    EXPECT_FALSE(doc["terrain"].contains("bounds_radius")) << "only a bound above 0 is written";
    // The tiling was not set above, so 24 is the default; the key is absent from a default level's
    // terrain.
    EXPECT_EQ(doc["terrain"]["base_tiling"], 24.0);
    EXPECT_FALSE(doc["terrain"].contains("paintmap")) << "no weights, no paintmap";
    EXPECT_EQ(keys_of(doc["terrain"]["paint_layers"][0]), (std::vector<std::string>{"color", "name"}));
    EXPECT_EQ(keys_of(doc["terrain"]["paint_layers"][1]),
              (std::vector<std::string>{"color", "name", "texture", "tiling"}));

    l.fog_banks.resize(2);
    // 0.5 has an exact float and double form, so the comparison needs no tolerance.
    l.terrain.bounds_radius = 0.5f;
    doc = vessarine::level_to_json(l);
    EXPECT_TRUE(doc.contains("fog_banks") && !doc.contains("fog_bank"));
    EXPECT_EQ(doc["terrain"]["bounds_radius"], 0.5);
    // 1 is the highest value that is left out; the 2 used above is the lowest that is written.
    for (const int min_level : {1, 0, -8}) {
        l.min_level = min_level;
        EXPECT_FALSE(vessarine::level_to_json(l).contains("min_level")) << min_level;
    }
}

TEST(level_writer, floats_are_written_with_the_digits_of_their_double)
{
    level l;
    // 0.1 has no exact float form. Widened to double it is 0.10000000149011612, and those digits
    // let the same float be read back.
    l.terrain.size = 0.1f;
    const std::string text = vessarine::level_to_json(l).dump();
    EXPECT_NE(text.find("\"size\":0.10000000149011612"), std::string::npos);
    l.fog_banks.resize(1);
    // NaN is unequal to every number, the default billow included, so it does not count as a
    // default to leave out. nlohmann::json dumps a non-finite number as null.
    l.fog_banks[0].billow = std::nanf("");
    EXPECT_NE(vessarine::fog_bank_to_json(l.fog_banks[0]).dump().find("\"billow\":null"), std::string::npos)
        << "a NaN is written, as null";
    // Whole floats keep their ".0", so they stay floating-point numbers when the text is parsed
    // again.
    EXPECT_EQ(vessarine::vec3_to_json({1, 2, 3}).dump(), "[1.0,2.0,3.0]");
}

TEST(level_writer, sculpted_heights_pack_into_sixteen_bit_samples)
{
    // Low and high are the smallest and largest height, and samples spread over that range. When
    // both are equal there is no range to divide by, which is the case in the last two rows.
    struct row {
        std::vector<float> heights;
        const char* data;
        double low, high;
    };
    const row rows[] = {
        {{0, 1, 0.5f}, "AAD//wCA", 0, 1}, // 0, 65535, 32768 (32767.5 rounds away from zero)
        {{4}, "AAA=", 4, 4},              // a single height is sample 0
        {{-2, -2}, "AAAAAA==", -2, -2},   // a flat ground: all samples 0
    };
    for (const row& r : rows) {
        level l;
        l.terrain.resolution = 5;
        l.terrain.heightmap = r.heights;
        const json hm = vessarine::level_to_json(l)["terrain"]["heightmap"];
        EXPECT_EQ(hm["data"], r.data);
        EXPECT_EQ(hm["low"], r.low);
        EXPECT_EQ(hm["high"], r.high);
        EXPECT_EQ(hm["samples"], 6) << "resolution + 1, not the number of heights";
    }
}

// What a load, save and load must keep: everything, the heights within one step.
void expect_round_trip(const level& original, const std::string& folder)
{
    // The levels folder is missing on the first call, so save_level has to make it; later calls in
    // the same test replace the file.
    const std::string path = folder + "/levels/round.json";
    vessarine::save_level(original, path);
    level again = vessarine::load_level(path);
    // Stops this helper before the loop could index past the end of the shorter list.
    ASSERT_EQ(again.terrain.heightmap.size(), original.terrain.heightmap.size());
    // For an empty heightmap both iterators are the end and must not be dereferenced; the loop
    // that does so then runs zero times.
    const auto [low, high] = std::minmax_element(original.terrain.heightmap.begin(), original.terrain.heightmap.end());
    for (std::size_t i = 0; i < again.terrain.heightmap.size(); ++i) {
        // One step is the height range divided by 65535. The extra one percent leaves room for
        // float rounding.
        EXPECT_NEAR(again.terrain.heightmap[i], original.terrain.heightmap[i], (*high - *low) / 65535.0f * 1.01f);
    }
    // Heights were judged above with a tolerance, so they are made identical here and the equality
    // compares all the rest exactly.
    again.terrain.heightmap = original.terrain.heightmap;
    EXPECT_EQ(again, original);
}

struct level_save_test : ::testing::Test {
    zorl::test::temp_dir dir;
};

TEST_F(level_save_test, load_save_and_load_again_gives_an_equal_level)
{
    const level every = vessarine::load_level(vessarine::test::level_fixtures().string() + "/every_key.json");
    expect_round_trip(every, dir.path().string());
    expect_round_trip(level(), dir.path().string());

    level uneven = every; // resolution 2: nine heights
    // The range is 103.25, so a step is about 0.0016 and the last height, 0.001, is smaller than a
    // single step.
    uneven.terrain.heightmap = {-3.25f, 100.0f, 7.5f, 0, 0, 0, 0, 0, 1e-3f};
    expect_round_trip(uneven, dir.path().string());
}

// Written, read and written again, a level file comes out the same to the byte:
// every level the game ships and the fixture that sets every key. Any key the writer
// wrote that the reader does not take back (or the other way round) shows here.
TEST(level_writer, every_shipped_level_and_every_key_write_back_byte_for_byte)
{
    std::vector<std::filesystem::path> files = {vessarine::test::level_fixtures() / "every_key.json"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(zorl::test::source_dir() / "data/levels")) {
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    // Guards against a moved or nearly empty data folder, where the loop would pass with almost
    // nothing checked.
    ASSERT_GE(files.size(), 3u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        const level first = vessarine::load_level(file.string());
        EXPECT_TRUE(first.load_problems.empty());
        const std::string written = vessarine::level_to_json(first).dump(2);
        // Parsing the dumped text, not handing over the json object, brings the printed digits of
        // each number into the test.
        const level again = vessarine::level_from_json(json::parse(written));
        EXPECT_EQ(vessarine::level_to_json(again).dump(2), written);
        // Writing rounds heights to samples, so a level with a heightmap is held only to equal
        // text.
        if (first.terrain.heightmap.empty()) {
            EXPECT_EQ(again, first);
        }
    }
}

TEST_F(level_save_test, saving_makes_missing_folders_and_writes_sorted_pretty_text)
{
    const std::filesystem::path path = dir / "a/b/c/new.json";
    vessarine::save_level(level(), path.string());
    const std::string text = file_text(path);
    EXPECT_EQ(text.rfind("{\n  \"blockers\": [],\n  \"day_and_night\": false,", 0), 0u) << text.substr(0, 80);
    // The text ends in a line break after the closing brace, which dump does not add by itself.
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
    EXPECT_EQ(temporaries_in(path.parent_path()), 0);
}

TEST_F(level_save_test, a_failed_replace_leaves_no_temporary_file)
{
    // A folder where the file should be: the rename cannot replace it.
    std::filesystem::create_directories(dir / "taken.json/inside");
    try {
        vessarine::save_level(level(), (dir / "taken.json").string());
        FAIL() << "the save should fail";
    } catch (const std::runtime_error& error) {
        // Only the start of the message is compared; what follows the colon is left open.
        EXPECT_EQ(std::string(error.what()).rfind("could not replace level " + (dir / "taken.json").string() + ": ", 0),
                  0u)
            << error.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.json/inside"));
    EXPECT_EQ(temporaries_in(dir.path()), 0);
}

TEST_F(level_save_test, a_string_that_is_not_utf8_fails_before_the_disk_is_touched)
{
    const std::filesystem::path path = dir / "old.json";
    // The old file is there first, so that an overwritten or emptied one would show in the
    // comparison below.
    dir.write("old.json", "old bytes");
    level l;
    // The byte 0xFF cannot occur in UTF-8. The error nlohmann::json throws for such a string is
    // not a std::runtime_error, so this also fixes the type callers catch.
    l.name = "bad\xff";
    EXPECT_THROW(vessarine::save_level(l, path.string()), std::runtime_error);
    EXPECT_EQ(file_text(path), "old bytes");
    EXPECT_EQ(temporaries_in(dir.path()), 0);
}

// The old file staying whole through a failed write is the file layer's (its own
// test); here, what the caller is told.
TEST_F(level_save_test, a_temporary_file_that_cannot_be_made_is_named_in_the_error)
{
    dir.write("plain", "a file where a folder should be");
    const std::filesystem::path path = dir / "plain/level.json";
    try {
        vessarine::save_level(level(), path.string());
        FAIL() << "the save should fail";
    } catch (const std::runtime_error& error) {
        // The temporary name is the target's path with a suffix, which puts it in the same folder.
        // The X's stand unfilled in the message.
        EXPECT_EQ(std::string(error.what()), "could not write level " + path.string() + ".tmp.XXXXXX");
    }
    EXPECT_EQ(temporaries_in(dir.path()), 0);
}

} // namespace
