/*
 * Checks how item definitions get from JSON text, or from a folder of models, into the shared
 * table, and how that table is sorted and searched. The parsing tests go through two small helpers
 * that fill a local vector, so they compare plain values. The loading tests write a temporary
 * asset folder, call load_item_defs on it and read the result back from vessarine::item_defs().
 * That table is global and outlives a single test, so the tests that fill it clear it themselves
 * or leave that to the fixture.
 */
#include "game/items/item_defs.h"

#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace {

using nlohmann::json;
using vessarine::item_def;
using vessarine::item_kind;

// The text must be well-formed JSON, because json::parse throws on a syntax error before
// parse_item_defs is reached. Elements of the wrong shape are fine here, and broken syntax is
// tested through load_item_defs instead.
std::vector<item_def> parse(const char* list)
{
    std::vector<item_def> out;
    vessarine::parse_item_defs(json::parse(list), out);
    return out;
}

// Puts brackets around a single element so that it passes through the same list parser as a whole
// file. If the element is dropped, the size check fails and a default item_def comes back, which
// lets the caller's checks run on without indexing an empty vector.
item_def one(const char* element)
{
    const auto out = parse((std::string("[") + element + "]").c_str());
    EXPECT_EQ(out.size(), 1u) << element;
    return out.empty() ? item_def{} : out[0];
}

// For tests that call load_item_defs or otherwise rely on the data layer. Tests declared with
// plain TEST get no such cleanup.
struct item_defs_test : vessarine::test::data_layer_test {
    void TearDown() override
    {
        // Rows loaded from one test's folder would otherwise still be in the global table when the
        // next test starts.
        vessarine::item_defs().clear();
        data_layer_test::TearDown();
    }
};

TEST(item_defs, an_element_with_only_an_id_takes_every_default)
{
    const item_def item = one(R"({"id": "iron_sword"})");
    EXPECT_EQ(item.id, "iron_sword");
    // Without a name key the name is made from the id with underscores turned into spaces. The
    // letters keep their case, so no capitals appear.
    EXPECT_EQ(item.name, "iron sword");
    EXPECT_EQ(item.model, "");
    EXPECT_EQ(item.icon, "");
    EXPECT_EQ(item.kind, item_kind::misc);
    EXPECT_EQ(item.rarity, vessarine::rarity::common);
    EXPECT_EQ(item.element, vessarine::element::none);
    EXPECT_EQ(item.value, 10);
    EXPECT_EQ(item.stack_max, 1);
    EXPECT_EQ(item.defence, 0);
    EXPECT_TRUE(item.requires_.none());
    EXPECT_TRUE(item.grants.none());
    EXPECT_FALSE(item.upgradeable || item.bound || item.junk || item.retired || item.two_handed);
    // The status field holds might even when the drink has no status, so has_status must be read
    // before status means anything.
    EXPECT_FALSE(item.drink.has_status);
    EXPECT_EQ(item.drink.status, vessarine::status_kind::might);
    EXPECT_EQ(item.hold.scale, 1);
    EXPECT_TRUE(item.hold.body.empty());
    // The default name stands in for a missing key, not for an empty text.
    EXPECT_EQ(one(R"({"id": "x", "name": ""})").name, "") << "an empty name is kept";
}

