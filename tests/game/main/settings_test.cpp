/*
 * Checks how the game's settings record is read from JSON, limited to its ranges, written back and
 * overlaid by a second file. Most tests put text into a temporary folder, load it into a record
 * and then look either at single fields or at the text a fresh save of that record gives.
 * Comparing saved text covers every saved field at once, so several tests lean on it instead of
 * listing fields. The rest cover what happens when a read or a save cannot succeed: loading falls
 * back to defaults, while saving throws and leaves what was there.
 */
#include "game/main/settings.h"

#include "engine/files.h"
#include "game/main/key_bindings.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vessarine::settings;

// An unreadable path gives a marker instead of empty text, so a file that was never written cannot
// pass for an empty one in a comparison.
std::string read_text(const fs::path& path) { return zorl::files::read_from_disk(path.string()).value_or("<missing>"); }

// Loads a settings file with exactly this text. The folder is a local, so it has to stay alive
// until the load in the return expression is done.
settings load_text(const std::string& text)
{
    zorl::test::temp_dir dir;
    return vessarine::load_settings(dir.write("settings.json", text).string());
}

// What a freshly built record saves as: sorted keys, two-space indent, floats
// widened to double in their shortest round-trip form.
const char* const golden_defaults = R"({
  "auto_loot": false,
  "bloom": true,
  "bloom_intensity": 0.6000000238418579,
  "bloom_passes": 4,
  "bloom_threshold": 1.0,
  "find_server": false,
  "interface_height": 0.0,
  "keys": {},
  "left_handed": false,
  "max_climb_slope": 50.0,
  "max_fps": 60,
  "monster_distance": 140.0,
  "music_volume": 0.6000000238418579,
  "notes_seen": "",
  "npc_distance": 160.0,
  "prop_distance": 220.0,
  "server_host": "127.0.0.1",
  "server_port": 7777,
  "shadow_distance": 120.0,
  "shadow_resolution": 1024,
  "shadows": false,
  "site_url": "https://vessarine-vevoze.com",
  "sound_volume": 0.800000011920929,
  "vsync": true,
  "window_mode": "windowed"
}
)";

// Text that is empty, not an object or not strict JSON counts as no settings at all. Comments, a
// second value after the first and a trailing comma are all refused.
TEST(settings_file, files_that_give_the_defaults)
{
    zorl::test::temp_dir dir;
    // The reference is made by saving an untouched record, so this test keeps working when a
    // default changes; only the golden text has to follow.
    const std::string defaults_saved = [&] {
        vessarine::save_settings(settings{}, (dir / "reference.json").string());
        return read_text(dir / "reference.json");
    }();
    // The object-like texts carry a max_fps of 30 where the default is 60, so a load that kept the
    // readable part would show up as a difference in the saved text.
    const char* const texts[] = {
        "",
        "[]",
        "5",
        "null",
        "{\"max_fps\": 30} // comment",
        "// comment\n{\"max_fps\": 30}",
        "{\"max_fps\": 30} {}",
        "{\"max_fps\": 30",
        "{\"max_fps\": 30,}",
    };
    for (const char* text : texts) {
        const auto path = dir.write("settings.json", text);
        vessarine::save_settings(vessarine::load_settings(path.string()), (dir / "out.json").string());
        EXPECT_EQ(read_text(dir / "out.json"), defaults_saved) << text;
    }
    // One field is enough here: 60 is the default frame limit.
    EXPECT_EQ(vessarine::load_settings((dir / "missing.json").string()).max_fps, 60);
    EXPECT_EQ(vessarine::load_settings(dir.path().string()).max_fps, 60) << "a folder is not a file";
}

