// The shipped data set under data/, read through the game's own loaders as the game reads
// it (working directory at the data folder, data folder "assets"): the tables load whole,
// every file a table, level or look names is there, every id one table takes from another
// exists, and every level passes validation with no problem. The tables whose readers live
// elsewhere (looks, skins, sounds, release notes) are checked for the files they name, and
// every file path anywhere in the shipped JSON is a safe path to a file that is there.
#include "engine/gpu/image_file.h"
#include "game/data/asset_path.h"
#include "game/data/catalogue.h"
#include "game/data/game_data.h"
#include "game/data/level_name.h"
#include "game/data/quests.h"
#include "game/data/starting_gear.h"
#include "game/data/villagers.h"
#include "game/items/item_defs.h"
#include "game/items/item_enums.h"
#include "game/items/traders.h"
#include "game/level/level_reader.h"
#include "game/level/level_validation.h"
#include "game/world/skills.h"
#include "tests/support/console_capture.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The last argument turns parse exceptions off. A file that cannot be opened leaves the text
// empty, and both that and malformed JSON come back as a discarded value, which the caller has to
// check for.
json read_json(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

// Goes by the content, not the extension: the result is true when the decoder gets pixels out of
// the bytes. A missing file reads as no bytes and so counts as false.
bool is_png(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && zorl::decode_image(bytes.data(), bytes.size(), 4).pixels != nullptr;
}

// Every levels/**/*.json, as a level name ("stages/humans").
std::vector<std::string> level_names()
{
    std::vector<std::string> names;
    const fs::path root = zorl::test::data_dir() / "levels";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json")
            continue;
        // Strips the root and the extension and uses forward slashes on each platform, so
        // levels/stages/humans.json becomes "stages/humans".
        names.push_back(entry.path().lexically_relative(root).replace_extension().generic_string());
    }
    // Directory iteration has no specified order, and the level test compares this list with a
    // fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test loaded tables and a working directory at the data folder, so the relative
// "assets/..." and "levels/..." paths in the tests resolve.
class starter_data : public vessarine::test::data_layer_test {
protected:
    void SetUp() override
    {
        data_layer_test::SetUp();
        // Has to come before the load, because "assets" is a relative path.
        fs::current_path(zorl::test::data_dir());
        // Holds back what the loaders print until SetUp ends.
        zorl::test::console_capture quiet;
        vessarine::load_game_data("assets");
    }
};

TEST_F(starter_data, the_catalogue_holds_a_walking_and_a_flying_monster_kind_besides_the_towers)
{
    std::set<std::string> walking, flying;
    for (const auto& entry : vessarine::catalogue()) {
        // Towers are left out of both sets, and their model files are not checked in this test.
        if (entry.group == "towers")
            continue;
        EXPECT_TRUE(fs::exists(fs::path("assets") / entry.model_path)) << entry.model_path;
        (entry.flying ? flying : walking).insert(entry.name);
    }
    // The comparison is exact, so a monster kind added to the catalogue must be added here as
    // well. Several entries with one name count once.
    EXPECT_EQ(walking, (std::set<std::string>{"goblinscavenger", "plagueratling"}));
    EXPECT_EQ(flying, std::set<std::string>{"wasp"});
}

TEST_F(starter_data, every_item_has_its_model_and_icon_and_every_kind_and_rarity_is_there)
{
    ASSERT_FALSE(vessarine::item_defs().empty());
    std::set<std::pair<int, int>> kinds_and_rarities;
    std::set<int> kinds;
    for (const auto& item : vessarine::item_defs()) {
        EXPECT_TRUE(fs::exists(fs::path("assets") / item.model)) << item.id << ": " << item.model;
        EXPECT_TRUE(is_png(fs::path("assets") / item.icon)) << item.id << ": " << item.icon;
        kinds.insert(int(item.kind));
        // Kinds without a worn slot count towards the 14 kinds below but are not expected in each
        // rarity.
        if (vessarine::worn_slot_of_kind(item.kind) != vessarine::worn_slot::none)
            kinds_and_rarities.insert({int(item.kind), int(item.rarity)});
    }
    EXPECT_EQ(kinds.size(), 14u) << "one of each kind, misc included";
    // Every worn kind in every rarity.
    std::set<int> worn_kinds;
    for (const auto& [kind, rarity] : kinds_and_rarities)
        worn_kinds.insert(kind);
    // The pairs are distinct, so with four rarities the total reaches this product only if no
    // combination is absent. Three worn kinds, for instance, would need 12 pairs.
    EXPECT_EQ(kinds_and_rarities.size(), worn_kinds.size() * 4);
    EXPECT_TRUE(is_png("assets/items/icons/_placeholder.png"));
}

TEST_F(starter_data, the_ids_the_game_names_are_items)
{
    // Collects ids from the starting gear, the traders' stock and one fixed id, then looks them
    // all up in one pass. An id that occurs twice is simply looked up twice.
    std::vector<std::string> wanted;
    for (const char* c : {"magician", "priest", "warrior", "rogue"}) {
        const auto gear = vessarine::starting_gear(c);
        // starting_gear returns an empty list for a name it does not know, which would otherwise
        // add nothing and pass unnoticed.
        ASSERT_FALSE(gear.empty()) << c;
        for (const auto& line : gear)
            wanted.push_back(line.item);
    }
    for (const auto& trader : vessarine::traders())
        for (const auto& id : trader.stock)
            wanted.push_back(id);
    wanted.push_back("skull_cracked"); // the boss mark's icon is that item's
    for (const auto& id : wanted)
        EXPECT_NE(vessarine::find_item_def(id), nullptr) << id;
    // The stock loop above would also pass with no traders or with empty stock, so this one is
    // required by name.
    const vessarine::trader* outfitter = vessarine::find_trader("outfitter");
    ASSERT_NE(outfitter, nullptr);
    EXPECT_FALSE(outfitter->stock.empty());
}

TEST_F(starter_data, skills_name_only_skills_and_each_class_has_its_schools_and_basics)
{
    // The skills the effect code singles out by id.
    for (const char* id : {"execute",
                           "heroic_leap",
                           "charge",
                           "cleave",
                           "sunder_armour",
                           "whirlwind",
                           "thunder_clap",
                           "shield_bash",
                           "lightning_strike",
                           "synapse_surge",
                           "holy_smite",
                           "basic_smite",
                           "greater_heal",
                           "flash_heal",
                           "basic_heal",
                           "mind_flay",
                           "vampiric_touch",
                           "abyssal_meteor",
                           "aegis_barrier",
                           "backstab",
                           "basic_shot",
                           "basic_slash",
                           "basic_stab",
                           "circle_of_healing",
                           "critical_strike",
                           "dual_strike",
                           "fire_staff",
                           "ice_age",
                           "ice_cube",
                           "ice_shard",
                           "ice_shot",
                           "ice_staff",
                           "lightning_shot",
                           "lightning_staff",
                           "plasma_field",
                           "poison_blade",
                           "prayer_of_healing",
                           "psychic_scream",
                           "shadow_bolt",
                           "undying_rage",
                           "vampiric_strike",
                           "void_eruption",
                           "void_tendrils",
                           "word_of_pain",
                           "incineration",
                           "ignition",
                           "supernova",
                           "blizzard",
                           "thunderstorm",
                           "teleport",
                           "purify",
                           "resurrect",
                           "shadowform",
                           "shot",
                           "stab",
                           "entangle"})
        EXPECT_NE(vessarine::find_skill(id), nullptr) << id;
    // The ladder schools the spell visuals colour by, two or three a class.
    std::map<std::string, std::string> class_of_school;
    // Counts rows per class, while class_of_school is keyed by school id. A repeated school id
    // would raise the count here but appear once in that map.
    std::map<std::string, int> schools_of_class;
    for (const auto& school : vessarine::schools()) {
        ++schools_of_class[school.class_name];
        class_of_school[school.id] = school.class_name;
        // An empty ladder would let the loop below pass without looking up a single skill.
        EXPECT_FALSE(school.ladder.empty()) << school.id;
        for (const auto& id : school.ladder)
            EXPECT_NE(vessarine::find_skill(id), nullptr) << school.id << ": " << id;
    }
    // Fixes the whole set of nine schools: three for the magician and two for each other class. A
    // school that is added, renamed or moved to another class fails here.
    EXPECT_EQ(class_of_school,
              (std::map<std::string, std::string>{{"fire", "magician"},
                                                  {"ice", "magician"},
                                                  {"lightning", "magician"},
                                                  {"holy", "priest"},
                                                  {"shadow", "priest"},
                                                  {"assassination", "rogue"},
                                                  {"archery", "rogue"},
                                                  {"berserker", "warrior"},
                                                  {"tank", "warrior"}}));
    for (const char* c : {"magician", "priest", "warrior", "rogue"}) {
        // Indexing a class with no schools inserts a 0, so a class that is absent fails the
        // comparison and nothing is thrown.
        EXPECT_GE(schools_of_class[c], 2) << c;
        ASSERT_FALSE(vessarine::basic_skills_of(c).empty()) << c;
        for (const auto& id : vessarine::basic_skills_of(c))
            EXPECT_NE(vessarine::find_skill(id), nullptr) << id;
    }
    // Runs over the whole skill table, not just the ids listed above, so a new skill needs a spell
    // and a decodable icon too.
    for (const auto& s : vessarine::skills()) {
        EXPECT_TRUE(s.spell.has_spell) << s.id;
        EXPECT_TRUE(is_png(fs::path("assets") / s.icon)) << s.id << ": " << s.icon;
    }
}

TEST_F(starter_data, every_level_loads_and_validates_without_a_problem)
{
    const auto names = level_names();
    // A level file added under levels/ has to be added to this list, in sorted order.
    EXPECT_EQ(names, (std::vector<std::string>{"dorazid", "stages/humans", "stages/smorcs", "wildmark"}));
    std::set<std::string> services;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(vessarine::is_valid_level_name(name));
        const vessarine::level l = vessarine::load_level("levels/" + name + ".json");
        // The name held by the level must equal its path below levels/ without the extension.
        // Portals refer to levels by that same name.
        EXPECT_EQ(l.name, name);
        // Compared with an empty list instead of testing for emptiness, so that a failure prints
        // the problems found.
        EXPECT_EQ(vessarine::validate_level(l, "assets"), std::vector<std::string>{});
        for (const auto& npc : l.npcs) {
            // Gathered over all the levels and checked after the loop, because the roles may be
            // spread over several levels.
            services.insert(npc.role);
            // An npc without a quest is allowed; a quest id that is given must exist in the loaded
            // quest table.
            if (!npc.quest.empty()) {
                EXPECT_NE(vessarine::find_quest(npc.quest), nullptr) << npc.quest;
            }
            const auto* villager = vessarine::find_villager_model(npc.kind);
            // An ASSERT, since the pointer is dereferenced on the next line.
            ASSERT_NE(villager, nullptr) << npc.kind;
            EXPECT_TRUE(fs::exists(fs::path("assets") / villager->model_path)) << villager->model_path;
        }
        for (const auto& portal : l.portals) {
            // Loads the level at the other end, because the spawn id belongs to that level and not
            // to the one holding the portal.
            const vessarine::level target = vessarine::load_level("levels/" + portal.target_level + ".json");
            EXPECT_EQ(target.name, portal.target_level) << portal.id;
            EXPECT_NE(target.find_spawn_by_id(portal.target_spawn), nullptr) << portal.id;
        }
        // Levels under "stages/" need no picture of their own. For "dorazid" the file is
        // assets/loading-screens/dorazid.png.
        if (!name.starts_with("stages/")) {
            EXPECT_TRUE(is_png("assets/loading-screens/" + name + ".png")) << "loading-screen picture";
        }
    }
    // These are the same ten ids the npc role table test lists, the empty one included, so each
    // role has to be used by an npc in some level.
    EXPECT_EQ(services,
              (std::set<std::string>{"", "market", "merchant", "outfitter", "upgrade", "respec", "guild", "bulletin",
                                     "quest", "appearance"}));
}

