/*
 * Checks the table of class looks: reading it from JSON text, falling back to defaults, applying
 * it to built-in classes, and writing it to disk and back. The table is one global list reached
 * through looks::all(), which the tests fill, edit in place and save. Most tests feed it small
 * JSON objects through a helper, while the file tests work in a temporary folder holding
 * characters/looks.json. Because the list and the item definitions outlive a test, the fixture
 * empties both afterwards.
 */
#include "game/front/looks.h"

#include "game/items/item_defs.h"
#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using vessarine::class_look;
using vessarine::faction;
using vessarine::rarity;
namespace looks = vessarine::looks;

// Wraps the given object as a whole document, loads it and hands back the single look. The
// reference points into the global table, so it holds only until the next load or clear.
const class_look& only_look(const std::string& classes)
{
    looks::load_text(R"({"classes": )" + classes + "}", "test/looks.json");
    EXPECT_EQ(looks::all().size(), 1u);
    return looks::all().front();
}

std::string read_file(const std::filesystem::path& path)
{
    // Binary mode keeps the line endings as they are on disk, since the tests compare whole files
    // byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr std::array<faction, 3> sides = {faction::humans, faction::smorcs, faction::monsters};
constexpr std::array<rarity, 4> tiers = {rarity::common, rarity::rare, rarity::epic, rarity::legendary};

class looks_table : public testing::Test {
protected:
    void TearDown() override
    {
        looks::all().clear();
        vessarine::item_defs().clear();
    }
};

// One row of the table test: the JSON for the classes and the checks to run on the look that comes
// out of it.
struct edge_case {
    const char* name;
    const char* classes; // the "classes" object
    std::function<void(const class_look&)> check;
};

TEST_F(looks_table, edge_cases_of_the_format)
{
    const std::vector<edge_case> cases = {
        {"one humans body at common serves every side and tier",
         R"({"warrior": {"models": {"humans": {"common": "a.glb"}}}})",
         [](const class_look& l) {
             for (faction s : sides)
                 for (rarity t : tiers)
                     EXPECT_EQ(l.body_model(s, t), "a.glb");
         }},
        {"no models: the one animations file is the body", R"({"warrior": {"animations": "rig.glb"}})",
         [](const class_look& l) {
             for (faction s : sides)
                 for (rarity t : tiers)
                     EXPECT_EQ(l.body_model(s, t), "rig.glb");
         }},
        {"smorcs epic B, humans common A",
         R"({"warrior": {"models": {"humans": {"common": "A"}, "smorcs": {"epic": "B"}}}})",
         [](const class_look& l) {
             // Only the epic body is given for smorcs, so that tier alone gets B. Common and rare
             // find nothing on their own side and end at the humans common body, A.
             EXPECT_EQ(l.body_model(faction::smorcs, rarity::epic), "B");
             EXPECT_EQ(l.body_model(faction::smorcs, rarity::common), "A");
             EXPECT_EQ(l.body_model(faction::smorcs, rarity::rare), "A");
             for (rarity t : tiers)
                 EXPECT_EQ(l.body_model(faction::humans, t), "A");
             // Monsters are dressed as humans.
             EXPECT_EQ(l.body_model(faction::monsters, rarity::epic), "A");
         }},
        {"animations as one string or an array of it; other elements skipped",
         R"({"warrior": {"animations": ["rig.glb", 3, null, "b.glb"]}})",
         [](const class_look& l) {
             // The 3 and the null are dropped without spoiling the list, and the strings around
             // them keep their order.
             EXPECT_EQ(l.animations, (std::vector<std::string>{"rig.glb", "b.glb"}));
             EXPECT_EQ(l.animations_text(), "rig.glb, b.glb");
         }},
        {"an offset of two elements stays zero; an absent grip scale is 1",
         R"({"warrior": {"weapon_grip": {"offset": [1, 2], "rotation": [10, 20, 30]},
                         "offhand_grip": {"offset": {"x": 1, "y": 2, "z": 3}, "scale": 2}}})",
         [](const class_look& l) {
             // The offset is taken whole or not at all: [1, 2] does not become (1, 2, 0). The
             // rotation beside it is still read.
             EXPECT_EQ(l.weapon_grip.offset, glm::vec3(0.0f));
             EXPECT_EQ(l.weapon_grip.rotation, glm::vec3(10, 20, 30));
             EXPECT_EQ(l.weapon_grip.scale, 1.0f);
             // An object with x, y and z is not an accepted form of a vector either, and it does
             // not stop the scale next to it from being read.
             EXPECT_EQ(l.offhand_grip.offset, glm::vec3(0.0f));
             EXPECT_EQ(l.offhand_grip.scale, 2.0f);
         }},
        {"a grip entry without bone takes the hand's bone read before it",
         R"({"warrior": {"offhand_bone": "L", "grips": {"offhand": {"shield": {"scale": 3}, "book": {"bone": "B"}},
                                                         "weapon": {"sword": {}}}}})",
         [](const class_look& l) {
             // The shield entry has no bone of its own, so it gets "L" from offhand_bone, while
             // the book keeps the "B" it names.
             EXPECT_EQ(l.offhand_grips.at("shield").bone, "L");
             EXPECT_EQ(l.offhand_grips.at("shield").grip.scale, 3.0f);
             EXPECT_EQ(l.offhand_grips.at("book").bone, "B");
             EXPECT_EQ(l.weapon_grips.at("sword").bone, "mixamorig:RightHand"); // the default bone
             // Slot 2 answers from the offhand side. Slots 1 and 3 answer from the weapon side,
             // which shows in the right-hand bone they return where the offhand bone is "L".
             EXPECT_EQ(l.grip(2, vessarine::item_kind::shield).grip.scale, 3.0f);
             EXPECT_EQ(l.grip(2, vessarine::item_kind::sword).bone, "L"); // no entry: the hand's own
             EXPECT_EQ(l.grip(1, vessarine::item_kind::shield).bone, "mixamorig:RightHand");
             EXPECT_EQ(l.grip(3, vessarine::item_kind::sword).bone, "mixamorig:RightHand");
         }},
        {"booleans read as 1 and 0; other types keep the default",
         R"({"warrior": {"scale": true, "portrait_turn": false, "weapon_bone": 7, "clips": {"idle": 5, "walk": "W"}}})",
         [](const class_look& l) {
             EXPECT_EQ(l.scale, 1.0f);
             EXPECT_EQ(l.portrait_turn, 0.0f);
             EXPECT_EQ(l.weapon_bone, "mixamorig:RightHand");
             // Each clip is judged alone: the number given for idle leaves "Idle" in place, and
             // the walk name after it is still taken.
             EXPECT_EQ(l.clips[0], "Idle");
             EXPECT_EQ(l.clips[1], "W");
         }},
        {"rest is empty by default and clips keep their defaults", R"({"warrior": {"clips": {"stunned": "Dizzy"}}})",
         [](const class_look& l) {
             // The order of this array is the order of the clip indexes, so rest is the empty
             // string at index 6 and stunned is index 7.
             EXPECT_EQ(
                 l.clips,
                 (std::array<std::string, 8>{"Idle", "Walk", "Run", "Death", "RecieveHit", "Spell1", "", "Dizzy"}));
         }},
    };
    for (const edge_case& c : cases) {
        // Names the row in a failure message, since every row fails from the same loop.
        SCOPED_TRACE(c.name);
        c.check(only_look(c.classes));
    }
}

