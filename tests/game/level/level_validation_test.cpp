/*
 * Checks the problem lines that validation returns for a level, comparing whole lists so that
 * wording, order and the absence of extra lines are all pinned. Monster kinds and items are looked
 * up in global tables, which the fixture fills before a test and empties after it. The second
 * argument is the data folder: when it is empty, files are not looked for, but the form of a path
 * is still judged. Most levels are built in code; the last test sends a fixture's text through the
 * reader first.
 */
#include "game/level/level_validation.h"

#include "game/data/catalogue.h"
#include "game/items/item_defs.h"
#include "game/level/level_reader.h"
#include "tests/game/level/level_test_support.h"

#include <gtest/gtest.h>

namespace {

using vessarine::level;
using vessarine::validate_level;
using lines = std::vector<std::string>;

// A catalogue with the default monster kind and an item table with one legendary
// and one common item, emptied again after each test.
struct level_validation_test : ::testing::Test {
    // The catalogue and the item table belong to the whole process, so entries left behind would
    // leak into later tests. The robe sets no rarity and so relies on the default one.
    void SetUp() override
    {
        vessarine::catalogue_entry bee;
        bee.name = "armabee";
        vessarine::catalogue().push_back(bee);
        vessarine::item_def crown;
        crown.id = "crown";
        crown.rarity = vessarine::rarity::legendary;
        vessarine::item_def robe;
        robe.id = "robe";
        vessarine::item_defs() = {crown, robe};
    }
    void TearDown() override
    {
        vessarine::catalogue().clear();
        vessarine::item_defs().clear();
    }
};

TEST_F(level_validation_test, a_default_level_has_no_problems) { EXPECT_EQ(validate_level(level(), ""), lines{}); }

TEST_F(level_validation_test, reader_notes_come_first_then_name_then_spawns)
{
    level l;
    // The reader's notes are passed on unchanged, ahead of anything validation finds itself.
    l.load_problems = {"note one", "note two"};
    l.name.clear();
    l.spawns.clear();
    EXPECT_EQ(validate_level(l, ""),
              (lines{"note one", "note two", "the level has no name",
                     "the level has no spawn point, so the player has nowhere to arrive"}));
}

TEST_F(level_validation_test, ids_are_checked_across_every_kind_of_thing)
{
    level l;
    l.props = {{"", "a.glb"}, {"", "b.glb"}}; // two without ids: no duplicate line for them
    // Clashes with the spawn "start" that a new level already holds. The expected lines follow
    // validation's own walk over the lists, not the order of filling here: the portal's line comes
    // before the blocker's.
    l.blockers.push_back({"start", {}, glm::vec3(1.0f), 0});
    l.portals.push_back({"gate", "", {}, 3, glm::vec3(1.0f), 4, "town", ""});
    // The portal was added first, yet the duplicate is reported on the portal, because lights are
    // visited before portals and the later visit gets the blame.
    l.lights.push_back({"gate", {}, glm::vec3(1.0f), 1, 1, true, 0, false});
    l.water.resize(2); // both "water": water takes no part in the id checks
    EXPECT_EQ(validate_level(l, ""),
              (lines{"a prop has no id", "a prop has no id", "duplicate id 'gate' on a portal",
                     "duplicate id 'start' on a blocker"}));
}

TEST_F(level_validation_test, monster_slots_drops_and_bosses)
{
    level l;
    level::monster_slot slot;
    slot.id = "crypt";
    // Names starting with "@" are rarities, the others item ids. "@legendary" and "crown" need a
    // boss; "@junk", "@rare" and "robe" pass. "@shiny" is no rarity, "@Rare" fails because case
    // counts, and "nothing" is not in the item table.
    slot.drops = {{"@legendary"}, {"crown"}, {"@junk"}, {"@rare"}, {"robe"}, {"@shiny"}, {"@Rare"}, {"nothing"}};
    l.monster_slots = {slot};
    l.monster_slots[0].kind = "wyrm";
    l.monster_slots[0].count = 0;
    EXPECT_EQ(
        validate_level(l, ""),
        (lines{"monster slot 'crypt' wants unknown kind 'wyrm'", "monster slot 'crypt' spawns nothing",
               "monster slot 'crypt' drops a legendary ('@legendary') but is not a boss",
               "monster slot 'crypt' drops a legendary ('crown') but is not a boss",
               "monster slot 'crypt' drops unknown item '@shiny'", "monster slot 'crypt' drops unknown item '@Rare'",
               "monster slot 'crypt' drops unknown item 'nothing'"}));
    // The local slot was copied into the level before kind and count were spoiled, so it still has
    // the default kind. As a boss it may drop both legendaries.
    slot.boss = true;
    slot.count = vessarine::max_slot_monsters + 1;
    // Keeps the five drops up to "robe" and cuts off the three unknown ones, leaving the count of
    // 201 as the only problem.
    slot.drops.resize(5);
    l.monster_slots = {slot};
    EXPECT_EQ(validate_level(l, ""),
              (lines{"monster slot 'crypt' wants 201 monsters, more than the 200 a slot may hold"}));
}

TEST_F(level_validation_test, townsfolk_statues_portals_props_factions_terrain_and_water)
{
    level l;
    // Portals are compared with this name to tell whether they lead back into the same level.
    l.name = "home";
    l.music = {{"m1", "", {}, 1, 1, 1}};
    l.statues.resize(1);
    l.statues[0].id = "s";
    l.statues[0].armour = "robe";
    l.statues[0].weapon = "axe";
    l.statues[0].offhand = "crown";
    l.npcs.resize(2);
    l.npcs[0].id = "n1";
    l.npcs[0].kind = "villager_nobody";
    l.npcs[1].id = "n2";
    l.npcs[1].kind = "villager_nobody";
    l.npcs[1].model = "people/n2.glb"; // with a model the kind is not looked up
    // "p2" passes because the default spawn "start" exists here, while "roof" does not. "p4" names
    // "roof" too but leads to another level, whose spawns are not judged, so only its zero radius
    // is reported.
    l.portals = {{"p1", "", {}, 3, glm::vec3(1.0f), 4, "", ""},
                 {"p2", "", {}, 3, glm::vec3(1.0f), 4, "home", "start"},
                 {"p3", "", {}, 3, glm::vec3(1.0f), 4, "home", "roof"},
                 {"p4", "", {}, 0, glm::vec3(1.0f), 4, "elsewhere", "roof"}};
    l.props.resize(3);
    l.props[0].id = "a";
    l.props[1].id = "b";
    l.props[1].model = "trees/oak.obj";
    l.props[2].id = "c";
    // The ending is compared without regard to case, so this prop adds no line.
    l.props[2].model = "trees/OAK.GLB";
    l.factions = {"humans", "monsters", "elves"};
    l.terrain.resolution = 0;
    l.water.resize(2);
    l.water[0].id = "dry";
    l.water[0].radius = 0;
    // This one keeps its default id, "water", which is how its line names it. One side that is not
    // positive is enough to leave a rectangle without area.
    l.water[1].shape = vessarine::area_shape::rectangle;
    l.water[1].size = {4, -1};
    EXPECT_EQ(validate_level(l, ""),
              (lines{"music region 'm1' names no track", "statue 's' wants unknown item 'axe'",
                     "npc 'n1' wants unknown kind 'villager_nobody'", "portal 'p1' leads nowhere",
                     "portal 'p3' targets spawn 'roof', which this level does not have",
                     "portal 'p4' has no radius, so nobody can step into it", "prop 'a' has no model",
                     "prop 'b' uses 'trees/oak.obj', which is not a .gltf or .glb",
                     "'monsters' is not a faction a player can be", "'elves' is not a faction a player can be",
                     "the terrain has no area", "water 'dry' has no area", "water 'water' has no area"}));
}

TEST_F(level_validation_test, paths_from_the_level_stay_inside_the_data_folder)
{
    level l;
    l.props.resize(1);
    l.props[0].id = "p";
    l.props[0].model = "../../outside.glb";
    l.npcs.resize(1);
    l.npcs[0].id = "n";
    l.npcs[0].model = "/etc/n.glb";
    // Steps upwards written with backslashes are refused too; a check that split only at forward
    // slashes would see one plain name here.
    l.music = {{"m", "music\\..\\x.ogg", {}, 1, 1, 1}};
    l.portals = {{"p2", "", {}, 3, glm::vec3(1.0f), 4, "../../secrets", ""}};
    l.terrain.base_texture = "../ground.png";
    l.terrain.paint_layers = {{"mud", glm::vec3(1.0f), "/tmp/mud.png", 1}};
    // One step above the limit: 2048 + 1 = 2049.
    l.terrain.resolution = vessarine::max_terrain_resolution + 1;
    // A folder is given, yet each refused path yields just one line, with no second line about a
    // missing file.
    EXPECT_EQ(
        validate_level(l, "assets"),
        (lines{"music region 'm' wants the track 'music\\..\\x.ogg', which is not a relative path inside the data "
               "folder",
               "npc 'n' wants the model '/etc/n.glb', which is not a relative path inside the data folder",
               "portal 'p2' leads to '../../secrets', which is not a level name",
               "prop 'p' uses '../../outside.glb', which is not a relative path inside the data folder",
               "the terrain's resolution of 2049 is more than the 2048 this client builds",
               "the terrain's base texture '../ground.png' is not a relative path inside the data folder",
               "paint layer 'mud' uses the texture '/tmp/mud.png', which is not a relative path inside the data "
               "folder"}));
}

TEST_F(level_validation_test, files_are_looked_for_through_the_asset_source_only_with_a_folder)
{
    vessarine::test::memory_files files;
    // Empty text will do, since a file only has to exist to satisfy the check.
    files["assets/props/there.glb"] = "";
    files["assets/music/there.ogg"] = "";
    level l;
    // Paths in a level are relative to the folder: "props/there.glb" is found as
    // "assets/props/there.glb".
    l.props = {{"p1", "props/there.glb"}, {"p2", "props/gone.glb"}};
    l.npcs.resize(1);
    l.npcs[0].id = "n";
    l.npcs[0].model = "people/gone.glb";
    l.music = {{"m1", "music/there.ogg", {}, 1, 1, 1}, {"m2", "music/gone.ogg", {}, 1, 1, 1}};
    EXPECT_EQ(validate_level(l, "assets"),
              (lines{"music region 'm2' wants missing track 'music/gone.ogg'",
                     "npc 'n' wants missing model 'people/gone.glb'",
                     "prop 'p2' refers to a missing model 'props/gone.glb'"}));
    EXPECT_EQ(validate_level(l, ""), lines{}) << "no folder, no file checks";
}

TEST_F(level_validation_test, the_problems_fixture_reads_and_reports_in_order)
{
    vessarine::test::memory_files files;
    // The fixture is read from disk here and served from memory under this shorter path, so the
    // reader gets it through the asset source. An unreadable fixture would give empty text and
    // fail the comparison below.
    files["levels/problems.json"] = vessarine::test::level_fixture("problems.json");
    const lines got = validate_level(vessarine::load_level("levels/problems.json"), "");
    // One thing can earn several lines: "loop" lacks both a target and a radius. The prop without
    // an id is still checked further and appears as "prop ''" for its model.
    EXPECT_EQ(
        got,
        (lines{"the level has no name", "a prop has no id", "duplicate id 'start' on a prop",
               "monster slot 'rats' wants unknown kind 'no_such_kind'", "monster slot 'rats' spawns nothing",
               "monster slot 'rats' drops a legendary ('@legendary') but is not a boss",
               "monster slot 'rats' drops unknown item '@shiny'", "music region 'quiet' names no track",
               "music region 'loud' wants the track '/usr/share/sounds/x.ogg', which is not a relative "
               "path inside the data folder",
               "npc 'ghost' wants unknown kind 'villager_nobody'", "portal 'loop' leads nowhere",
               "portal 'loop' has no radius, so nobody can step into it",
               "portal 'escape' leads to '../secrets', which is not a level name",
               "prop '' uses 'trees/oak.obj', which is not a .gltf or .glb",
               "prop 'start' uses '../../etc/tree.glb', which is not a relative path inside the data "
               "folder",
               "'monsters' is not a faction a player can be", "the terrain has no area", "water 'dry' has no area"}));
}

} // namespace
