// The skins catalogue over tests/data/skins/catalog.json and malformed variants: what is
// kept, what is skipped, what empties the whole catalogue, and the lookups by id, class
// and side.
#include "game/front/skin_catalogue.h"

#include "game/data/asset_source.h"

#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"
#include "tests/support/skin_catalogue_reset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace catalogue = vessarine::skin_catalogue;

// The data root handed to load(), which looks for skins/catalog.json beneath it. Building it from
// the source folder makes it independent of the directory the tests run in.
std::string fixture_folder() { return (zorl::test::source_dir() / "tests" / "data").string(); }

// Every test starts from a catalogue that was never loaded.
class skin_catalogue : public ::testing::Test {
protected:
    // The catalogue loads once and then keeps its result, so without this a test would see the
    // skins, or the emptiness, left by an earlier one.
    void SetUp() override { vessarine::test::forget_skin_catalogue(); }
    // Forgetting again afterwards keeps the fixture's skins from reaching tests outside this
    // class.
    void TearDown() override { vessarine::test::forget_skin_catalogue(); }
};

TEST_F(skin_catalogue, the_fixture_loads_with_its_defaults_and_prefixes)
{
    zorl::test::console_capture console;
    const std::string folder = fixture_folder();
    const auto& skins = catalogue::load(folder);
    // Dropping the entry without an id is not reported, so a good load prints nothing.
    EXPECT_EQ(console.text(), "");
    ASSERT_EQ(skins.size(), 3u); // the entry without an id is dropped

    // The list keeps the order of the file. A later entry with the same id stays in it as well,
    // which matters for the lookups by side.
    const vessarine::skin& ember = skins[0];
    EXPECT_EQ(ember.name, "Ember Mantle");
    EXPECT_EQ(ember.description, "Coals that never cool.");
    EXPECT_EQ(ember.class_name, "");
    EXPECT_FLOAT_EQ(ember.sheen_amount, 0.4f);
    EXPECT_EQ(ember.sheen_colour, glm::vec3(1.0f, 0.5f, 0.2f));
    // Read from a real JSON boolean. A number in its place makes the whole document unreadable,
    // unlike the lifetime below, where true is accepted as 1.
    EXPECT_TRUE(ember.weapon_light);
    ASSERT_EQ(ember.effects.size(), 2u); // the side effects are not the skin's own
    const vessarine::skin_effect& spark = ember.effects[0];
    EXPECT_EQ(spark.bone, "mixamorig:RightHand");
    EXPECT_EQ(spark.offset, glm::vec3(0.0f, 0.1f, 0.0f));
    EXPECT_EQ(spark.style, "spark");
    EXPECT_EQ(spark.count, 2);             // 2.9 cut toward zero
    EXPECT_FLOAT_EQ(spark.lifetime, 1.0f); // true is 1
    EXPECT_FLOAT_EQ(spark.speed, 0.5f);
    EXPECT_FLOAT_EQ(spark.light_range, 0.0f); // no "light": no light
    const vessarine::skin_effect& head_light = ember.effects[1];
    EXPECT_EQ(head_light.style, "");                                    // no "particles": no particles
    EXPECT_FLOAT_EQ(head_light.light_range, 3.0f);                      // an empty "light" still lights
    EXPECT_EQ(ember.models.at("humans"), "characters/ember_human.glb"); // never prefixed
    EXPECT_EQ(ember.models.at("smorcs"), "characters/ember_smorc.glb");

    const vessarine::skin& halo = skins[1];
    EXPECT_EQ(halo.class_name, "priest");
    EXPECT_TRUE(halo.models.empty()); // "models" not an object: ignored
    ASSERT_EQ(halo.effects.size(), 1u);
    const vessarine::skin_effect& glow = halo.effects[0];
    EXPECT_EQ(glow.offset, glm::vec3(0.0f)); // two numbers: default kept
    EXPECT_EQ(glow.style, "flame");
    EXPECT_EQ(glow.count, 32);
    EXPECT_FLOAT_EQ(glow.size, 0.15f);
    EXPECT_FLOAT_EQ(glow.radius, 0.06f);
    EXPECT_EQ(glow.born, glm::vec3(1.0f));
    EXPECT_EQ(glow.dying, glm::vec3(0.0f));
    EXPECT_EQ(glow.model_path, ""); // an empty path stays empty
    EXPECT_FLOAT_EQ(glow.light_range, 5.0f);
    EXPECT_EQ(glow.light_colour, glm::vec3(0.2f, 0.4f, 1.0f));
    EXPECT_FLOAT_EQ(glow.light_pulse, 0.5f);
    EXPECT_FLOAT_EQ(glow.light_period, 2.0f);

    // The same table comes back at once, whatever the folder.
    EXPECT_EQ(&catalogue::load("elsewhere"), &skins);
    EXPECT_EQ(skins.size(), 3u);
}

