// The release notes: the file's lenient and strict rules, which notes are new, the
// "What's new" window through the harness, and remembering the newest one seen.
#include "game/main/settings.h"
#include "game/ui/release_notes.h"

#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vessarine;

// Follows release notes from JSON text to the window and on to the stored settings. Parsing or
// loading yields a list with the newest note first, mark_new() compares it with the last id seen
// to decide how many notes are new and whether the window shows, and closing the window leaves the
// newest id to be taken once. remember_seen_notes() then puts that id into the settings and saves
// them. The tests take these stages one by one, often setting the fields by hand to start in the
// middle.
std::vector<std::string> ids(const std::vector<release_note>& notes)
{
    std::vector<std::string> out;
    for (const release_note& n : notes)
        out.push_back(n.id);
    return out;
}

TEST(ui_foundation_release_notes, reads_the_file_leniently_where_writers_vary)
{
    // Two kinds of fault are told apart: a missing or empty id drops only that note, while a value
    // of the wrong type empties the whole list, including the good notes before it. For an object
    // the keys decide the order, so "1" with id y comes before "2" although it is written later.
    struct parse_case {
        const char* what;
        const char* text;
        std::vector<std::string> ids;
    } cases[] = {
        {"an array, newest first", R"({"notes": [{"id": "b"}, {"id": "a"}]})", {"b", "a"}},
        {"an object, in key order", R"({"notes": {"2": {"id": "x"}, "1": {"id": "y"}}})", {"y", "x"}},
        {"no notes key", R"({})", {}},
        {"null notes", R"({"notes": null})", {}},
        {"a note without id is left out", R"({"notes": [{"title": "t"}, {"id": "k"}]})", {"k"}},
        {"an empty id is left out", R"({"notes": [{"id": ""}, {"id": "k"}]})", {"k"}},
        {"a numeric title empties the list", R"({"notes": [{"id": "a"}, {"id": "b", "title": 5}]})", {}},
        {"a numeric id empties the list", R"({"notes": [{"id": 1}]})", {}},
        {"a note that is not an object", R"({"notes": [{"id": "a"}, 3]})", {}},
        {"notes of another type", R"({"notes": "a"})", {}},
        {"a root that is not an object", R"([{"id": "a"}])", {}},
        {"not JSON", R"({"notes": [)", {}},
        {"nothing", "", {}},
    };
    for (const parse_case& c : cases)
        EXPECT_EQ(ids(parse_release_notes(c.text)), c.ids) << c.what;
}

TEST(ui_foundation_release_notes, reads_lines_of_any_shape)
{
    // Here a wrong type costs only the line: numbers and nulls are skipped, a lone string becomes
    // one line and an object gives its strings in key order. The note itself stays, unlike one
    // with a numeric title.
    struct lines_case {
        const char* lines;
        std::vector<std::string> expected;
    } cases[] = {
        {R"([1, "text", null])", {"text"}},
        {R"("one line")", {"one line"}},
        {R"({"b": "second", "a": "first", "c": 4})", {"first", "second"}},
        {R"(7)", {}},
        {R"(null)", {}},
    };
    for (const lines_case& c : cases) {
        // Each case is spliced in as the value of "lines", so 7 makes a valid document whose only
        // oddity is that number.
        const std::string text = std::string(R"({"notes": [{"id": "n", "title": "T", "lines": )") + c.lines + "}]}";
        const auto notes = parse_release_notes(text);
        ASSERT_EQ(notes.size(), 1u) << c.lines;
        EXPECT_EQ(notes[0].title, "T");
        EXPECT_EQ(notes[0].lines, c.expected) << c.lines;
    }
}

TEST(ui_foundation_release_notes, every_cut_of_a_file_reads_without_harm)
{
    const std::string text =
        R"({"notes": [{"id": "v3", "title": "Three", "lines": ["a", 2, "b"]}, {"id": "v2", "lines": "x"}]})";
    // The whole text must give both notes first; otherwise the empty results below would prove
    // nothing.
    ASSERT_EQ(parse_release_notes(text).size(), 2u);
    // The outermost brace closes on the last character, so every shorter piece is broken JSON and
    // must give no notes at all, not the ones already complete.
    zorl::test::for_each_cut(text, [](std::string_view prefix) {
        EXPECT_TRUE(parse_release_notes(prefix).empty()); // no prefix is a whole document
    });
}

TEST(ui_foundation_release_notes, marks_the_notes_newer_than_the_last_seen)
{
    release_notes notes;
    for (const char* id : {"v5", "v4", "v3", "v2", "v1"})
        notes.notes.push_back(release_note{id, id, {}});
    // The count is the number of notes ahead of the seen one, at most three: v3 has v5 and v4
    // before it, which makes 2. An id that matches nothing would leave all five new, and the limit
    // turns that into 3.
    struct mark_case {
        const char* seen;
        std::uint64_t new_count;
        bool shown;
    } cases[] = {
        {"", 3, true},                                        // first run
        {"v5", 0, false},                                     // seen the newest
        {"v3", 2, true},  {"v4", 1, true}, {"gone", 3, true}, // matches nothing
    };
    for (const mark_case& c : cases) {
        // The same object is marked again for each case, so a call has to replace the earlier
        // count and shown state, for instance hiding the window for v5 after the first run showed
        // it.
        notes.mark_new(c.seen);
        EXPECT_EQ(notes.new_count, c.new_count) << c.seen;
        EXPECT_EQ(notes.is_shown(), c.shown) << c.seen;
    }
    // With no notes there is nothing to show, even on a first run.
    release_notes none;
    none.mark_new("");
    EXPECT_FALSE(none.is_shown());
}

