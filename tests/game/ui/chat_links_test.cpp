// The chat's link splitter and its plain form, over a small item table.
#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/ui/chat_links.h"

#include "tests/support/cuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vessarine;
using vessarine::chat::text_run;

// The colour handed in for plain text. The cut test below tells links from words by it, so no link
// colour used there may equal it.
constexpr std::uint32_t grey = IM_COL32(200, 200, 200, 255);
// A link whose id is not in the item table is shown in this colour, with the id itself as its
// name.
constexpr std::uint32_t link_white = IM_COL32(255, 255, 255, 255);

struct ui_foundation_chat_links : ::testing::Test {
    void SetUp() override
    {
        item_defs().clear();
        item_def golden;
        golden.id = "sword_golden";
        golden.name = "Golden Sword";
        golden.rarity = rarity::legendary;
        item_defs().push_back(golden);
        // An id with a colon in it, to show which colon separates the id from the level.
        item_def odd;
        odd.id = "a:b";
        odd.name = "Colon Thing";
        odd.rarity = rarity::rare;
        item_defs().push_back(odd);
    }
    void TearDown() override { item_defs().clear(); }

    // Takes the colour from the rarity table at full opacity, so the expected values follow when a
    // rarity's colour is changed.
    static std::uint32_t colour_of(rarity r)
    {
        const glm::vec3 c = rarity_colour(r);
        return pack_colour(ImVec4(c.r, c.g, c.b, 1.0f));
    }
};

// The defaults describe a plain grey word, so most expected runs need only their text.
struct expected_run {
    expected_run(std::string t, std::string id = "", int level = 0, std::uint32_t c = grey)
        : text(std::move(t))
        , item_id(std::move(id))
        , plus(level)
        , colour(c)
    {
    }
    std::string text;
    std::string item_id; // empty: plain, in grey (or an empty link, in white)
    int plus;
    std::uint32_t colour;
};

// A word keeps the space behind it, and a second space becomes a run of its own. Levels are held
// within 0 to 255: 999 shows as +255, -4 counts as 0, and a level of 0 shows no plus at all.
// Reading stops at the first character that is not a digit, so " +7x" gives 7 and "x7" gives 0.
TEST_F(ui_foundation_chat_links, splits_words_and_links)
{
    const std::uint32_t gold = colour_of(rarity::legendary), rare = colour_of(rarity::rare);
    struct split_case {
        std::string text;
        std::vector<expected_run> runs;
    } cases[] = {
        {"", {}},
        {"hello  big world ", {{"hello "}, {" "}, {"big "}, {"world "}}},
        {"see [[sword_golden:3]] now", {{"see "}, {"[Golden Sword +3]", "sword_golden", 3, gold}, {" "}, {"now"}}},
        {"[[sword_golden]]", {{"[Golden Sword]", "sword_golden", 0, gold}}},
        {"[[sword_golden:0]]", {{"[Golden Sword]", "sword_golden", 0, gold}}},
        {"[[sword_golden:999]]", {{"[Golden Sword +255]", "sword_golden", 255, gold}}},
        {"[[sword_golden:-4]]", {{"[Golden Sword]", "sword_golden", 0, gold}}},
        {"[[sword_golden: +7x]]", {{"[Golden Sword +7]", "sword_golden", 7, gold}}},
        {"[[sword_golden:x7]]", {{"[Golden Sword]", "sword_golden", 0, gold}}},
        {"[[a:b:2]]", {{"[Colon Thing +2]", "a:b", 2, rare}}}, // split at the last ':'
        // Blanks and zeros before the digits, of any length, as strtol skips them.
        {"[[sword_golden:" + std::string(40, ' ') + "\t\n" + std::string(40, '0') + "3]]",
         {{"[Golden Sword +3]", "sword_golden", 3, gold}}},
        {"[[sword_golden:99999999999999999999999]]", {{"[Golden Sword +255]", "sword_golden", 255, gold}}},
        {"[[sword_golden:-99999999999999999999999]]", {{"[Golden Sword]", "sword_golden", 0, gold}}},
        {"[[nobody:1]]", {{"[nobody +1]", "nobody", 1, link_white}}},
        {"[[]]", {{"[]", "", 0, link_white}}},
        {"oops [[sword_golden", {{"oops "}, {"[[sword_golden"}}},
        {"a[[sword_golden]]b", {{"a"}, {"[Golden Sword]", "sword_golden", 0, gold}, {"b"}}},
        {"[[x]] [[y", {{"[x]", "x", 0, link_white}, {" "}, {"[[y"}}},
        {"%s%n ##x", {{"%s%n "}, {"##x"}}},
    };
    for (const split_case& c : cases) {
        std::vector<text_run> runs;
        chat::split_links(c.text, grey, runs);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(c.text + " run " + std::to_string(i));
            // An empty link has no id either; a link is told by its brackets then.
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].item_id, c.runs[i].item_id);
            EXPECT_EQ(runs[i].plus, c.runs[i].plus);
            EXPECT_EQ(runs[i].colour, c.runs[i].colour);
            EXPECT_FALSE(runs[i].fixed);
        }
    }
}