TEST(settings_file, every_cut_of_a_file_gives_the_defaults)
{
    // Every value differs from its default (30 against 60, 0.25 against 0.6, and so on), so a
    // field taken from a half-read file would be noticed.
    const std::string text = R"({"max_fps": 30, "server_host": "example.org", "window_mode": "borderless",)"
                             R"( "music_volume": 0.25, "keys": {"slot_1": 81, "autorun": 82}})";
    // The whole text must load first. Without these checks a typing mistake in it would make every
    // cut give the defaults and the loop would prove nothing.
    const settings whole = load_text(text);
    ASSERT_EQ(whole.max_fps, 30);
    ASSERT_EQ(whole.keys.size(), 2u);
    // The two key entries must change the resulting bindings, not just sit in the map.
    ASSERT_NE(vessarine::bound_keys(whole.keys), vessarine::bound_keys({}));
    zorl::test::temp_dir dir;
    zorl::test::for_each_cut(std::string_view(text), [&](std::string_view cut) {
        const settings got = vessarine::load_settings(dir.write("settings.json", std::string(cut)).string());
        EXPECT_EQ(got.max_fps, 60) << cut;
        EXPECT_EQ(got.server_host, "127.0.0.1") << cut;
        EXPECT_EQ(got.window_mode, "windowed") << cut;
        EXPECT_EQ(got.music_volume, 0.6f) << cut;
        EXPECT_TRUE(got.keys.empty()) << cut;
    });
}