// Most values differ from the defaults, so a key that was skipped would show up as a failed
// comparison.
TEST(item_defs, every_key_read)
{
    const item_def item = one(R"({"id": "flame", "name": "Flame Blade", "model": "items/flame.glb",
        "icon": "items/icons/flame.png", "type": "sword", "rarity": "epic", "look": "rare", "defence": 4,
        "element": "fire", "two_handed": true, "value": 250, "stack_max": 1,
        "drink": {"health": 0.5, "mana": 0.25, "status": "hastened", "magnitude": 0.3, "seconds": 12},
        "requires": {"strength": 12}, "grants": {"health": 3, "intelligence": 2},
        "hold": {"offset": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2, "tip": 1.5, "body": [[0, 0, 0], [0, 1, 0]]},
        "upgradeable": false, "bound": true, "junk": true, "retired": true, "classes": ["warrior", "rogue"]})");
    EXPECT_EQ(item.name, "Flame Blade");
    EXPECT_EQ(item.model, "items/flame.glb");
    EXPECT_EQ(item.icon, "items/icons/flame.png");
    EXPECT_EQ(item.kind, item_kind::sword);
    EXPECT_EQ(item.rarity, vessarine::rarity::epic);
    // look is kept as plain text and apart from rarity: here it says rare while the item itself is
    // epic.
    EXPECT_EQ(item.look, "rare");
    EXPECT_EQ(item.defence, 4);
    EXPECT_EQ(item.element, vessarine::element::fire);
    EXPECT_TRUE(item.two_handed);
    EXPECT_EQ(item.value, 250);
    // Values such as 0.3 have no exact binary form, so these compare with a small tolerance. The
    // 1.5 of the tip further down is exact and can be compared directly.
    EXPECT_FLOAT_EQ(item.drink.health, 0.5f);
    EXPECT_FLOAT_EQ(item.drink.mana, 0.25f);
    EXPECT_TRUE(item.drink.has_status);
    EXPECT_EQ(item.drink.status, vessarine::status_kind::hastened);
    EXPECT_FLOAT_EQ(item.drink.magnitude, 0.3f);
    EXPECT_FLOAT_EQ(item.drink.seconds, 12);
    EXPECT_EQ(item.requires_.get(vessarine::attribute::strength), 12);
    EXPECT_EQ(item.grants.get(vessarine::attribute::health), 3);
    EXPECT_EQ(item.grants.get(vessarine::attribute::intelligence), 2);
    EXPECT_EQ(item.hold.offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(item.hold.rotation, glm::vec3(0, 90, 0));
    EXPECT_EQ(item.hold.scale, 2);
    EXPECT_EQ(item.hold.tip, 1.5f);
    EXPECT_EQ(item.hold.body, (std::vector<glm::vec3>{{0, 0, 0}, {0, 1, 0}}));
    // A sword is upgradeable by default, so false can only have come from the key.
    EXPECT_FALSE(item.upgradeable);
    EXPECT_TRUE(item.bound && item.junk && item.retired);
    EXPECT_EQ(item.classes, (std::vector<std::string>{"warrior", "rogue"}));
}

// Fractions are cut toward zero, so 20.9 gives 20 and -12.9 gives -12, not -13. After that
// stack_max is held to at least 1 and defence to at least 0, while value may stay negative.
TEST(item_defs, numbers_are_cut_and_clamped)
{
    struct number_case {
        const char* element;
        std::int64_t value;
        std::int32_t stack_max, defence;
    };
    // A row that leaves a key out expects its default: 10 for value, 1 for stack_max and 0 for
    // defence. The last two rows go past the integer ranges. 1e300 has to stop at the top of each
    // type, since casting such a double straight to an integer is undefined. 18446744073709551615
    // is 2^64 - 1, which would turn into -1 if it were simply reinterpreted as signed.
    const number_case cases[] = {
        {R"({"id": "a", "stack_max": 0})", 10, 1, 0},
        {R"({"id": "a", "stack_max": -3})", 10, 1, 0},
        {R"({"id": "a", "stack_max": 20.9})", 10, 20, 0},
        {R"({"id": "a", "defence": -5})", 10, 1, 0},
        {R"({"id": "a", "defence": 7.8})", 10, 1, 7},
        {R"({"id": "a", "value": -4})", -4, 1, 0},
        {R"({"id": "a", "value": 12.9})", 12, 1, 0},
        {R"({"id": "a", "value": -12.9})", -12, 1, 0},
        {R"({"id": "a", "value": 1e300, "defence": 1e300, "stack_max": 99999999999})", INT64_MAX, INT32_MAX, INT32_MAX},
        {R"({"id": "a", "value": 18446744073709551615})", INT64_MAX, 1, 0},
    };
    // All three numbers are compared for each row, so a clamp applied to the wrong field is
    // noticed too.
    for (const number_case& c : cases) {
        const item_def item = one(c.element);
        EXPECT_EQ(item.value, c.value) << c.element;
        EXPECT_EQ(item.stack_max, c.stack_max) << c.element;
        EXPECT_EQ(item.defence, c.defence) << c.element;
    }
}