TEST_F(looks_table, save_writes_the_short_forms)
{
    only_look(R"({"warrior": {"animations": ["rig.glb"], "portrait_turn": 0}})");
    const auto saved = nlohmann::json::parse(looks::save_text());
    const auto& warrior = saved["classes"]["warrior"];
    // A list of exactly one animation is written as a plain string, not as an array of one.
    EXPECT_EQ(warrior["animations"], "rig.glb");
    // A turn of zero is left out of the file, whereas the scale is written even when the input did
    // not give one.
    EXPECT_FALSE(warrior.contains("portrait_turn"));
    EXPECT_EQ(warrior["scale"], 1.0);
    // Sides and tiers without a body are still written, with an empty string, so the saved file
    // shows every place that can be filled in.
    EXPECT_EQ(warrior["models"]["smorcs"]["legendary"], "");
    EXPECT_EQ(warrior["clips"]["rest"], "");
    EXPECT_EQ(saved["_note"],
              "Which body each class is drawn in, per side and per tier of armour, and what its clips are "
              "called. Written by vessarine-classes.");

    // The table is edited in memory and saved again. An empty list has no single string to stand
    // for it, so it must come out as an empty array.
    looks::all().front().animations.clear();
    looks::all().front().portrait_turn = 15;
    const auto again = nlohmann::json::parse(looks::save_text());
    EXPECT_TRUE(again["classes"]["warrior"]["animations"].is_array());
    EXPECT_TRUE(again["classes"]["warrior"]["animations"].empty());
    EXPECT_EQ(again["classes"]["warrior"]["portrait_turn"], 15.0);
}