// Every string in the document that ends like a file the game reads (a picture, a
// model, a sound, a font), wherever it stands.
void file_names_in(const json& value, std::vector<std::string>& out)
{
    // Iterating over a JSON object yields its values and not its keys, so a key that looks like a
    // file name is not collected.
    if (value.is_object() || value.is_array()) {
        for (const json& inner : value)
            file_names_in(inner, out);
        return;
    }
    if (!value.is_string())
        return;
    std::string name = value.get<std::string>();
    // The lower-case copy serves only to match the ending. The name is stored as written, so
    // "Icon.PNG" is found and then looked for under that exact spelling.
    std::string lower = name;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of non-ASCII text can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* ending : {".png", ".jpg", ".jpeg", ".glb", ".gltf", ".bin", ".wav", ".ogg", ".mp3", ".ttf"})
        if (lower.ends_with(ending)) {
            // The string is moved away here, so the loop must stop at once; the return also keeps
            // a name from being added twice.
            out.push_back(std::move(name));
            return;
        }
}

TEST_F(starter_data, every_file_the_shipped_json_names_is_a_safe_path_to_a_file_that_is_there)
{
    std::size_t named = 0;
    for (const char* root : {"assets", "levels"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".json")
                continue;
            SCOPED_TRACE(entry.path().string());
            const json document = read_json(entry.path());
            // A broken file would otherwise yield no names and pass as if it had nothing to check.
            ASSERT_FALSE(document.is_discarded());
            std::vector<std::string> names;
            file_names_in(document, names);
            // The sound table names its files beside itself; everything else is under assets.
            const fs::path base = entry.path().filename() == "sounds.json" ? fs::path("assets/sounds") : "assets";
            for (const std::string& name : names) {
                // Checks the name just as the JSON has it, before it is joined to the base folder.
                EXPECT_TRUE(vessarine::is_safe_asset_path(name)) << name;
                // Stricter than an existence check: a name that leads to a directory fails.
                EXPECT_TRUE(fs::is_regular_file(base / name)) << name;
            }
            named += names.size();
        }
    }
    // Guards against a walk that checks next to nothing, for example if strings stopped being
    // collected. At least 101 names are needed, counting repeats.
    EXPECT_GT(named, 100u) << "the walk found the tables' files";
}