// Names are matched with their exact case, and an unknown one falls back to misc, common or none.
// The default of upgradeable hangs on the kind: sword and shield get true, ring, consumable and
// misc get false.
TEST(item_defs, names_and_defaults_that_depend_on_other_keys)
{
    struct case_row {
        const char* element;
        item_kind kind;
        vessarine::rarity rarity;
        bool upgradeable;
    };
    using vessarine::rarity;
    // The last two rows show that a written upgradeable key wins in both directions: it turns
    // armor off and turns a material on.
    const case_row cases[] = {
        {R"({"id": "a", "type": "sword"})", item_kind::sword, rarity::common, true},
        {R"({"id": "a", "type": "ring", "stack_max": 5})", item_kind::ring, rarity::common, false},
        {R"({"id": "a", "type": "consumable"})", item_kind::consumable, rarity::common, false},
        {R"({"id": "a", "type": "Sword", "rarity": "Rare"})", item_kind::misc, rarity::common, false},
        {R"({"id": "a", "type": "shield", "rarity": "legendary"})", item_kind::shield, rarity::legendary, true},
        {R"({"id": "a", "type": "armor", "rarity": "junk", "upgradeable": false})", item_kind::armor, rarity::common,
         false},
        {R"({"id": "a", "type": "material", "upgradeable": true})", item_kind::material, rarity::common, true},
    };
    for (const case_row& c : cases) {
        const item_def item = one(c.element);
        EXPECT_EQ(item.kind, c.kind) << c.element;
        EXPECT_EQ(item.rarity, c.rarity) << c.element;
        EXPECT_EQ(item.upgradeable, c.upgradeable) << c.element;
    }
    EXPECT_EQ(one(R"({"id": "a", "element": "Fire"})").element, vessarine::element::none);
    EXPECT_EQ(one(R"({"id": "a", "element": "shadow"})").element, vessarine::element::shadow);
}

TEST(item_defs, sub_records_of_the_wrong_shape_are_ignored)
{
    item_def item = one(R"({"id": "a", "drink": {"health": 1.5, "mana": -0.2}})");
    // Drink shares are clamped to the range 0 to 1, so 1.5 becomes 1 and -0.2 becomes 0.
    EXPECT_EQ(item.drink.health, 1);
    EXPECT_EQ(item.drink.mana, 0);

    item = one(
        R"({"id": "a", "hold": {"offset": [1, 2], "rotation": [1, 2, "x"], "body": [[0, 0, 0], [0, 1], "s", [0, 2, 0]]}})");
    // A vector is taken whole or not at all. Two numbers, or a text among three, leave it at zero
    // instead of half filled.
    EXPECT_EQ(item.hold.offset, glm::vec3(0));
    EXPECT_EQ(item.hold.rotation, glm::vec3(0));
    // In a list of points the bad ones are skipped one by one: of four entries the first and the
    // last remain, in their order.
    EXPECT_EQ(item.hold.body, (std::vector<glm::vec3>{{0, 0, 0}, {0, 2, 0}}));

    // Attribute numbers follow the same cutting as the others, 12.7 to 12, and negative ones
    // become 0. The text "5" is not converted, and luck, which is no attribute, does not stop the
    // rest from being read.
    item = one(R"({"id": "a", "requires": {"strength": 12.7, "luck": 3, "dexterity": "5", "health": -4}})");
    EXPECT_EQ(item.requires_.get(vessarine::attribute::strength), 12);
    EXPECT_EQ(item.requires_.get(vessarine::attribute::dexterity), 0);
    EXPECT_EQ(item.requires_.get(vessarine::attribute::health), 0);
    EXPECT_TRUE(one(R"({"id": "a", "requires": 5, "grants": [1]})").requires_.none());

    // A sub-record that is no object leaves its whole group at the defaults, so the hold still has
    // scale 1. A single text is not taken as a class list of one.
    item = one(R"({"id": "a", "drink": 3, "hold": "x", "classes": "warrior"})");
    EXPECT_EQ(item.drink.health, 0);
    EXPECT_EQ(item.hold.scale, 1);
    EXPECT_TRUE(item.classes.empty());
    EXPECT_EQ(one(R"({"id": "a", "classes": ["priest", 3, null, "rogue"]})").classes,
              (std::vector<std::string>{"priest", "rogue"}));
}

