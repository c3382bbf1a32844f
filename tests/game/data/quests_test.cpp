/*
 * Follows quest data from JSON text to quest progress. read_quests turns a document into a list,
 * load_quests fills the global table from a data folder, and find_quest searches that table by id.
 * The state functions then move a quest through 0, 1, 2 and 3 in a quest_states map. The table
 * outlives a single test, so the fixture empties it afterwards, while the state maps are local to
 * their tests.
 */
#include "game/data/quests.h"

#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using vessarine::quest;
using vessarine::read_quests;

struct quests_test : vessarine::test::data_layer_test {
    void TearDown() override
    {
        // Without this, quests loaded by one test would still be found by the next one in the same
        // process.
        vessarine::quests().clear();
        data_layer_test::TearDown();
    }
};

TEST_F(quests_test, reads_entries_with_their_defaults)
{
    const auto got = read_quests(R"({"quests": [
        {"id": "rats"},
        {"title": "no id"},
        {"id": "", "title": "empty id"},
        {"id": "wolves", "title": "Wolves", "text": "Hunt them.", "finished_text": "Well done.", "words_only": false,
         "reward": 12},
        {"id": "rats", "title": "second rats"},
        {"id": "chat", "words_only": true}
    ]})");
    // Six entries go in and four come out: the one without an id and the one with an empty id are
    // dropped. The unknown "reward" key does not cost "wolves" its place.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].id, "rats");
    EXPECT_EQ(got[0].title, "rats") << "the id stands in for a missing title";
    EXPECT_EQ(got[0].text, "");
    EXPECT_EQ(got[0].finished_text, "");
    EXPECT_FALSE(got[0].words_only);
    EXPECT_EQ(got[1].title, "Wolves");
    EXPECT_EQ(got[1].text, "Hunt them.");
    EXPECT_EQ(got[1].finished_text, "Well done.");
    EXPECT_EQ(got[2].title, "second rats") << "duplicate ids are all kept";
    EXPECT_TRUE(got[3].words_only);
}

TEST_F(quests_test, unusable_documents_give_no_quests)
{
    // The first three are not valid JSON (the third has a trailing comma). The other four parse,
    // but have no array under a "quests" key of a top-level object.
    const char* documents[] = {
        "",
        "not json",
        R"({"quests": [{"id": "a"},]})",
        R"([{"id": "a"}])",
        R"({"other": []})",
        R"({"quests": {"id": "a"}})",
        R"({"quests": "a"})",
    };
    zorl::test::console_capture capture;
    for (const char* document : documents)
        EXPECT_TRUE(read_quests(document).empty()) << document;
    EXPECT_EQ(capture.text(), "") << "a missing or broken document is not reported";
}

TEST_F(quests_test, mistyped_keys_read_as_defaults_and_a_mistyped_flag_drops_the_entry)
{
    zorl::test::console_capture capture;
    const auto got = read_quests(R"({"quests": [
        5, "text", null,
        {"id": 7, "title": "number id"},
        {"id": "a", "title": 3, "text": ["x"], "finished_text": {}},
        {"id": "b", "words_only": "yes"},
        {"id": "c", "words_only": 1},
        {"id": "d"}
    ]})");
    const std::string printed = capture.text();
    // Only "a" and "d" are left of eight elements. The three that are not objects and the one with
    // a numeric id go, as do "b" and "c", because "yes" and 1 are not converted to a flag. Wrong
    // types in the text fields of "a" merely give the defaults.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, "a");
    EXPECT_EQ(got[0].title, "a");
    EXPECT_EQ(got[0].text, "");
    EXPECT_EQ(got[0].finished_text, "");
    EXPECT_EQ(got[1].id, "d") << "the entries after a bad one still load";
    // The report must be coloured: this is the ANSI escape sequence for red text.
    EXPECT_NE(printed.find("\x1b[31m"), std::string::npos) << printed;
    EXPECT_NE(printed.find("quest b,words_only must be true or false, but is string"), std::string::npos) << printed;
    EXPECT_NE(printed.find("quest c,words_only must be true or false, but is number"), std::string::npos) << printed;
}