TEST_F(skin_catalogue, lookups_by_id_class_and_side)
{
    const std::string folder = fixture_folder();
    catalogue::load(folder);

    EXPECT_EQ(catalogue::find(""), nullptr);
    EXPECT_EQ(catalogue::find("nothing"), nullptr);
    EXPECT_EQ(catalogue::find("Ember_Mantle"), nullptr); // exact, case-sensitive
    // Asserted rather than expected, because the next line follows the pointer.
    ASSERT_NE(catalogue::find("ember_mantle"), nullptr);
    EXPECT_EQ(catalogue::find("ember_mantle")->name, "Ember Mantle"); // the first of two

    // The halo belongs to the priest class, so the same id gives null when asked for a warrior.
    EXPECT_NE(catalogue::find_for_class("priest_halo", "priest"), nullptr);
    EXPECT_EQ(catalogue::find_for_class("priest_halo", "warrior"), nullptr);
    EXPECT_EQ(catalogue::body_model("priest_halo", "warrior", "humans"), "");
    // The class is checked here too: a warrior gets null, although the priest gets a record for
    // this same side further down.
    EXPECT_EQ(catalogue::find_for_side("priest_halo", "warrior", "humans"), nullptr);
    // The mantle has an empty class name, which fits every class, so a rogue may wear it. A side
    // it has no body for gives an empty path.
    EXPECT_EQ(catalogue::body_model("ember_mantle", "rogue", "smorcs"), "characters/ember_smorc.glb");
    EXPECT_EQ(catalogue::body_model("ember_mantle", "rogue", "elves"), "");

    // Humans: built from the later entry of the id, with the side effects of both
    // entries, each model path prefixed exactly once.
    const vessarine::skin* humans = catalogue::find_for_side("ember_mantle", "rogue", "humans");
    ASSERT_NE(humans, nullptr);
    EXPECT_EQ(humans->name, "Ember Mantle, again");
    // Records by side are shared by all entries of one id, so the orb and the wisp end up in one
    // list although the name comes from the later entry alone.
    ASSERT_EQ(humans->effects.size(), 2u);
    EXPECT_EQ(humans->effects[0].model_path, folder + "/skins/wisp.glb");
    EXPECT_FLOAT_EQ(humans->effects[0].model_scale, 0.5f);
    EXPECT_TRUE(humans->effects[0].has_tint); // a string tint: tinted, in white
    EXPECT_EQ(humans->effects[0].tint, glm::vec3(1.0f));
    EXPECT_EQ(humans->effects[1].model_path, folder + "/skins/orb.glb");
    EXPECT_FLOAT_EQ(humans->effects[1].model_spin, 90.0f);

    // The halo on the humans side: its shared effect, then nothing of its own.
    const vessarine::skin* halo = catalogue::find_for_side("priest_halo", "priest", "humans");
    ASSERT_NE(halo, nullptr);
    // The record for a side is a skin of its own, separate from the catalogue's entry, even when
    // the side adds no effect.
    EXPECT_NE(halo, catalogue::find("priest_halo"));
    ASSERT_EQ(halo->effects.size(), 1u);
    EXPECT_EQ(halo->effects[0].style, "flame");

    // "smorcs": 7 is ignored; a side without a record gives the skin itself.
    const vessarine::skin* smorcs = catalogue::find_for_side("ember_mantle", "rogue", "smorcs");
    ASSERT_NE(smorcs, nullptr);
    EXPECT_TRUE(smorcs->effects.empty()); // the later entry has no shared effects
    // No record exists for elves, so the lookup returns the plain skin, which is the first entry
    // of the id, as find() does.
    EXPECT_EQ(catalogue::find_for_side("ember_mantle", "rogue", "elves"), catalogue::find("ember_mantle"));
}