TEST(item_defs, a_drink_status_the_game_lacks_is_reported_on_stderr)
{
    // GoogleTest allows one stderr capture at a time, and GetCapturedStderr ends it. The second
    // capture below can start only because the first has been read.
    testing::internal::CaptureStderr();
    const item_def item = one(R"({"id": "tonic", "drink": {"status": "luck", "magnitude": 2, "seconds": 5}})");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "items: tonic leaves luck behind, which is not an effect the game has\n");
    // Magnitude and seconds belong to the status, so they go with it: the 2 and 5 in the text come
    // out as 0.
    EXPECT_FALSE(item.drink.has_status);
    EXPECT_EQ(item.drink.magnitude, 0);
    EXPECT_EQ(item.drink.seconds, 0);

    testing::internal::CaptureStderr();
    // An empty status counts as no status. Nothing is printed, but the magnitude is still dropped.
    const item_def plain = one(R"({"id": "water", "drink": {"status": "", "magnitude": 2}})");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(plain.drink.has_status);
    EXPECT_EQ(plain.drink.magnitude, 0);
}

TEST(item_defs, mistyped_keys)
{
    // Texts and numbers of another JSON type read as their defaults, silently.
    zorl::test::console_capture capture;
    const item_def item = one(R"({"id": "a", "name": 5, "model": true, "type": 1, "rarity": null,
                                   "defence": "9", "value": [1], "stack_max": true, "element": {}})");
    EXPECT_EQ(capture.text(), "");
    // A name of the wrong type is treated as missing and falls back to the id, unlike an empty
    // name, which is kept.
    EXPECT_EQ(item.name, "a");
    EXPECT_EQ(item.model, "");
    EXPECT_EQ(item.kind, item_kind::misc);
    EXPECT_EQ(item.defence, 0);
    EXPECT_EQ(item.value, 10);
    EXPECT_EQ(item.stack_max, 1);

    // A flag of another type leaves that element out, says so, and the rest loads.
    zorl::test::console_capture capture_2;
    // Two of the eight elements survive. b and c fail on their flags, and the four after them have
    // no usable id: a number, no object at all, no key, and an empty text. d comes last to show
    // that parsing goes on after all of these.
    const auto items = parse(R"([{"id": "a"}, {"id": "b", "bound": 1}, {"id": "c", "two_handed": "yes"},
                                 {"id": 7}, 5, {"name": "no id"}, {"id": ""}, {"id": "d"}])");
    const std::string printed = capture_2.text();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "a");
    EXPECT_EQ(items[1].id, "d");
    // This is the ANSI escape for red text. The messages are searched for rather than compared
    // whole, so other output around them does not matter.
    EXPECT_NE(printed.find("\x1b[31m"), std::string::npos) << printed;
    EXPECT_NE(printed.find("item b,bound must be true or false, but is number"), std::string::npos) << printed;
    EXPECT_NE(printed.find("item c,two_handed must be true or false, but is string"), std::string::npos) << printed;
}