// A settings.json that is a FIFO gives the defaults at once instead of waiting in
// open() for a writer that never comes (and that SIGTERM could not interrupt).
TEST(settings_file, a_fifo_gives_the_defaults_without_waiting)
{
    zorl::test::temp_dir dir;
    const fs::path fifo = dir / "settings.json";
    // Without the FIFO in place the load would find no file, return the defaults and pass for the
    // wrong reason, hence the assert.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The load runs on its own thread so that a blocked open can be timed from here. The explicit
    // async policy matters: a deferred task would not start until it was waited for, and wait_for
    // would never report ready.
    auto loading = std::async(std::launch::async, [&] { return vessarine::load_settings(fifo.string()); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked reader so the test can end, then fail.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        // Opening the write end lets a reader stuck in open() go on, and closing it gives that
        // reader end of file.
        if (writer >= 0)
            ::close(writer);
        // The thread uses the local path by reference, so it is joined before FAIL returns from
        // the test.
        loading.wait();
        FAIL() << "loading the settings waited on the FIFO";
    }
    EXPECT_EQ(loading.get().max_fps, 60);
}

// Each row loads one small file over the defaults. Integers drop their fraction and are clamped:
// ports to 1..65535, max_fps to 0..1000, shadow_resolution to 256..4096, bloom_passes to 1..16. A
// boolean counts as 1 or 0 in a numeric field, but text does not count as a number and leaves the
// default.
TEST(settings_file, values_are_converted_and_clamped)
{
    // A predicate instead of an expected record lets a row name just the fields it is about.
    struct row {
        const char* json;
        std::function<bool(const settings&)> holds;
    };
    // The huge integers are picked so that wrapping would show: 4294967297 is 2^32 + 1 and would
    // wrap to port 1, and 18446744073709551615 would become -1 and clamp to 0 instead of 1000. For
    // interface_height 0 is a value of its own, and other positive heights are held to 360..1440,
    // so 100 gives 360 but -1 gives 0. The older "fullscreen" switch decides the window mode only
    // when "window_mode" holds no exact known name; "Borderless" with a capital is not one.
    const row rows[] = {
        // The byte-order mark is skipped.
        {"\xEF\xBB\xBF{\"max_fps\": 30}", [](const settings& s) { return s.max_fps == 30; }},
        {R"({"server_port": 0})", [](const settings& s) { return s.server_port == 1; }},
        {R"({"server_port": -9})", [](const settings& s) { return s.server_port == 1; }},
        {R"({"server_port": 70000})", [](const settings& s) { return s.server_port == 65535; }},
        {R"({"server_port": "8000"})", [](const settings& s) { return s.server_port == 7777; }},
        {R"({"server_port": 8080.9})", [](const settings& s) { return s.server_port == 8080; }},
        {R"({"server_port": true})", [](const settings& s) { return s.server_port == 1; }},
        // Numbers past the int's range saturate instead of wrapping around.
        {R"({"server_port": 4294967297})", [](const settings& s) { return s.server_port == 65535; }},
        {R"({"server_port": 1e20})", [](const settings& s) { return s.server_port == 65535; }},
        {R"({"max_fps": 18446744073709551615})", [](const settings& s) { return s.max_fps == 1000; }},
        {R"({"shadow_resolution": -1e30})", [](const settings& s) { return s.shadow_resolution == 256; }},
        {R"({"prop_distance": 1e300})", [](const settings& s) { return s.prop_distance == FLT_MAX; }},
        {R"({"max_fps": -5})", [](const settings& s) { return s.max_fps == 0; }},
        {R"({"max_fps": 5000})", [](const settings& s) { return s.max_fps == 1000; }},
        {R"({"interface_height": 100})", [](const settings& s) { return s.interface_height == 360.0f; }},
        {R"({"interface_height": -1})", [](const settings& s) { return s.interface_height == 0.0f; }},
        {R"({"interface_height": 2000})", [](const settings& s) { return s.interface_height == 1440.0f; }},
        {R"({"interface_height": 720.5})", [](const settings& s) { return s.interface_height == 720.5f; }},
        {R"({"music_volume": 1.5})", [](const settings& s) { return s.music_volume == 1.0f; }},
        {R"({"music_volume": true})", [](const settings& s) { return s.music_volume == 1.0f; }},
        {R"({"sound_volume": -0.5})", [](const settings& s) { return s.sound_volume == 0.0f; }},
        {R"({"prop_distance": -10})", [](const settings& s) { return s.prop_distance == 0.0f; }},
        {R"({"npc_distance": 12.5, "monster_distance": false, "max_climb_slope": -1})",
         [](const settings& s) {
             // A boolean false is read as 0 in a float field, and a negative slope is raised to 0.
             return s.npc_distance == 12.5f && s.monster_distance == 0.0f && s.max_climb_slope == 0.0f;
         }},
        {R"({"shadow_distance": "far", "bloom_threshold": -2, "bloom_intensity": 2})",
         [](const settings& s) {
             // The text leaves the default of 120, and the intensity of 2 shows that this field is
             // not held to 1 as the volumes are.
             return s.shadow_distance == 120.0f && s.bloom_threshold == 0.0f && s.bloom_intensity == 2.0f;
         }},
        {R"({"shadow_resolution": 100})", [](const settings& s) { return s.shadow_resolution == 256; }},
        {R"({"shadow_resolution": 9000})", [](const settings& s) { return s.shadow_resolution == 4096; }},
        {R"({"bloom_passes": true})", [](const settings& s) { return s.bloom_passes == 1; }},
        {R"({"bloom_passes": 0})", [](const settings& s) { return s.bloom_passes == 1; }},
        {R"({"bloom_passes": 99})", [](const settings& s) { return s.bloom_passes == 16; }},
        // Booleans take only true/false.
        {R"({"vsync": 1})", [](const settings& s) { return s.vsync; }},
        {R"({"vsync": false, "bloom": false, "shadows": true, "find_server": true, "left_handed": true, "auto_loot": true})",
         [](const settings& s) {
             // Each switch is set to the opposite of its default, so one that was skipped would
             // fail the row.
             return !s.vsync && !s.bloom && s.shadows && s.find_server && s.left_handed && s.auto_loot;
         }},
        {R"({"bloom": "false"})", [](const settings& s) { return s.bloom; }},
        {R"({"fullscreen": true})", [](const settings& s) { return s.window_mode == "fullscreen"; }},
        {R"({"fullscreen": false, "window_mode": "borderless"})",
         [](const settings& s) { return s.window_mode == "borderless"; }},
        {R"({"fullscreen": true, "window_mode": "borderless"})",
         [](const settings& s) { return s.window_mode == "borderless"; }},
        {R"({"fullscreen": true, "window_mode": "Borderless"})",
         [](const settings& s) { return s.window_mode == "fullscreen"; }},
        {R"({"window_mode": 2})", [](const settings& s) { return s.window_mode == "windowed"; }},
        {R"({"server_host": "play.example", "site_url": "https://x.example/", "notes_seen": "r7"})",
         [](const settings& s) {
             // Text is taken as it stands; the trailing slash of the site address is not removed
             // on loading.
             return s.server_host == "play.example" && s.site_url == "https://x.example/" && s.notes_seen == "r7";
         }},
        {R"({"server_host": 5, "notes_seen": null})",
         [](const settings& s) { return s.server_host == "127.0.0.1" && s.notes_seen.empty(); }},
        {R"({"keys": {"slot_1": 82, "target": 9.5, "rest": "Space", "page_1": true, "made_up": -3}})",
         [](const settings& s) {
             // Entries of "keys" are judged one by one and only whole numbers are kept. The
             // fraction, the text and even true, which a numeric field would read as 1, are
             // dropped, while an unknown name and a negative code stay.
             return s.keys == std::map<std::string, std::int32_t>{{"made_up", -3}, {"slot_1", 82}};
         }},
        {R"({"keys": [1, 2]})", [](const settings& s) { return s.keys.empty(); }},
        // A wrong type stops only its own key.
        {R"({"server_port": [], "max_fps": 144, "keys": 3, "bloom_passes": 8})",
         [](const settings& s) {
             // The port and the key map fall back to their defaults while the values around them
             // still load.
             return s.server_port == 7777 && s.max_fps == 144 && s.keys.empty() && s.bloom_passes == 8;
         }},
        {R"({"unknown": 1, "max_fps": 0})", [](const settings& s) { return s.max_fps == 0; }},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(r.holds(load_text(r.json))) << r.json;
    }
}

// This is a byte-for-byte comparison, so a new field, a changed default or another number format
// needs the golden text changed with it.
TEST(settings_file, defaults_save_as_the_golden_file)
{
    zorl::test::temp_dir dir;
    const auto path = (dir / "settings.json").string();
    vessarine::save_settings(settings{}, path);
    EXPECT_EQ(read_text(path), golden_defaults);
    // A default-built iterator marks the end, so the distance is the number of entries in the
    // folder; 1 means only the settings file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "the temporary file was renamed away";
}

TEST(settings_file, saved_keys_text_and_every_field_survive_a_round_trip)
{
    // Every saved field gets a value that is not its default, so a field forgotten by the save or
    // the load would come back different. The values also lie inside the accepted ranges, some
    // right at the edge such as port 65535 and 16 bloom passes, so clamping leaves them alone. A
    // field added to the record belongs here too.
    settings record;
    record.server_host = "h\u00f6st"; // non-ASCII text is written as UTF-8, not escaped
    record.server_port = 65535;
    record.site_url = "https://site.example";
    record.prop_distance = 0.0f;
    record.npc_distance = 1.25f;
    record.monster_distance = 99.0f;
    record.max_climb_slope = 33.3f;
    record.keys = {{"target", 258}, {"slot_1", 81}, {"unknown_id", 7}};
    record.notes_seen = "2026-12-01";
    record.bloom = false;
    record.bloom_threshold = 0.1f;
    record.bloom_intensity = 3.0f;
    record.bloom_passes = 16;
    record.music_volume = 0.0f;
    record.sound_volume = 1.0f;
    record.interface_height = 1080.0f;
    record.left_handed = true;
    record.auto_loot = true;
    record.window_mode = "borderless";
    record.max_fps = 0;
    record.vsync = false;
    record.find_server = true;
    record.shadows = true;
    record.shadow_resolution = 4096;
    record.shadow_distance = 10.5f;

    zorl::test::temp_dir dir;
    const auto first = (dir / "a" / "deeper" / "settings.json").string();
    vessarine::save_settings(record, first); // missing parent folders are made
    const std::string text = read_text(first);
    // The map orders its names, so the entries appear sorted although they were set in another
    // order, and the unknown name is saved with the rest.
    EXPECT_NE(text.find("  \"keys\": {\n    \"slot_1\": 81,\n    \"target\": 258,\n    \"unknown_id\": 7\n  },\n"),
              std::string::npos)
        << text;
    // C3 B6 are the two UTF-8 bytes of the letter U+00F6.
    EXPECT_NE(text.find("\"server_host\": \"h\xc3\xb6st\""), std::string::npos) << text;
    // The float nearest to 33.3 is slightly smaller, and widening it to double makes that visible.
    // Loading narrows it back to the same float, which is why exact equality can be asked for
    // below.
    EXPECT_NE(text.find("\"max_climb_slope\": 33.29999923706055"), std::string::npos) << text;
    EXPECT_NE(text.find("  \"find_server\": true,\n"), std::string::npos) << "saved with the others: " << text;

    const settings loaded = vessarine::load_settings(first);
    EXPECT_TRUE(loaded.find_server);
    EXPECT_EQ(loaded.server_host, record.server_host);
    EXPECT_EQ(loaded.keys, record.keys);
    EXPECT_EQ(loaded.max_climb_slope, record.max_climb_slope);
    EXPECT_EQ(loaded.window_mode, "borderless");
    const auto second = (dir / "second.json").string();
    vessarine::save_settings(loaded, second);
    // This second save covers the fields not compared one by one above.
    EXPECT_EQ(read_text(second), text) << "every saved field reads back exactly";
}

TEST(settings_file, an_old_files_extra_members_do_not_survive_a_save)
{
    zorl::test::temp_dir dir;
    const auto path =
        dir.write("settings.json", R"({"fullscreen": true, "find_server": true, "extra": 1, "max_fps": 9000})");
    // Loading and saving use the same path, as the old file is replaced by its own converted
    // contents.
    vessarine::save_settings(vessarine::load_settings(path.string()), path.string());
    const std::string text = read_text(path);
    // The colon is part of the search because the word itself rightly stays in the file as the
    // value of "window_mode".
    EXPECT_EQ(text.find("\"fullscreen\":"), std::string::npos);
    EXPECT_EQ(text.find("\"extra\""), std::string::npos);
    EXPECT_NE(text.find("\"max_fps\": 1000,"), std::string::npos) << "the clamped value is written";
    EXPECT_NE(text.find("\"window_mode\": \"fullscreen\""), std::string::npos);
}

TEST(settings_file, failed_saves_throw_and_leave_the_old_file)
{
    zorl::test::temp_dir dir;
    const std::string old_text = "{\"max_fps\": 30}";

    { // The folder itself cannot be made, so neither can the temporary file.
        // A plain file stands where the parent folder would have to be, so nothing can be created
        // below it.
        const auto blocker = dir.write("plain_file", "x");
        const auto path = (blocker / "settings.json").string();
        try {
            vessarine::save_settings(settings{}, path);
            ADD_FAILURE() << "no throw";
        } catch (const std::runtime_error& error) {
            // The message ends in the unfilled name pattern, since no temporary file came into
            // being to give it a real ending.
            EXPECT_EQ(std::string(error.what()), "could not write settings " + path + ".tmp.XXXXXX");
        }
    }
    { // Text that is not UTF-8 cannot be serialised: nothing is written at all.
        const auto path = dir.write("u/settings.json", old_text).string();
        settings record;
        // The byte FF never occurs in UTF-8. The space after it also ends the hex escape; a letter
        // from a to f there would be read as part of it.
        record.notes_seen = "bad \xff byte";
        EXPECT_THROW(vessarine::save_settings(record, path), std::runtime_error);
        EXPECT_EQ(read_text(path), old_text);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "u"), fs::directory_iterator()), 1);
    }
    { // The rename fails: a non-empty folder holds the settings name.
        const auto path = (dir / "r" / "settings.json").string();
        dir.write("r/settings.json/inside", "x");
        try {
            vessarine::save_settings(settings{}, path);
            ADD_FAILURE() << "no throw";
        } catch (const std::runtime_error& error) {
            const std::string prefix = "could not replace settings " + path + ": ";
            // Only the start is compared, as the wording after it comes from the system and may
            // differ between machines.
            EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix) << error.what();
            EXPECT_GT(std::string(error.what()).size(), prefix.size()) << "the system's message follows";
        }
        // The one entry left is the folder that blocked the rename.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "r"), fs::directory_iterator()), 1)
            << "the temporary file is gone";
    }
}