TEST_F(starter_data, looks_skins_sounds_and_notes_name_only_files_that_are_there)
{
    const json looks = read_json("assets/characters/looks.json");
    // Also covers a file that is missing or malformed, as contains is false for a discarded value.
    // The ASSERT matters because operator[] on a const json needs the key to be present.
    ASSERT_TRUE(looks.contains("classes"));
    EXPECT_EQ(looks["classes"].size(), 4u);
    for (const auto& [name, look] : looks["classes"].items()) {
        EXPECT_TRUE(fs::exists(fs::path("assets") / look["animations"].get<std::string>())) << name;
        // Two sides times four tiers makes eight model paths per class, or 32 for the four
        // classes.
        for (const char* side : {"humans", "smorcs"})
            for (const char* tier : {"common", "rare", "epic", "legendary"})
                EXPECT_TRUE(fs::exists(fs::path("assets") / look["models"][side][tier].get<std::string>())) << name;
    }
    const json skins = read_json("assets/skins/catalog.json");
    ASSERT_TRUE(skins["skins"].is_array());
    for (const auto& skin : skins["skins"]) {
        // The "models" key is optional, so a skin without one is passed over.
        if (!skin.contains("models"))
            continue;
        // The sides come from the document here, unlike the fixed pair used for the looks, so a
        // skin may list just one.
        for (const auto& [side, path] : skin["models"].items()) {
            EXPECT_TRUE(fs::exists(fs::path("assets") / path.get<std::string>())) << skin["id"];
        }
    }
    const json sounds = read_json("assets/sounds/sounds.json");
    std::set<std::string> families;
    for (const auto& [name, cue] : sounds["sounds"].items()) {
        // The family is the part before the first dot: "fire.cast" would give "fire". Without a
        // dot, find returns npos and substr keeps the whole name.
        families.insert(name.substr(0, name.find('.')));
        for (const auto& file : cue["files"])
            EXPECT_TRUE(fs::exists(fs::path("assets/sounds") / file.get<std::string>())) << name;
    }
    // These families must be present, but others may exist beside them.
    for (const char* family : {"bow", "fire", "ice", "lightning", "holy", "shadow", "nature", "heavy", "blade", "buff"})
        EXPECT_TRUE(families.count(family)) << family;
    const json notes = read_json("assets/release_notes.json");
    ASSERT_TRUE(notes["notes"].is_array());
    EXPECT_FALSE(notes["notes"].empty());
    for (const auto& note : notes["notes"])
        EXPECT_FALSE(note["id"].get<std::string>().empty());
    // These pictures are listed by path here, and each must decode, not merely exist.
    for (const char* picture : {"ui/login.png", "ui/upgrade-glow-0.png", "ui/upgrade-glow-3.png",
                                "ui/fantasy-rpg-toolbar-icons/png-64/toolbar/01-return-to-town.png",
                                "ui/fantasy-rpg-toolbar-icons/png-64/toolbar/06-options.png",
                                "ui/fantasy-rpg-toolbar-icons/png-64/toolbar/11-game-master.png"})
        EXPECT_TRUE(is_png(fs::path("assets") / picture)) << picture;
}

} // namespace