TEST_F(quests_test, load_replaces_the_table_and_find_takes_the_first)
{
    zorl::test::temp_dir dir;
    dir.write("quests/quests.json", R"({"quests": [{"id": "q", "title": "one"}, {"id": "q", "title": "two"}]})");
    // A row planted before loading. If load_quests appended instead of replacing, the size below
    // would be 3.
    vessarine::quests().push_back({"stale", "stale", "", "", false});

    vessarine::load_quests(dir.path());
    ASSERT_EQ(vessarine::quests().size(), 2u);
    ASSERT_NE(vessarine::find_quest("q"), nullptr);
    EXPECT_EQ(vessarine::find_quest("q")->title, "one");
    EXPECT_EQ(vessarine::find_quest("stale"), nullptr);
    EXPECT_EQ(vessarine::find_quest("Q"), nullptr);
    EXPECT_EQ(vessarine::find_quest(""), nullptr);

    // This folder has no quests.json. The table still holds the two rows from the first load, so
    // it is empty afterwards only if the load clears it.
    zorl::test::temp_dir empty;
    vessarine::load_quests(empty.path());
    EXPECT_TRUE(vessarine::quests().empty()) << "a missing document empties the table";
}

TEST_F(quests_test, every_cut_of_a_document_loads_no_quests)
{
    const std::string document =
        R"({"quests": [{"id": "rats", "title": "Rats", "text": "Hunt them."}, {"id": "chat", "words_only": true}]})";
    zorl::test::temp_dir dir;
    dir.write("quests/quests.json", document);
    vessarine::load_quests(dir.path());
    // Shows that the uncut document is good, so the empty results below come from the cuts. It
    // also leaves two rows that the first cut has to clear.
    ASSERT_EQ(vessarine::quests().size(), 2u);
    zorl::test::for_each_cut(std::string_view(document), [&](std::string_view cut) {
        dir.write("quests/quests.json", std::string(cut));
        vessarine::load_quests(dir.path());
        EXPECT_TRUE(vessarine::quests().empty()) << cut;
    });
}

TEST_F(quests_test, states_move_forward_one_step_at_a_time)
{
    const quest q{"q", "Q", "", "", false};
    vessarine::quest_states states;

    EXPECT_EQ(vessarine::quest_state(states, q), 0);
    vessarine::quest_ready(states, q);
    vessarine::finish_quest(states, q);
    // Looks at the map itself, not at quest_state, so a step that stored an explicit 0 would fail
    // too.
    EXPECT_TRUE(states.empty()) << "neither step starts from 0";

    // The only path is accept (0 to 1), ready (1 to 2), finish (2 to 3). A call made from another
    // state leaves the number alone, which the repeated calls below check at 1, 2 and 3.
    vessarine::accept_quest(states, q);
    EXPECT_EQ(vessarine::quest_state(states, q), 1);
    vessarine::accept_quest(states, q);
    vessarine::finish_quest(states, q);
    EXPECT_EQ(vessarine::quest_state(states, q), 1) << "accepted but not ready: nothing to hand in";

    vessarine::quest_ready(states, q);
    EXPECT_EQ(vessarine::quest_state(states, q), 2);
    vessarine::accept_quest(states, q);
    EXPECT_EQ(vessarine::quest_state(states, q), 2);
    vessarine::finish_quest(states, q);
    EXPECT_EQ(vessarine::quest_state(states, q), 3);
    vessarine::quest_ready(states, q);
    vessarine::finish_quest(states, q);
    EXPECT_EQ(vessarine::quest_state(states, q), 3) << "no way back";
}

TEST_F(quests_test, words_only_givers_have_no_state)
{
    const quest talk{"talk", "Talk", "", "", true};
    vessarine::quest_states states;
    vessarine::accept_quest(states, talk);
    EXPECT_TRUE(states.empty());
    // Written straight into the map, since accept_quest stores nothing for such a quest.
    // quest_state must ignore the 2 and answer 0, which gives the marker "?" instead of "!".
    states["talk"] = 2;
    EXPECT_EQ(vessarine::quest_state(states, talk), 0);
    EXPECT_EQ(vessarine::quest_marker(vessarine::quest_state(states, talk)), "?");
}

TEST_F(quests_test, markers)
{
    // States 0 and 1 share a marker, and numbers outside 0 to 3 give the empty one, just as the
    // finished state 3 does.
    const std::pair<int, const char*> cases[] = {{0, "?"}, {1, "?"}, {2, "!"}, {3, ""}, {4, ""}, {-1, ""}};
    for (const auto& [state, marker] : cases)
        EXPECT_EQ(vessarine::quest_marker(state), marker) << state;
}

} // namespace
