// The letters window in the interface harness: what the form lets go out, what a
// reply fills in, the one read a new letter queues, the attachments kept in step
// with the bag, and which results empty the form.
#include "game/ui/letters_panel.h"

#include "game/main/ui/ui_palette.h"

#include "tests/game/ui/item_windows_fixture.h"
#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace vessarine {
namespace {

using zorl::test::squeezed;

constexpr std::int64_t now = 1'700'100'000;

net::letter letter_of(std::uint64_t id, const std::string& sender, const std::string& subject, bool read,
                      std::vector<net::letter_item> items = {})
{
    net::letter l;
    l.id = id;
    l.sender = sender;
    l.subject = subject;
    l.text = "A word";
    l.sent_at = static_cast<std::uint64_t>(now - 600);
    l.read = read;
    l.items = std::move(items);
    return l;
}

using zorl::test::shows;

struct social_letters : ::testing::Test {
    void SetUp() override
    {
        test::load_fixture_items();
        b.add("arrows", 37);
        b.add("sword", 1);
        b.add("charm", 1); // bound: never offered
        panel.set_open(true);
    }
    void TearDown() override { item_defs().clear(); }

    std::function<void()> drawing()
    {
        return [this] { panel.draw(ImVec2(1280, 800), letters, b, *icons, now); };
    }
    // Steps until the text shows, then presses it; what the press queued is kept.
    outgoing_letter press(const std::string& text, int occurrence = 0)
    {
        ui.step(drawing(), 2);
        ImVec2 at;
        EXPECT_TRUE(ui.text_centre(text, at, occurrence)) << text << " in " << ui.drawn_text();
        outgoing_letter got;
        const auto frame = [&] {
            drawing()();
            outgoing_letter taken = panel.take_outgoing();
            if (taken.action != letter_action::none)
                got = std::move(taken);
        };
        ui.click(at, frame);
        return got;
    }
    void open_write()
    {
        panel.show_write = true;
        ui.step(drawing(), 2);
    }

    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    std::unique_ptr<icon_cache> icons = test::blank_icons();
    letters_panel panel;
    std::vector<net::letter> letters;
    bag b;
};

TEST(social_letters_time, thresholds)
{
    const struct {
        std::int64_t ago;
        const char* text;
    } cases[] = {{0, "just now"},        {89, "just now"},    {90, "1 min ago"},    {3599, "59 min ago"},
                 {3600, "1 h ago"},      {86399, "23 h ago"}, {86400, "1 day ago"}, {172799, "1 day ago"},
                 {172800, "2 days ago"}, {-5000, "just now"}};
    for (const auto& c : cases)
        EXPECT_EQ(letter_time_ago(now - c.ago, now), c.text) << c.ago;
}

TEST(social_letters_time, any_server_time_gives_a_text)
{
    // The server's sent_at is unsigned: 2^63 and above lie past every signed time, and
    // before the epoch counts as the epoch (no subtraction may overflow).
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(letter_sent_at(std::uint64_t{1} << 63), max);
    EXPECT_EQ(letter_sent_at(~std::uint64_t{0}), max);
    EXPECT_EQ(letter_sent_at(1'700'000'000), 1'700'000'000);
    EXPECT_EQ(letter_time_ago(letter_sent_at(~std::uint64_t{0}), now), "just now");
    EXPECT_EQ(letter_time_ago(min, now), std::to_string(now / 86400) + " days ago");
    EXPECT_EQ(letter_time_ago(0, max), std::to_string(max / 86400) + " days ago");
    EXPECT_EQ(letter_time_ago(max, min), "just now");
}

TEST_F(social_letters, send_is_enabled_only_for_a_letter_that_can_go)
{
    const struct {
        const char* what;
        const char* to;
        const char* about;
        std::size_t body_characters;
        bool sends;
    } cases[] = {
        {"no recipient", "", "hi", 10, false},        {"nothing in it", "Gorm", "", 0, false},
        {"a subject alone", "Gorm", "hi", 0, true},   {"300 characters", "Gorm", "", 300, true},
        {"301 characters", "Gorm", "hi", 301, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::strcpy(panel.to, c.to);
        std::strcpy(panel.about, c.about);
        std::memset(panel.body, 0, sizeof panel.body);
        std::memset(panel.body, 'a', c.body_characters);
        open_write();
        const outgoing_letter got = press("Send");
        EXPECT_EQ(got.action == letter_action::send, c.sends);
        if (c.sends) {
            EXPECT_EQ(got.to, "Gorm");
            EXPECT_EQ(got.body.size(), c.body_characters);
        }
        // The counter turns ember past the limit.
        bool ember = false;
        const std::string counter = std::to_string(c.body_characters) + "/300";
        for (const auto& g : ui.find_text(counter))
            ember = ember || g.colour == ui::ember(1);
        EXPECT_EQ(ember, c.body_characters > 300);
    }
}

TEST_F(social_letters, reply_fills_the_form_once)
{
    const struct {
        const char* subject;
        const char* about_before;
        std::string about_after;
    } cases[] = {
        {"Hello", "", "Re: Hello"},
        {"Re: Re: Hello", "", "Re: Re: Hello"}, // never a further "Re: "
        {"", "", ""},
        {"Hello", "my own words", "my own words"},
        {"A subject far longer than forty characters in all", "", "Re: A subject far longer than forty char"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        letters = {letter_of(900, "Averyverylongname", c.subject, true)};
        std::strcpy(panel.about, c.about_before);
        panel.reading_id = 900;
        ui.step(drawing(), 2);
        press("Reply");
        EXPECT_EQ(std::string(panel.about), c.about_after);
        EXPECT_EQ(std::string(panel.to), "Averyverylon"); // 12 bytes
        ui.step(drawing());
        EXPECT_TRUE(shows(ui.drawn_text(), "Send")) << "the Write tab is chosen";
        // back to the letterbox for the next case
        press("Letterbox");
    }
}

TEST_F(social_letters, an_unread_letter_queues_one_read)
{
    letters = {letter_of(900, "Mira", "Hello", false), letter_of(901, "Gorm", "Old news", true)};
    ui.step(drawing(), 2); // tabs show from their second frame
    EXPECT_TRUE(shows(ui.drawn_text(), "Letterbox(1)")) << ui.drawn_text();
    int reads = 0;
    const auto frame = [&] {
        drawing()();
        const outgoing_letter got = panel.take_outgoing();
        if (got.action == letter_action::read) {
            ++reads;
            EXPECT_EQ(got.letter_id, 900u);
        }
    };
    ui.step(frame, 2);
    ImVec2 at;
    ASSERT_TRUE(ui.text_centre("Mira", at));
    ui.click(at, frame);
    ui.step(frame, 5);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(panel.reading_id, 900u);
    EXPECT_TRUE(shows(ui.drawn_text(), "From Mira"));

    // A letter that is read already queues nothing.
    ASSERT_TRUE(ui.text_centre("Gorm", at));
    ui.click(at, frame);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(panel.reading_id, 901u);
}

TEST_F(social_letters, things_must_be_taken_before_a_letter_is_thrown_away)
{
    letters = {letter_of(900, "Mira", "Gift", true, {{"arrows", 0, 5}})};
    panel.reading_id = 900;
    EXPECT_EQ(press("Throw away").action, letter_action::none);
    EXPECT_FALSE(panel.confirm_throw);
    const outgoing_letter take = press("Take all");
    EXPECT_EQ(take.action, letter_action::take_all);
    EXPECT_EQ(take.letter_id, 900u);

    letters[0].items.clear(); // the server's next letters message
    press("Throw away");
    EXPECT_TRUE(panel.confirm_throw);
    const outgoing_letter thrown = press("Yes");
    EXPECT_EQ(thrown.action, letter_action::throw_away);
    EXPECT_EQ(thrown.letter_id, 900u);
}

TEST_F(social_letters, a_success_empties_the_form_and_nothing_else_does)
{
    const auto draft = [this] {
        std::strcpy(panel.to, "Gorm");
        std::strcpy(panel.about, "Draft");
    };
    draft();
    open_write();
    ASSERT_EQ(press("Send").action, letter_action::send);
    EXPECT_TRUE(panel.status.empty());
    panel.set_result("", true); // no result this frame
    EXPECT_STREQ(panel.about, "Draft");
    panel.set_result("That hero does not exist.", false);
    EXPECT_STREQ(panel.about, "Draft");
    EXPECT_EQ(panel.status, "That hero does not exist.");

    // A send, then a "take all" whose answer comes first: the send's success that
    // follows still empties the form.
    ASSERT_EQ(press("Send").action, letter_action::send);
    panel.set_result("Your bag is full: the rest is still in the letter.", false);
    EXPECT_STREQ(panel.about, "Draft");
    panel.set_result("Your letter is on its way.", true);
    EXPECT_STREQ(panel.to, "");
    EXPECT_STREQ(panel.about, "");
    EXPECT_EQ(panel.selected_attachment, -1);
    EXPECT_EQ(panel.status, "Your letter is on its way.");

    // Only a send is answered with a success, so one empties the form whenever it
    // comes (the answer to a send made before a restart of the window, say).
    draft();
    panel.set_result("Your letter is on its way.", true);
    EXPECT_STREQ(panel.about, "");
}

TEST_F(social_letters, attachments_follow_the_bag)
{
    open_write();
    const std::string drawn = ui.drawn_text();
    EXPECT_TRUE(shows(drawn, "Sent with it -- 0 of 6"));
    EXPECT_TRUE(shows(drawn, "press a thing in your bag to send it"));

    // The arrows (37) are attached whole and chosen for their count.
    ImVec2 at;
    ASSERT_TRUE(ui.text_centre("37", at));
    ui.click(at, drawing());
    ASSERT_EQ(panel.attachments.size(), 1u);
    EXPECT_EQ(panel.attachments[0].count, 37);
    EXPECT_EQ(panel.selected_attachment, 0);
    ui.step(drawing());
    EXPECT_TRUE(shows(ui.drawn_text(), "how many -- press it again to take it out"));

    // Fewer arrows in the bag: the count follows; none left: the attachment goes.
    b = bag{};
    b.add("arrows", 12);
    b.add("sword", 1);
    ui.step(drawing());
    ASSERT_EQ(panel.attachments.size(), 1u);
    EXPECT_EQ(panel.attachments[0].count, 12);
    b = bag{};
    b.add("sword", 1);
    ui.step(drawing());
    EXPECT_TRUE(panel.attachments.empty());
    EXPECT_EQ(panel.selected_attachment, -1);

    // Never a seventh thing: six stacks attached, the seventh's press does nothing.
    std::vector<bag_slot> stacks;
    for (int k = 0; k < 7; ++k)
        stacks.push_back(bag_slot{"arrows", 11 + k, 0, 0});
    b.set_slots(stacks);
    for (unsigned slot = 0; slot < 6; ++slot)
        panel.attachments.push_back(letter_attachment{slot, "arrows", 0, 1});
    ui.step(drawing(), 2);
    ASSERT_TRUE(ui.text_centre("17", at));
    ui.click(at, drawing());
    EXPECT_EQ(panel.attachments.size(), 6u);
    EXPECT_TRUE(shows(ui.drawn_text(), "Sent with it -- 6 of 6"));
}

TEST_F(social_letters, outside_texts_are_drawn_as_typed)
{
    letters = {letter_of(900, "%s%n##x", "%d%d##y", true)};
    panel.reading_id = 900;
    const std::string drawn = ui.text_of(drawing());
    EXPECT_TRUE(shows(drawn, "From %s%n##x"));
    EXPECT_TRUE(shows(drawn, "%d%d##y"));
}

} // namespace
} // namespace vessarine