TEST(ui_foundation_release_notes, load_reads_the_assets_folder_and_keeps_the_window_state)
{
    zorl::test::temp_dir assets;
    assets.write("release_notes.json", R"({"notes": [{"id": "v2", "title": "Two"}, {"id": "v1"}]})");
    release_notes notes;
    // Set by hand so that a load which reset the window state would be noticed.
    notes.shown = true;
    notes.load(assets.path().string());
    EXPECT_EQ(ids(notes.notes), (std::vector<std::string>{"v2", "v1"}));
    EXPECT_TRUE(notes.shown);
    // A folder without the file empties the list; the two notes loaded before must not linger.
    notes.load((assets.path() / "missing").string());
    EXPECT_TRUE(notes.notes.empty());
}

TEST(ui_foundation_release_notes, the_window_shows_three_lines_as_written_and_remembers_the_newest)
{
    release_notes notes;
    // There is one note more than the window shows, and the newest carries characters that printf
    // formats and ImGui labels treat specially.
    notes.notes = {
        {"v4", "Four", {"20% more gold %s%n", "##hidden? no"}},
        {"v3", "Three", {"third"}},
        {"v2", "Two", {"second"}},
        {"v1", "One", {"first"}},
    };
    notes.mark_new("");
    zorl::test::imgui_frame ui;
    const auto draw = [&] { notes.draw(ImVec2(1280, 800)); };
    ui.step(draw, 2);
    const std::string shown = ui.text_of(draw);
    EXPECT_NE(shown.find("20%moregold%s%n##hidden?no"), std::string::npos) << shown;
    EXPECT_NE(shown.find("second"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("first"), std::string::npos) << shown; // at most three
    EXPECT_NE(shown.find("Offwego"), std::string::npos) << shown;

    // The window: 560 wide, centred at (640, 360).
    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("What's new", min, max));
    EXPECT_FLOAT_EQ(max.x - min.x, 560.0f);
    EXPECT_NEAR((min.x + max.x) / 2, 640.0f, 1.0f);
    // The height may reach 0.8 of the 800 high screen, which is 640, with one pixel allowed for
    // rounding.
    EXPECT_LE(max.y - min.y, 0.8f * 800 + 1);

    // While the window is open there is no id to take; it appears only once the player has closed
    // it.
    EXPECT_TRUE(notes.take_seen_id().empty());
    // Find "Off we go" by clicking up the window's middle from the bottom.
    for (float y = max.y - 4; y > min.y && notes.is_shown(); y -= 5)
        ui.click(ImVec2(min.x + 40, y), draw);
    // The loop also ends when it reaches the top of the window, so this check tells whether a
    // click really hit the button.
    EXPECT_FALSE(notes.is_shown());
    // The first take hands over the id of the newest note and clears it, so a caller asking every
    // frame gets it just once.
    EXPECT_EQ(notes.take_seen_id(), "v4");
    EXPECT_TRUE(notes.take_seen_id().empty());
    EXPECT_TRUE(ui.text_of(draw).empty()); // closed: nothing drawn
}

TEST(ui_foundation_release_notes, remembering_saves_once_and_survives_a_failed_save)
{
    zorl::test::temp_dir config;
    settings record;
    release_notes notes;

    // Stands in for closing the window, which is what normally sets the id.
    notes.seen_id = "v4";
    const std::string good = (config.path() / "settings.json").string();
    EXPECT_TRUE(remember_seen_notes(notes, record, good));
    EXPECT_EQ(record.notes_seen, "v4");
    // Reading the file back shows that the id reached the disk and not just the record in memory.
    EXPECT_EQ(load_settings(good).notes_seen, "v4");

    notes.seen_id = "v4"; // the same again: nothing to save
    EXPECT_FALSE(remember_seen_notes(notes, record, good));

    notes.seen_id = "v5";
    config.write("blocker", "a file where a folder would be");
    // The parent of this path is a plain file, so nothing can be created beneath it and the save
    // must fail.
    const std::string bad = (config.path() / "blocker" / "settings.json").string();
    // The capture has to start before the call, or the error line would be missed.
    zorl::test::console_capture console;
    EXPECT_FALSE(remember_seen_notes(notes, record, bad));
    EXPECT_EQ(record.notes_seen, "v5"); // kept for the next save
    // The error names the temporary file, the settings path with ".tmp.XXXXXX" added, and the
    // escape codes around it print it in red.
    EXPECT_EQ(console.text(), "\x1b[31mvessarine-vevoze:,could not write settings " + bad + ".tmp.XXXXXX\x1b[0m\n");
}

} // namespace