TEST_F(skin_catalogue, shared_effects_come_before_the_sides_own)
{
    vessarine::skin_catalogue::tables out;
    std::string error;
    // The shared effects stand between the two sides in the text, so the result cannot depend on
    // the humans member being read before them.
    ASSERT_TRUE(catalogue::read(R"({"skins": [{"id": "a", "ambience": {
        "humans": {"effects": [{"bone": "h", "model": {"path": "m/h.glb"}}]},
        "effects": [{"bone": "shared", "model": {"path": "m/s.glb"}}],
        "smorcs": {"effects": [{"bone": "s"}]}}}]})",
                                "root", out, error))
        << error;
    ASSERT_EQ(out.sides.size(), 2u);
    // Records are stored under the id and the side joined by a slash.
    const auto& humans = out.sides.at("a/humans").effects;
    ASSERT_EQ(humans.size(), 2u);
    EXPECT_EQ(humans[0].bone, "shared");
    // The root given to read() goes in front of the path: "root" and "m/s.glb" make
    // "root/m/s.glb". The shared effect is copied into both sides without gaining a second prefix.
    EXPECT_EQ(humans[0].model_path, "root/m/s.glb");
    EXPECT_EQ(humans[1].bone, "h");
    EXPECT_EQ(humans[1].model_path, "root/m/h.glb");
    const auto& smorcs = out.sides.at("a/smorcs").effects;
    // The shared effect takes index 0 here as well, which puts the side's own at index 1.
    ASSERT_EQ(smorcs.size(), 2u);
    EXPECT_EQ(smorcs[1].bone, "s");
}

TEST_F(skin_catalogue, malformed_documents_leave_nothing)
{
    // Each is unreadable as a whole: the good skin before the fault is dropped too.
    const char* const faults[] = {
        "{\"skins\": [",
        "[]",
        "{\"skins\": []} // a comment",
        "{\"skins\": [] } x",
        "{\"skins\": {}}",
        "{\"skins\": [{\"id\": \"good\"}, 3]}",
        "{\"skins\": [{\"id\": \"good\"}, {\"id\": 5}]}",
        "{\"skins\": [{\"id\": \"x\", \"name\": null}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": []}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"sheen\": 1}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"sheen\": {\"amount\": \"lots\"}}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"weapon_light\": 1}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [7]}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": {}}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [{\"bone\": 1}]}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [{\"particles\": []}]}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [{\"particles\": {\"count\": \"9\"}}]}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [{\"model\": 2}]}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [{\"light\": \"on\"}]}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [{\"offset\": [1, \"2\", 3]}]}}]}",
        "{\"skins\": [{\"id\": \"x\", \"ambience\": {\"humans\": {\"effects\": [{\"light\": {\"range\": []}}]}}}]}",
        "{\"skins\": [{\"id\": \"x\", \"models\": {\"humans\": 4}}]}",
    };
    for (const char* text : faults) {
        // New tables for every text, so nothing left from one fault can hide or cause a failure in
        // the next.
        vessarine::skin_catalogue::tables out;
        std::string error;
        EXPECT_FALSE(catalogue::read(text, "assets", out, error)) << text;
        // A refusal has to come with a reason, because load() prints one for a broken file.
        EXPECT_FALSE(error.empty()) << text;
        // Both tables must be empty: a skin without its side records, or records without their
        // skin, would make the lookups disagree.
        EXPECT_TRUE(out.skins.empty() && out.sides.empty()) << text;
    }
}

TEST_F(skin_catalogue, skipped_shapes_keep_the_rest)
{
    // The counterpart of the faults above: a text that reads, and the number of skins it must
    // leave.
    struct skipped {
        const char* text;
        std::size_t skins;
    };
    // The line between a skipped value and a fault is narrow. An offset of four numbers has the
    // wrong length and is ignored, while one of three elements with a string among them fails the
    // document. An entry without an id is dropped, while an id that is a number is a fault.
    const skipped cases[] = {
        {"{}", 0},
        {"{\"skins\": []}", 0},
        {"{\"skins\": [{\"name\": \"no id\"}]}", 0},
        {"{\"skins\": [{\"id\": \"x\", \"models\": []}]}", 1},
        {"{\"skins\": [{\"id\": \"x\", \"ambience\": {\"humans\": 3, \"smorcs\": []}}]}", 1},
        {"{\"skins\": [{\"id\": \"x\", \"ambience\": {\"effects\": [{\"offset\": [1, 2, 3, 4]}]}}]}", 1},
        {"{\"skins\": [{\"id\": \"x\", \"ambience\": {\"sheen\": {\"colour\": \"red\"}}}]}", 1},
        {"{\"boosts\": 12, \"other\": null}", 0},
    };
    for (const skipped& c : cases) {
        vessarine::skin_catalogue::tables out;
        std::string error;
        ASSERT_TRUE(catalogue::read(c.text, "assets", out, error)) << c.text << ": " << error;
        EXPECT_EQ(out.skins.size(), c.skins) << c.text;
        // Every kept skin gets one record for humans and one for smorcs, even when the side is a
        // number or is not given. One skin makes two records, and no skins make none.
        EXPECT_EQ(out.sides.size(), 2 * c.skins) << c.text;
    }
}