// Sorting goes by kind first, then by rarity with the higher one in front, then by name. The
// legendary ring still ends up last because kind outranks rarity, and the two epic swords are
// parted by name, Axe before Zweihander.
TEST(item_defs, display_order)
{
    std::vector<item_def>& table = vessarine::item_defs();
    table.clear();
    auto add = [&](const char* name, item_kind kind, vessarine::rarity rarity) {
        item_def item;
        item.id = name;
        item.name = name;
        item.kind = kind;
        item.rarity = rarity;
        table.push_back(item);
    };
    using vessarine::rarity;
    add("Short Sword", item_kind::sword, rarity::common);
    add("ring", item_kind::ring, rarity::legendary);
    add("Apple", item_kind::consumable, rarity::rare);
    add("Zweihander", item_kind::sword, rarity::epic);
    add("Axe", item_kind::sword, rarity::epic);
    vessarine::sort_item_defs();
    std::vector<std::string> order;
    for (const item_def& item : table)
        order.push_back(item.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Apple", "Axe", "Zweihander", "Short Sword", "ring"}));
    table.clear();

    // Both items keep the default kind and rarity, so the name alone decides.
    item_def a, b;
    a.name = "Ab";
    b.name = "Abc";
    EXPECT_TRUE(vessarine::item_display_before(a, b)) << "the shorter name first";
    EXPECT_FALSE(vessarine::item_display_before(b, a));
    // The first byte is 0xC3, which is 195 unsigned and above z at 122. As a signed char it would
    // be -61 and sort in front.
    a.name = "\xC3\xA9";
    b.name = "z";
    EXPECT_TRUE(vessarine::item_display_before(b, a)) << "bytes compare unsigned";
}

TEST(item_defs, lookups_follow_a_table_edited_in_place)
{
    std::vector<item_def>& table = vessarine::item_defs();
    table.clear();
    // All rows are added before any address is taken, because push_back can move the vector's
    // storage.
    for (const char* id : {"bow", "axe", "axe", "cap"}) {
        item_def item;
        item.id = id;
        item.name = id;
        table.push_back(item);
    }
    // Lookups return the address of the row in the table and not a copy, which is why pointers are
    // compared here.
    EXPECT_EQ(vessarine::find_item_def("axe"), &table[1]) << "the first of two";
    EXPECT_EQ(vessarine::find_item_def("cap"), &table[3]);
    // Same storage, same size, other ids: the lookup does not trust what it saw before.
    table[1].id = "cap";
    // The ids are now bow, cap, axe, hat. cap has moved from row 3 to row 1, and axe must be found
    // in row 2, its one remaining place.
    table[3].id = "hat";
    EXPECT_EQ(vessarine::find_item_def("cap"), &table[1]);
    EXPECT_EQ(vessarine::find_item_def("hat"), &table[3]);
    EXPECT_EQ(vessarine::find_item_def("axe"), &table[2]);
    EXPECT_EQ(vessarine::find_item_def("bow"), &table[0]);
    table[0].id = "gone";
    EXPECT_EQ(vessarine::find_item_def("bow"), nullptr);
    // Sorting moves rows about, so pointers found earlier may now lead to other items. The ids are
    // all different by this point, so each one must lead back to its own row.
    vessarine::sort_item_defs();
    for (const item_def& item : table)
        EXPECT_EQ(vessarine::find_item_def(item.id), &item) << item.id;
    table.clear();
}

TEST_F(item_defs_test, load_reads_items_json_and_sorts_it)
{
    zorl::test::temp_dir dir;
    dir.write("items/items.json", R"({"items": [{"id": "ring", "type": "ring"}, {"id": "dup", "name": "B"},
                                                {"id": "dup", "name": "A"}, {"id": "blade", "type": "sword"}]})");
    dir.write("items/model_only.glb", "");
    // This stale row must be gone after loading. The count of 4 would be 5 if the load appended.
    vessarine::item_defs().push_back(item_def{});

    vessarine::load_item_defs(dir.path());
    const auto& table = vessarine::item_defs();
    ASSERT_EQ(table.size(), 4u) << "items.json is used and the models are not";
    // Neither dup has a type, so both are misc, which sorts before sword and ring. Their names
    // then put A in row 0 and B in row 1, although B comes first in the text.
    EXPECT_EQ(table[0].id, "dup");
    EXPECT_EQ(table[0].name, "A");
    EXPECT_EQ(table[2].id, "blade");
    EXPECT_EQ(table[3].id, "ring");
    ASSERT_NE(vessarine::find_item_def("dup"), nullptr);
    EXPECT_EQ(vessarine::find_item_def("dup")->name, "A") << "the first in display order";
    EXPECT_EQ(vessarine::find_item_def("Ring"), nullptr);
    EXPECT_EQ(vessarine::find_item_def(""), nullptr);

    // A bare array is an item list too.
    dir.write("items/items.json", R"([{"id": "only"}])");
    vessarine::load_item_defs(dir.path());
    ASSERT_EQ(vessarine::item_defs().size(), 1u);
    EXPECT_EQ(vessarine::item_defs()[0].id, "only");
}