// A distribution's file that lacks a key, holds it wrongly or does not parse leaves
// the player's own value of that key; only what the file holds replaces it.
TEST(settings_file, default_file_overlays_exactly_the_four_address_fields)
{
    // These values differ from the defaults, so a field reset to its default would be told apart
    // from one that was left alone.
    settings user;
    user.server_host = "mine.example";
    user.server_port = 1234;
    user.site_url = "https://mine.example";
    user.find_server = true;
    user.max_fps = 144;
    user.keys = {{"slot_1", 81}};

    struct row {
        const char* what;
        const char* file; // null: no file at the path
        const char* host;
        std::uint16_t port;
        const char* site;
        bool find_server;
    };
    // In the last row the file's find_server equals the user's own, so it is the row with false
    // that proves the switch is taken. That last file also holds a frame limit and a key binding,
    // which must be ignored.
    const row rows[] = {
        {"no file: untouched", nullptr, "mine.example", 1234, "https://mine.example", true},
        {"an empty object keeps the user's values", "{}", "mine.example", 1234, "https://mine.example", true},
        {"a file that does not parse changes nothing", "{", "mine.example", 1234, "https://mine.example", true},
        {"not an object changes nothing", "[1]", "mine.example", 1234, "https://mine.example", true},
        {"a missing key keeps the user's value", R"({"server_host": "fixed.example"})", "fixed.example", 1234,
         "https://mine.example", true},
        {"a wrongly typed key keeps the user's value, a false switch is taken",
         R"({"server_port": "80", "site_url": 5, "find_server": false})", "mine.example", 1234, "https://mine.example",
         false},
        {"a port out of range is clamped", R"({"server_port": 0})", "mine.example", 1, "https://mine.example", true},
        {"all four, and nothing else",
         R"({"server_host": "a.example", "server_port": 9000, "site_url": "https://b.example", "find_server": true,
             "max_fps": 5, "keys": {"slot_1": 90}})",
         "a.example", 9000, "https://b.example", true},
    };
    for (const auto& r : rows) {
        // A new folder for each row keeps an earlier row's file from being found by the row that
        // has none.
        zorl::test::temp_dir dir;
        const auto path =
            r.file ? dir.write("settings.default.json", r.file).string() : (dir / "settings.default.json").string();
        // The overlay changes the record it is given, so each row works on its own copy.
        settings record = user;
        vessarine::overlay_default_settings(record, path);
        EXPECT_EQ(record.server_host, r.host) << r.what;
        EXPECT_EQ(record.server_port, r.port) << r.what;
        EXPECT_EQ(record.site_url, r.site) << r.what;
        EXPECT_EQ(record.find_server, r.find_server) << r.what;
        EXPECT_EQ(record.max_fps, 144) << r.what;
        EXPECT_EQ(record.keys, user.keys) << r.what;
    }
    settings record = user;
    vessarine::overlay_default_settings(record, "");
    EXPECT_EQ(record.server_host, "mine.example") << "an empty path names nothing";
}

} // namespace