TEST_F(skin_catalogue, paths_that_leave_the_data_folder_are_not_kept)
{
    vessarine::skin_catalogue::tables out;
    std::string error;
    // Set up before the read, because the messages about refused paths are printed while the
    // document is being read.
    zorl::test::console_capture console;
    // A path that climbs out with ".." and an absolute one are both refused, yet the read
    // succeeds: a bad path costs only itself, not the catalogue.
    ASSERT_TRUE(catalogue::read(R"({"skins": [{"id": "x",
        "models": {"humans": "../../etc/passwd", "smorcs": "characters/ok.glb"},
        "ambience": {"effects": [{"bone": "b", "model": {"path": "/tmp/evil.glb"}, "light": {}}]}}]})",
                                "assets", out, error));
    ASSERT_EQ(out.skins.size(), 1u);
    // The side is missing from the map altogether rather than present with an empty path, and the
    // path for the other side is kept.
    EXPECT_EQ(out.skins[0].models.count("humans"), 0u);
    EXPECT_EQ(out.skins[0].models.at("smorcs"), "characters/ok.glb");
    ASSERT_EQ(out.skins[0].effects.size(), 1u);
    EXPECT_EQ(out.skins[0].effects[0].model_path, ""); // the effect stays, without its model
    EXPECT_FLOAT_EQ(out.skins[0].effects[0].light_range, 3.0f);
    const std::string& lines = console.text();
    // Each kind of path has its own message, so the console tells whether a body or an effect lost
    // its model.
    EXPECT_NE(lines.find("a skin body model is not a relative path inside the data folder"), std::string::npos);
    EXPECT_NE(lines.find("a skin effect model is not a relative path inside the data folder"), std::string::npos);
}

TEST_F(skin_catalogue, a_missing_file_is_silent_and_a_broken_one_reports_once_and_stays_empty)
{
    zorl::test::temp_dir folder;
    {
        zorl::test::console_capture console;
        // Having no catalogue is an ordinary case, so the result is empty and nothing is printed.
        EXPECT_TRUE(catalogue::load(folder.path().string()).empty());
        EXPECT_EQ(console.text(), "");
    }
    // Loaded once, even though that load found nothing: a file that appears later is not read.
    folder.write("skins/catalog.json", "{\"skins\": [{\"id\": \"late\"}]}");
    EXPECT_TRUE(catalogue::load(folder.path().string()).empty());
    EXPECT_EQ(catalogue::find("late"), nullptr);

    // Without this the load below would return the remembered empty table and never open the
    // broken file.
    vessarine::test::forget_skin_catalogue();
    folder.write("skins/catalog.json", "{\"skins\": [{\"id\": \"good\"}, {\"id\": \"x\", \"ambience\": []}]}");
    zorl::test::console_capture console;
    EXPECT_TRUE(catalogue::load(folder.path().string()).empty());
    // The good entry stands before the fault in the text and is dropped with it, from the lookups
    // by id and by side alike.
    EXPECT_EQ(catalogue::find("good"), nullptr);
    EXPECT_EQ(catalogue::find_for_side("good", "", "humans"), nullptr);
    const std::string& text = console.text();
    // This escape sequence switches a terminal to red, which marks the line as an error.
    EXPECT_NE(text.find("\x1b[31m"), std::string::npos);
    EXPECT_NE(text.find("vessarine-vevoze: the skin catalogue cannot be read:"), std::string::npos);
    // The first line break is also the last character, so exactly one line was printed.
    EXPECT_EQ(text.find('\n'), text.size() - 1); // one line
}

TEST_F(skin_catalogue, every_cut_of_the_fixture_reads_or_fails_whole)
{
    const auto text = vessarine::read_data_file(fixture_folder() + "/skins/catalog.json");
    // Stops the test if the fixture cannot be read, since the text is dereferenced below.
    ASSERT_TRUE(text);
    zorl::test::console_capture quiet;
    zorl::test::for_each_cut(*text, [](std::string_view cut) {
        vessarine::skin_catalogue::tables out;
        std::string error;
        // A cut may still be readable, for instance when it loses only white space after the last
        // brace, so success is allowed. What is ruled out is a failed read that leaves some skins
        // behind.
        if (!catalogue::read(cut, "assets", out, error)) {
            EXPECT_TRUE(out.skins.empty() && out.sides.empty());
        }
    });
}

} // namespace