TEST_F(looks_table, setup_for_applies_the_look_to_the_built_in_class)
{
    only_look(R"({"priest": {"models": {"smorcs": {"rare": "orc_priest.glb"}}, "scale": 1.5, "weapon_bone": "R",
                             "clips": {"casting": "Pray"}}})");
    // Asking for smorcs at rare picks the body given for exactly that pair. What the look does not
    // carry, such as the display name and starting health, comes from the built-in class.
    const auto dressed = looks::setup_for(vessarine::character_class_id::priest, faction::smorcs, rarity::rare);
    const auto& built_in = vessarine::character_class_for(vessarine::character_class_id::priest);
    EXPECT_EQ(dressed.model_path, "orc_priest.glb");
    EXPECT_EQ(dressed.scale, 1.5f);
    EXPECT_EQ(dressed.weapon_bone, "R");
    // The look names no offhand bone, so the default one is used although the weapon bone was
    // changed to "R".
    EXPECT_EQ(dressed.offhand_bone, "mixamorig:LeftHand");
    EXPECT_EQ(dressed.clip(vessarine::class_clip::casting), "Pray");
    EXPECT_EQ(dressed.clip(vessarine::class_clip::rest), "");
    EXPECT_TRUE(dressed.weapon_node.empty());
    EXPECT_EQ(dressed.display_name, built_in.display_name);
    EXPECT_EQ(dressed.starting_health, built_in.starting_health);
    // A class without a look keeps its built-in definition whole.
    const auto rogue = looks::setup_for(vessarine::character_class_id::rogue, faction::smorcs, rarity::rare);
    EXPECT_EQ(rogue.model_path, vessarine::character_class_for(vessarine::character_class_id::rogue).model_path);
    EXPECT_EQ(looks::find("Priest"), nullptr); // names compare exactly
}

TEST_F(looks_table, armour_look_tiers_compare_the_tier_names_exactly)
{
    // Starts from an empty list, so the lookups below can find nothing but the three items parsed
    // here.
    vessarine::item_defs().clear();
    vessarine::parse_item_defs(nlohmann::json::parse(R"([
        {"id": "capital", "type": "armor", "rarity": "rare", "look": "Epic"},
        {"id": "dressed_up", "type": "armor", "rarity": "common", "look": "legendary"},
        {"id": "plain", "type": "armor", "rarity": "epic"}])"),
                               vessarine::item_defs());
    // "Epic" with a capital is not a tier name, so the look is ignored and the item's own rarity,
    // rare, decides.
    EXPECT_EQ(vessarine::armour_look_tier("capital"), rarity::rare);
    // A valid look wins over the rarity: a common item is drawn as legendary.
    EXPECT_EQ(vessarine::armour_look_tier("dressed_up"), rarity::legendary);
    EXPECT_EQ(vessarine::armour_look_tier("plain"), rarity::epic);
    // An unknown id and an empty one both give common, so a character without armour still has a
    // tier to be drawn in.
    EXPECT_EQ(vessarine::armour_look_tier("nothing"), rarity::common);
    EXPECT_EQ(vessarine::armour_look_tier(""), rarity::common);
}

