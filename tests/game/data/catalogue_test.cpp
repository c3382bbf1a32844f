/*
 * Fills a temporary data folder with empty model files, rebuilds the catalogue from it and checks
 * what each path turns into: names, group, combat values and place in the order. The model files
 * have no content, so whatever an entry holds comes from its path and from built-in values.
 * catalogue() is one shared list that rebuild_catalogue fills anew, and the fixture empties it
 * after each test so that no entries carry over. Separate tests check the helpers that make
 * display names, recognise model files and scan the other model folders.
 */
#include "game/data/catalogue.h"

#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

namespace {

using vessarine::catalogue;
using vessarine::catalogue_entry;
using vessarine::find_in_catalogue;

// Each test runs inside a fresh temporary folder so that the data folder is the
// relative "assets", as the game passes it.
struct catalogue_test : vessarine::test::data_layer_test {
    void SetUp() override
    {
        data_layer_test::SetUp();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override
    {
        catalogue().clear();
        data_layer_test::TearDown();
    }
    void touch(const std::string& name) { dir.write(name, ""); }
    // Searches by model path because several entries may share a name. The pointer leads into the
    // catalogue itself, so it must not be used after a rebuild or a clear.
    const catalogue_entry* by_model(const std::string& model_path)
    {
        for (const catalogue_entry& entry : catalogue()) {
            if (entry.model_path == model_path)
                return &entry;
        }
        return nullptr;
    }
    zorl::test::temp_dir dir;
};

// The two towers differ only in side and in the name built from it, such as "mage_tower_humans";
// the display name is the same for both.
void expect_tower(const catalogue_entry& tower, const std::string& side)
{
    EXPECT_EQ(tower.name, "mage_tower_" + side);
    EXPECT_EQ(tower.display_name, "Mage Tower");
    EXPECT_EQ(tower.model_path, "");
    EXPECT_EQ(tower.group, "towers");
    EXPECT_EQ(tower.side, side);
    EXPECT_EQ(tower.max_health, 1);
    EXPECT_EQ(tower.scale, 0.5f);
    EXPECT_EQ(tower.level, 40);
    EXPECT_FALSE(tower.flying);
    EXPECT_EQ(tower.aggro_radius, 26);
    EXPECT_EQ(tower.leash_radius, 26);
    EXPECT_EQ(tower.attack_range, 26);
    EXPECT_EQ(tower.attack_damage, 260);
    EXPECT_EQ(tower.attack_interval, 1);
    EXPECT_EQ(tower.move_speed, 0);
    EXPECT_EQ(tower.markers, (std::array<bool, 3>{true, true, false}));
}

TEST_F(catalogue_test, an_empty_data_folder_holds_the_two_towers)
{
    // Puts in a stray entry first: a rebuild that merely appended would end up with three.
    catalogue().push_back({});
    vessarine::rebuild_catalogue("assets");
    ASSERT_EQ(catalogue().size(), 2u) << "a rebuild starts from an empty catalogue";
    ASSERT_NE(find_in_catalogue("mage_tower_humans"), nullptr);
    ASSERT_NE(find_in_catalogue("mage_tower_smorcs"), nullptr);
    expect_tower(*find_in_catalogue("mage_tower_humans"), "humans");
    expect_tower(*find_in_catalogue("mage_tower_smorcs"), "smorcs");
}

TEST_F(catalogue_test, entries_from_the_monster_models)
{
    // Mixes upper and lower case, nested folders, both model extensions and three files that must
    // be ignored. Bat.glb occurs in three folders to give three entries of the same name.
    for (const char* name :
         {"assets/monsters/GoblinScavenger.GLB", "assets/monsters/flying/wasp.glb", "assets/monsters/flying/Imp.glb",
          "assets/monsters/zombies/Ghoul.gltf", "assets/monsters/flying/bats/Bat.glb", "assets/monsters/Treant.glb",
          "assets/monsters/readme.txt", "assets/monsters/.glb", "assets/monsters/Bat.glb",
          "assets/monsters/cave/Bat.glb", "assets/items/sword.glb"}) {
        touch(name);
    }
    vessarine::rebuild_catalogue("assets");

    struct expected {
        const char* model_path;
        const char* name;
        const char* display_name;
        const char* group;
        float max_health, scale;
        int level;
        bool flying;
        float range, damage, interval, speed;
    };
    // The ghoul shows a range of 2.2 and damage of 14. The goblin has 0.75 of that, 1.65 and 10.5,
    // and the treant three times as much, 6.6 and 42. Flying belongs to the group "flying" itself:
    // the bat in "flying/bats" is on the ground and has ground speed.
    const expected rows[] = {
        {"monsters/GoblinScavenger.GLB", "goblinscavenger", "Goblin Scavenger", "", 75, 1.75f, 2, false, 2.2f * 0.75f,
         14 * 0.75f, 2.2f, 2.4f},
        {"monsters/flying/wasp.glb", "wasp", "wasp", "flying", 120, 2.2f, 7, true, 2.6f * 0.75f, 9 * 0.75f, 1.8f, 3.2f},
        {"monsters/flying/Imp.glb", "imp", "Imp", "flying", 120, 1.5f, 6, true, 2.6f * 0.75f, 9 * 0.75f, 1.8f, 3.2f},
        {"monsters/zombies/Ghoul.gltf", "ghoul", "Ghoul", "zombies", 150, 2.0f, 9, false, 2.2f, 14, 2.2f, 2.4f},
        {"monsters/flying/bats/Bat.glb", "bat", "Bat", "flying/bats", 120, 2.0f, 6, false, 2.2f, 14, 2.2f, 2.4f},
        {"monsters/Treant.glb", "treant", "Treant", "", 170, 7.0f, 13, false, 6.6f, 42, 2.2f, 2.4f},
    };
    for (const expected& row : rows) {
        const catalogue_entry* entry = by_model(row.model_path);
        ASSERT_NE(entry, nullptr) << row.model_path;
        EXPECT_EQ(entry->name, row.name) << row.model_path;
        EXPECT_EQ(entry->display_name, row.display_name) << row.model_path;
        EXPECT_EQ(entry->group, row.group) << row.model_path;
        // Compares with a small tolerance, because products such as 2.2f * 0.75f need not be
        // rounded the same way on both sides.
        EXPECT_FLOAT_EQ(entry->max_health, row.max_health) << row.model_path;
        EXPECT_FLOAT_EQ(entry->scale, row.scale) << row.model_path;
        EXPECT_EQ(entry->level, row.level) << row.model_path;
        EXPECT_EQ(entry->flying, row.flying) << row.model_path;
        EXPECT_FLOAT_EQ(entry->attack_range, row.range) << row.model_path;
        EXPECT_FLOAT_EQ(entry->attack_damage, row.damage) << row.model_path;
        EXPECT_FLOAT_EQ(entry->attack_interval, row.interval) << row.model_path;
        EXPECT_FLOAT_EQ(entry->move_speed, row.speed) << row.model_path;
        // The values from here on are the same for each row, so they are not columns of the table.
        EXPECT_EQ(entry->aggro_radius, 11) << row.model_path;
        EXPECT_EQ(entry->leash_radius, 45) << row.model_path;
        EXPECT_EQ(entry->side, "") << row.model_path;
        EXPECT_EQ(entry->markers, (std::array<bool, 3>{false, false, true})) << row.model_path;
    }

    // Eight models and two towers; readme.txt, the extension-less ".glb" and the item are not monsters.
    ASSERT_EQ(catalogue().size(), 10u);
    // Compares neighbours by group and then by display name. The negated comparison lets equal
    // display names stand next to each other.
    for (std::size_t i = 1; i < catalogue().size(); ++i) {
        const catalogue_entry& a = catalogue()[i - 1];
        const catalogue_entry& b = catalogue()[i];
        EXPECT_TRUE(a.group < b.group || (a.group == b.group && !(b.display_name < a.display_name)))
            << a.group << "/" << a.display_name << " before " << b.group << "/" << b.display_name;
    }

    // The three bats are in the groups "", "cave" and "flying/bats". The lookup returns the first
    // in catalogue order, and the empty group sorts ahead of the others.
    ASSERT_NE(find_in_catalogue("bat"), nullptr);
    EXPECT_EQ(find_in_catalogue("bat")->model_path, "monsters/Bat.glb") << "the bat of group \"\" sorts first";
    ASSERT_NE(by_model("monsters/cave/Bat.glb"), nullptr);
    EXPECT_EQ(by_model("monsters/cave/Bat.glb")->name, "bat") << "names need not be unique";
    // Stored names are in lower case and the lookup is exact, so the display spelling finds
    // nothing.
    EXPECT_EQ(find_in_catalogue("Bat"), nullptr);
    EXPECT_EQ(find_in_catalogue(""), nullptr);
}

// The monster folder is listed through the installed asset source, not the disk.
class listing_source : public vessarine::asset_source {
public:
    // Reading and existence both answer no, which shows that a rebuild needs nothing but the
    // listing.
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    bool exists(const std::string&) override { return false; }
    std::vector<std::string> list(const std::string& folder) override
    {
        asked.push_back(folder);
        if (folder == "assets/monsters")
            return {"assets/monsters/zombies/Zombie.glb"};
        return {};
    }
    // Records the folders in the order they were asked for. The test keeps its own pointer to the
    // source so that it can look at them after the rebuild.
    std::vector<std::string> asked;
};

TEST_F(catalogue_test, monsters_are_listed_through_the_asset_source)
{
    // A decoy on the disk: it would appear in the catalogue if the folder were walked directly.
    touch("assets/monsters/OnDiskOnly.glb");
    const auto source = std::make_shared<listing_source>();
    vessarine::set_asset_source(source);
    vessarine::rebuild_catalogue("assets");

    EXPECT_EQ(source->asked, std::vector<std::string>{"assets/monsters"});
    // The zombie and the two built-in towers.
    ASSERT_EQ(catalogue().size(), 3u);
    EXPECT_EQ(find_in_catalogue("ondiskonly"), nullptr);
    const catalogue_entry* zombie = find_in_catalogue("zombie");
    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ(zombie->group, "zombies");
    // The ghoul in the same group gets 150 health, level 9 and scale 2.0, so these numbers can
    // only belong to the zombie itself.
    EXPECT_EQ(zombie->max_health, 195) << "a built-in kind wins over the group's defaults";
    EXPECT_EQ(zombie->level, 16);
    EXPECT_FLOAT_EQ(zombie->scale, 2.4f);
}

TEST(catalogue, display_names_from_stems)
{
    // A space goes before a capital that follows a small letter or digit, and before the last
    // capital of a run when a small letter comes next: "BigOLDRat" splits before O and before R.
    // An underscore turns into a space with no second one added, and a leading one is not trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"GoblinScavenger", "Goblin Scavenger"},
        {"BigOLDRat", "Big OLD Rat"},
        {"Orc2Brute", "Orc2 Brute"},
        {"fire_imp", "fire imp"},
        {"Red_Dragon", "Red Dragon"},
        {"", ""},
        {"A", "A"},
        {"ABC", "ABC"},
        {"_Lead", " Lead"},
        {"HTTPServer", "HTTP Server"},
        {"a_Big", "a Big"},
    };
    for (const auto& [stem, shown] : cases)
        EXPECT_EQ(vessarine::display_name_from_stem(stem), shown) << stem;
}

TEST(catalogue, model_files_by_extension)
{
    // Letter case does not matter, only the last extension counts, and a bare ".glb" is a name
    // without an extension.
    const std::pair<const char*, bool> cases[] = {
        {"a.glb", true},      {"a.GLB", true},  {"dir/a.gltf", true}, {"a.GlTf", true}, {".glb", false},
        {"a.glb.txt", false}, {"a.bin", false}, {"glb", false},       {"", false},
    };
    for (const auto& [path, model] : cases)
        EXPECT_EQ(vessarine::is_model_file(path), model) << path;
}

TEST_F(catalogue_test, scan_model_folder_keeps_the_four_folders_models)
{
    // The wolf is a model, but monsters is not one of the scanned folders; notes.txt is in a
    // scanned folder, but is not a model.
    for (const char* name : {"assets/scenery/a/rock.glb", "assets/nature/Tree.GLTF", "assets/buildings/house.glb",
                             "assets/creatures/notes.txt", "assets/monsters/wolf.glb", "assets/creatures/Z.glb"}) {
        touch(name);
    }
    // Results are sorted, have the data folder removed from the front and keep their letter case.
    // Subfolders are searched too, as scenery/a/rock.glb shows.
    EXPECT_EQ(
        vessarine::scan_model_folder("assets"),
        (std::vector<std::string>{"buildings/house.glb", "creatures/Z.glb", "nature/Tree.GLTF", "scenery/a/rock.glb"}));
}

} // namespace