TEST_F(item_defs_test, unusable_items_json_falls_back_to_the_item_models)
{
    zorl::test::temp_dir dir;
    // This is the single file that counts as a model: the search does not go into subfolders, and
    // it takes neither .GLB nor .gltf.
    dir.write("items/Fire_Sword.glb", "");
    dir.write("items/sub/x.glb", "");
    dir.write("items/y.GLB", "");
    dir.write("items/z.gltf", "");

    // The null entry must stay first. Nothing deletes items.json between rounds, so further down
    // it would load the document of the round before.
    const char* documents[] = {nullptr,
                               "[]",
                               R"({"items": {}})",
                               R"({"things": []})",
                               R"({"items": [1,]})",
                               R"({"items": [{"name": "x"}, {"id": ""}]})",
                               "5"};
    for (const char* document : documents) {
        if (document)
            dir.write("items/items.json", document);
        vessarine::load_item_defs(dir.path());
        const auto& table = vessarine::item_defs();
        ASSERT_EQ(table.size(), 1u) << (document ? document : "no items.json");
        // The id is the file name in lower case. The display name keeps its capitals and swaps the
        // underscore for a space, and the model path keeps the exact spelling on disk.
        EXPECT_EQ(table[0].id, "fire_sword");
        EXPECT_EQ(table[0].name, "Fire Sword");
        EXPECT_EQ(table[0].model, "items/Fire_Sword.glb");
        EXPECT_EQ(table[0].icon, "") << "no picture beside it";
        EXPECT_FALSE(table[0].upgradeable);
    }

    // The file still holds the last document, so it is removed before the icon is tried. The
    // picture is found by the model's own file name, capitals included, and not by the lower-case
    // id.
    std::filesystem::remove(dir / "items/items.json");
    dir.write("items/icons/Fire_Sword.png", "");
    vessarine::load_item_defs(dir.path());
    ASSERT_EQ(vessarine::item_defs().size(), 1u);
    EXPECT_EQ(vessarine::item_defs()[0].icon, "items/icons/Fire_Sword.png");

    // With neither items.json nor models the table is emptied, so the row from the load before
    // does not linger.
    zorl::test::temp_dir empty;
    vessarine::load_item_defs(empty.path());
    EXPECT_TRUE(vessarine::item_defs().empty());
}

TEST_F(item_defs_test, every_cut_of_items_json_gives_the_item_models)
{
    zorl::test::temp_dir dir;
    dir.write("items/Fire_Sword.glb", "");
    // One object closed by its very last character, so no shorter beginning of this text is valid
    // JSON.
    const std::string document =
        R"({"items": [{"id": "ring", "type": "ring", "name": "Ring"}, {"id": "blade", "type": "sword", "bound": true}]})";
    dir.write("items/items.json", document);
    // Loading the whole text first proves that it yields two rows. The single row expected later
    // must then come from the model.
    vessarine::load_item_defs(dir.path());
    ASSERT_EQ(vessarine::item_defs().size(), 2u);
    zorl::test::for_each_cut(std::string_view(document), [&](std::string_view cut) {
        dir.write("items/items.json", std::string(cut));
        vessarine::load_item_defs(dir.path());
        // A failed ASSERT returns from this lambda and not from the test, so later cuts may still
        // run.
        ASSERT_EQ(vessarine::item_defs().size(), 1u) << cut;
        EXPECT_EQ(vessarine::item_defs()[0].id, "fire_sword") << cut;
    });
}

TEST_F(item_defs_test, icon_search_prefers_the_small_picture)
{
    zorl::test::temp_dir dir;
    // The lookups below get the relative root "assets", so the process has to stand in the
    // temporary folder for them to see the files written there.
    std::filesystem::current_path(dir.path());
    item_def sword;
    sword.icon = "items/icons/sword.png";
    const item_def plain;

    // No picture exists yet, so the ordinary path is returned without the file having to be there.
    // An item with no icon gets the placeholder's path in the same way.
    EXPECT_EQ(vessarine::item_icon_path("assets", sword), "assets/items/icons/sword.png");
    EXPECT_EQ(vessarine::item_icon_path("assets", plain), "assets/items/icons/_placeholder.png");
    dir.write("assets/items/icons/small/sword.png", "");
    dir.write("assets/items/icons/small/_placeholder.png", "");
    // The same calls now give another answer, so the search looks at the disk again instead of
    // keeping its first result.
    EXPECT_EQ(vessarine::item_icon_path("assets", sword), "assets/items/icons/small/sword.png");
    EXPECT_EQ(vessarine::item_icon_path("assets", plain), "assets/items/icons/small/_placeholder.png");
}

} // namespace