// A document with something for each rule of the reader: unknown members, a class that is an
// array, animations in both forms, a bow grip without a bone, and names outside ASCII.
const char* const full_file = R"({
  "_note": "ignored",
  "other": 1,
  "classes": {
    "warrior": {"animations": ["rigs/anim.glb", "rigs/more.glb"], "scale": 1.25, "portrait_turn": -20,
                "models": {"humans": {"common": "w/h0.glb", "epic": "w/h2.glb"}, "smorcs": {"rare": "w/s1.glb"}},
                "clips": {"idle": "Stand", "rest": "Sit"}, "weapon_bone": "RH", "offhand_bone": "LH",
                "weapon_grip": {"offset": [0.1, 0.2, 0.3], "rotation": [1, 2, 3], "scale": 0.5},
                "grips": {"weapon": {"bow": {"offset": [1, 1, 1]}}, "offhand": {"shield": {"bone": "Arm"}}}},
    "magician": {"animations": "rigs/anim.glb", "models": {"humans": {"common": "m/h.glb"}}},
    "broken": [1, 2],
    "Ärger": {"weapon_bone": "Hand_ü"}
  }
})";

TEST_F(looks_table, load_save_load_gives_the_same_table)
{
    zorl::test::temp_dir dir;
    dir.write("characters/looks.json", full_file);
    looks::load(dir.path().string());
    ASSERT_EQ(looks::all().size(), 3u); // the array member is skipped
    // In byte order of the names.
    EXPECT_EQ(looks::all()[0].name, "magician");
    EXPECT_EQ(looks::all()[1].name, "warrior");
    EXPECT_EQ(looks::all()[2].name, "Ärger");
    // A copy, not a reference, because the second load below replaces the content of the global
    // table.
    const auto first = looks::all();

    ASSERT_TRUE(looks::save(dir.path().string()));
    const std::string written = read_file(dir / "characters/looks.json");
    // The text goes through a temporary file next to the target, and a save that worked must not
    // leave it behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "characters/looks.json.tmp"));
    EXPECT_EQ(written.back(), '\n');
    EXPECT_NE(written.find("\"Hand_ü\""), std::string::npos);                           // not escaped
    EXPECT_NE(written.find("\n  \"classes\": {\n    \"magician\""), std::string::npos); // two spaces a level

    looks::load(dir.path().string());
    ASSERT_EQ(looks::all().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].name);
        EXPECT_EQ(looks::write_look(looks::all()[i]), looks::write_look(first[i]));
        EXPECT_EQ(looks::all()[i].animations, first[i].animations);
    }
    // Saving the reloaded table gives the same bytes as the first save, so repeated saves do not
    // make the file drift.
    EXPECT_EQ(looks::save_text(), written);
    const class_look* warrior = looks::find("warrior");
    ASSERT_NE(warrior, nullptr);
    EXPECT_EQ(warrior->offhand_grips.at("shield").bone, "Arm");
    // The bow entry gives only an offset, so its bone is the class's weapon bone, and that
    // survives being written and read again.
    EXPECT_EQ(warrior->weapon_grips.at("bow").bone, "RH");
    EXPECT_EQ(warrior->weapon_grip.offset, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(warrior->portrait_turn, -20.0f);
    EXPECT_EQ(warrior->clips[6], "Sit");
}

