/*
 * Runs load_game_data on small documents and looks at what the item, skill, quest and catalogue
 * tables hold afterwards. The documents come from a temporary folder or from a data pack loaded
 * beforehand, and the pack is asked first. The tables are shared by the whole process, so the
 * fixture empties them after each test. The later cases feed in mistyped records, an empty folder
 * and truncated texts, where loading has to carry on without throwing.
 */
#include "game/data/game_data.h"

#include "game/data/catalogue.h"
#include "game/data/container_writer.h"
#include "game/data/quests.h"
#include "game/items/item_defs.h"
#include "game/world/skills.h"
#include "tests/support/console_capture.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

namespace {

// Gives each test an empty temporary folder as the current directory and clears the tables a load
// fills, so that no record from one test can satisfy a look-up in the next.
struct game_data_test : vessarine::test::data_layer_test {
    void SetUp() override
    {
        data_layer_test::SetUp();
        // The tests pass relative paths such as "assets" and "data.pak", which resolve against the
        // current directory, so it has to be the folder that dir writes into.
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override
    {
        vessarine::item_defs().clear();
        vessarine::read_skills("");
        vessarine::quests().clear();
        vessarine::catalogue().clear();
        data_layer_test::TearDown();
    }
    zorl::test::temp_dir dir;
};

TEST_F(game_data_test, loads_every_table_from_the_data_folder)
{
    dir.write("assets/items/items.json", R"({"items": [{"id": "sword_iron", "type": "sword"}]})");
    dir.write("assets/skills/skills.json", R"({"skills": [{"id": "strike"}]})");
    dir.write("assets/quests/quests.json", R"({"quests": [{"id": "rats"}]})");
    // An empty file is enough, because the catalogue entry comes from the file's name. It is
    // looked up in lower case below.
    dir.write("assets/monsters/Wasp.glb", "");

    vessarine::load_game_data("assets");
    EXPECT_NE(vessarine::find_item_def("sword_iron"), nullptr);
    EXPECT_NE(vessarine::find_skill("strike"), nullptr);
    EXPECT_NE(vessarine::find_quest("rats"), nullptr);
    EXPECT_NE(vessarine::find_in_catalogue("wasp"), nullptr);
    // The wasp and the two towers that are present even without any data.
    EXPECT_EQ(vessarine::catalogue().size(), 3u);
}

TEST_F(game_data_test, documents_come_from_the_data_pack_first)
{
    dir.write("assets/items/items.json", R"({"items": [{"id": "from_disk"}]})");
    dir.write("assets/quests/quests.json", R"({"quests": [{"id": "disk_quest"}]})");
    // The entry names carry the "assets/" prefix because they must equal the path the loader asks
    // for. Quests are left out on purpose, to exercise the fall-back to the disk.
    dir.write("data.pak",
              vessarine::write_data_pack({
                  {"assets/items/items.json", R"({"items": [{"id": "from_pack"}]})"},
                  {"assets/skills/skills.json", R"({"skills": [{"id": "packed_skill"}]})"},
              }));
    ASSERT_TRUE(vessarine::load_data_pak("data.pak"));

    vessarine::load_game_data("assets");
    EXPECT_NE(vessarine::find_item_def("from_pack"), nullptr);
    // The packed document stands in for the one on disk as a whole; the two are not merged.
    EXPECT_EQ(vessarine::find_item_def("from_disk"), nullptr);
    EXPECT_NE(vessarine::find_skill("packed_skill"), nullptr);
    EXPECT_NE(vessarine::find_quest("disk_quest"), nullptr) << "a name the pack lacks is read from the disk";
}

TEST_F(game_data_test, an_error_in_one_file_stops_nothing_else)
{
    // Each document holds one record with a value of the wrong type, with good records before it,
    // after it or on both sides, so the checks show that reading continues past the bad one.
    dir.write("assets/items/items.json", R"({"items": [{"id": "ok"}, {"id": "bad", "junk": "no"}]})");
    dir.write("assets/skills/skills.json",
              R"({"skills": [{"id": "kept"}, {"id": "broken", "spell": {"needs_arrow": 1}}, {"id": "lost"}]})");
    dir.write("assets/quests/quests.json", R"({"quests": [{"id": "q", "words_only": "maybe"}, {"id": "r"}]})");
    dir.write("assets/monsters/Wasp.glb", "");

    // The capture has to exist before the load, or the error messages would go past it.
    zorl::test::console_capture capture;
    EXPECT_NO_THROW(vessarine::load_game_data("assets"));
    const std::string printed = capture.text();

    EXPECT_NE(vessarine::find_item_def("ok"), nullptr);
    EXPECT_EQ(vessarine::find_item_def("bad"), nullptr);
    EXPECT_NE(vessarine::find_skill("kept"), nullptr);
    EXPECT_EQ(vessarine::find_skill("broken"), nullptr);
    EXPECT_NE(vessarine::find_skill("lost"), nullptr) << "only the mistyped skill is left out";
    EXPECT_EQ(vessarine::find_quest("q"), nullptr);
    EXPECT_NE(vessarine::find_quest("r"), nullptr);
    EXPECT_NE(vessarine::find_in_catalogue("wasp"), nullptr) << "the catalogue is built all the same";

    // Each reported error starts with this red colour sequence, so counting it counts the
    // messages: one bad item, one bad skill and one bad quest make three.
    const std::string red = "\x1b[31m";
    std::size_t lines = 0;
    for (std::size_t at = printed.find(red); at != std::string::npos; at = printed.find(red, at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << printed;
}

TEST_F(game_data_test, a_folder_without_data_gives_only_the_towers)
{
    zorl::test::console_capture capture;
    vessarine::load_game_data("assets");
    EXPECT_EQ(capture.text(), "") << "missing files are not reported";
    EXPECT_TRUE(vessarine::item_defs().empty());
    EXPECT_TRUE(vessarine::skills().empty());
    EXPECT_TRUE(vessarine::quests().empty());
    EXPECT_EQ(vessarine::catalogue().size(), 2u);
}

TEST_F(game_data_test, documents_cut_at_every_length_never_throw)
{
    // The texts mix nested objects, arrays, numbers, booleans and strings, so that the cuts fall
    // inside many kinds of value.
    const std::string items = R"({"items": [{"id": "a", "type": "sword", "bound": true, "drink": {"health": 0.5},
        "hold": {"offset": [1, 2, 3], "body": [[0, 1, 0]]}, "requires": {"strength": 3}, "classes": ["rogue"]}]})";
    const std::string skills = R"({"skills": [{"id": "s", "spell": {"strikes": 2, "scales": true,
        "colour": [1, 0, 0]}}], "basics": [{"class": "rogue", "skills": ["s"]}], "schools": [{"id": "x",
        "ladder": ["s"]}]})";
    const std::string quests = R"({"quests": [{"id": "q", "title": "T", "words_only": false}]})";

    zorl::test::console_capture capture;
    // The bound is inclusive: length 0 gives an empty document and the last pass gives the
    // complete one, which the counts at the end rely on.
    for (std::size_t length = 0; length <= items.size(); ++length) {
        // Items go through a file because load_item_defs takes a folder, while the skill and quest
        // readers take the text itself.
        dir.write("assets/items/items.json", items.substr(0, length));
        EXPECT_NO_THROW(vessarine::load_item_defs("assets")) << length;
    }
    for (std::size_t length = 0; length <= skills.size(); ++length) {
        EXPECT_NO_THROW(vessarine::read_skills(skills.substr(0, length))) << length;
    }
    for (std::size_t length = 0; length <= quests.size(); ++length) {
        EXPECT_NO_THROW(vessarine::read_quests(quests.substr(0, length))) << length;
    }
    capture.text();
    // One record after all those loads also shows that repeated loading does not pile up copies.
    EXPECT_EQ(vessarine::item_defs().size(), 1u) << "the whole document loads";
    EXPECT_EQ(vessarine::skills().size(), 1u);
}

} // namespace