// The two runs already there stay in front and "one two" adds two more, so a caller who wants only
// the new line must clear the list first.
TEST_F(ui_foundation_chat_links, appends_to_what_the_list_holds)
{
    std::vector<text_run> runs(2);
    chat::split_links("one two", grey, runs);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[2].text, "one ");
}

// Unlike the split form this is one string, with the spaces as typed and each closed link replaced
// by its shown form. Brackets that do not form a link are left alone.
TEST_F(ui_foundation_chat_links, plain_text_gives_plain_text_back_and_links_shown)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"  spaces   kept  ", "  spaces   kept  "},
        {"buy [[sword_golden:2]] cheap", "buy [Golden Sword +2] cheap"},
        {"[[ unclosed", "[[ unclosed"},
        {"]] [[", "]] [["},
        {"ünïcode [[nobody]]", "ünïcode [nobody]"},
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(chat::plain_text(text), plain) << text;
}

// With 20 characters the line still ends in "[[sword_golden:12]" and is shown as typed. The 21st
// completes the link, and the text becomes "x [Golden Sword +12]".
TEST_F(ui_foundation_chat_links, every_cut_of_a_line_shows_its_whole_links_and_the_rest_as_typed)
{
    const std::string line = "x [[sword_golden:12]] y [[a:b:-1]] [[nobody]] [[ z";
    // Each link of the line: where it starts, where its "]]" ends, its shown form.
    const struct {
        std::size_t from, to;
        const char* shown;
    } links[] = {{2, 21, "[Golden Sword +12]"}, {24, 34, "[Colon Thing]"}, {35, 45, "[nobody]"}};
    // The offsets above are counted by hand. This stops the test if the line is edited and they no
    // longer fit.
    ASSERT_EQ(line.substr(links[2].from, links[2].to - links[2].from), "[[nobody]]");
    zorl::test::for_each_cut(line, [&](std::string_view prefix) {
        // A link shows once its "]]" is in; before that its text is plain, as typed.
        std::string expected;
        // The first value is where the text not yet copied begins, so the links have to be listed
        // in the order they appear.
        std::size_t at = 0, whole = 0;
        for (const auto& link : links)
            if (link.to <= prefix.size()) {
                expected.append(prefix.substr(at, link.from - at)).append(link.shown);
                at = link.to;
                ++whole;
            }
        // What follows the last whole link, including a link still open at the cut, is expected
        // unchanged.
        expected.append(prefix.substr(at));

        std::vector<text_run> runs;
        chat::split_links(prefix, grey, runs);
        std::string joined;
        std::size_t link_runs = 0;
        for (const text_run& run : runs) {
            joined += run.text;
            // A shown link such as "[Golden Sword +12]" has spaces inside, so it is counted here
            // and skips the one-word check below.
            if (run.colour != grey) {
                ++link_runs;
                continue;
            }
            // A plain run is one word with at most its trailing space.
            const std::size_t space = run.text.find(' ');
            EXPECT_TRUE(space == std::string::npos || space + 1 == run.text.size()) << run.text;
        }
        // Joining the runs must give the expected text exactly, so no character is lost or doubled
        // where the line was split.
        EXPECT_EQ(joined, expected);
        EXPECT_EQ(link_runs, whole);
        EXPECT_EQ(chat::plain_text(prefix), expected);
    });
}

TEST_F(ui_foundation_chat_links, counts_utf8_characters)
{
    EXPECT_EQ(chat::utf8_length(""), 0);
    EXPECT_EQ(chat::utf8_length("abc"), 3);
    // These three characters take 2, 3 and 4 bytes in UTF-8, so counting bytes would give 9.
    EXPECT_EQ(chat::utf8_length("ä€𝄞"), 3);
}

} // namespace