TEST_F(looks_table, files_that_hold_no_table)
{
    zorl::test::temp_dir dir;
    // Puts one look in the table first, so that finding it empty afterwards shows that the load
    // itself cleared it.
    only_look(R"({"warrior": {}})");
    {
        zorl::test::console_capture capture;
        looks::load(dir.path().string()); // no file
        EXPECT_EQ(capture.text(), "");
    }
    EXPECT_TRUE(looks::all().empty());

    // The flag says whether the "could not read" line is expected. Text that is not strict JSON,
    // including trailing words or a comment, is reported. Valid JSON of the wrong shape gives an
    // empty table without that line.
    const struct {
        const char* text;
        bool red;
    } files[] = {{"{\"classes\": {\"warrior\": {}}} trailing", true},
                 {"// comment\n{\"classes\": {}}", true},
                 {"[1, 2]", false},
                 {"{\"classes\": []}", false},
                 {"{\"warrior\": {}}", false}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.text);
        dir.write("characters/looks.json", f.text);
        // Filled again for each file, since the previous round left the table empty and the check
        // would then prove nothing.
        only_look(R"({"warrior": {}})");
        zorl::test::console_capture capture;
        looks::load(dir.path().string());
        EXPECT_TRUE(looks::all().empty());
        // Comparing the result of the search with the flag checks both ways: the line must be
        // there for unreadable text and must be missing for the rest.
        EXPECT_EQ(capture.text().find("looks: could not read," + (dir / "characters/looks.json").string() + ",-,") !=
                      std::string::npos,
                  f.red)
            << capture.text();
    }
}

TEST_F(looks_table, a_save_that_fails_leaves_the_old_file_whole)
{
    zorl::test::temp_dir dir;
    dir.write("characters/looks.json", full_file);
    looks::load(dir.path().string());
    // A text that is not UTF-8 cannot be written as JSON: nothing is written at all.
    looks::all().front().weapon_bone = "\xff\xfe";
    // The bytes 0xff and 0xfe never occur in UTF-8, so turning the table into text fails before
    // the disk is touched. That is why the old file and the folder are unchanged below.
    EXPECT_FALSE(looks::save(dir.path().string()));
    EXPECT_EQ(read_file(dir / "characters/looks.json"), full_file);
    EXPECT_FALSE(std::filesystem::exists(dir / "characters/looks.json.tmp"));
    EXPECT_EQ(looks::all().front().weapon_bone, "\xff\xfe"); // the table is not changed

    // The temporary file cannot be made: false.
    looks::all().front().weapon_bone = "RH";
    // The bone is valid text again, so the failure comes from the folder that does not exist and
    // not from the content.
    EXPECT_FALSE(looks::save((dir / "no_such_folder").string()));
}

TEST_F(looks_table, save_replaces_the_file_instead_of_rewriting_it)
{
    // A second name for the old file keeps the old text: the new text went into a new
    // file that took the name over, so no reader ever sees a half-written table.
    zorl::test::temp_dir dir;
    dir.write("characters/looks.json", full_file);
    // Both names lead to the same file on disk. Writing in place would change the text under both,
    // while a rename over one name leaves the other with the old text.
    std::filesystem::create_hard_link(dir / "characters/looks.json", dir / "old.json");
    looks::load(dir.path().string());
    ASSERT_TRUE(looks::save(dir.path().string()));
    EXPECT_EQ(read_file(dir / "old.json"), full_file);
    EXPECT_EQ(read_file(dir / "characters/looks.json"), looks::save_text());
}

TEST_F(looks_table, every_cut_of_a_file_reads_without_harm)
{
    // The text ends with the brace that closes the document, so each shorter prefix is incomplete
    // JSON.
    zorl::test::for_each_cut(std::string_view(full_file), [](std::string_view prefix) {
        // Takes in the message each failed cut prints, which would otherwise flood the test
        // output.
        zorl::test::console_capture quiet;
        looks::load_text(std::string(prefix), "cut/looks.json");
        // A cut never parses as JSON, so nothing of it is applied.
        EXPECT_TRUE(looks::all().empty());
    });
}

} // namespace
