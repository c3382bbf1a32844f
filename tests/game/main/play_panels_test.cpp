// The panels as a new player reaches them: the real client against the local test
// server and website (tests/game/main/local_play.h), one client run visiting one panel
// after another in the town, each with its screen saved in test-output/
// (client_panels_<step>.png) and what it must show checked. The run begins with the
// remembered sign-in: a first run signs in and exits, the second is signed in by the
// token it kept.
#include "tests/game/main/local_play.h"

#include "game/net/token_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace client_panels_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vessarine::net::message_kind;
using vessarine::test::box;
using vessarine::test::count_in;
using vessarine::test::find_in;
using vessarine::test::pixel_spot;
using vessarine::test::rgba8;
using vessarine::test::screen_image;

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::int64_t seconds_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The token of each login the server received, in order.
std::vector<std::string> login_tokens(const vessarine::test::local_client& client)
{
    std::vector<std::string> out;
    for (const auto& frame : client.received(message_kind::login_token)) {
        vessarine::net::message_reader r(frame);
        out.push_back(r.get_string());
    }
    return out;
}

// The front screen's Exit, in its leave window.
constexpr pixel_spot exit_button{
    (vessarine::test::places::exit_button.x0 + vessarine::test::places::exit_button.x1) / 2,
    (vessarine::test::places::exit_button.y0 + vessarine::test::places::exit_button.y1) / 2};

// The toolbar on the window's right, over the bar's height (the row is too long to
// stand beside the bar), its buttons 42.5 pixels apart, the last (options) at the
// right; counted from there for a game master (whose button comes before options): 2
// the store, 3 the map, 4 the letters.
pixel_spot toolbar_button(int from_right) { return {int(1236 - 42.5 * from_right), 653}; }

using vessarine::test::letter;
using vessarine::test::text_lines;
bool blue(rgba8 c) { return c.b > 120 && c.b > c.r + 40; }
// The fire skills' orange.
bool orange(rgba8 c) { return c.r > 180 && c.g > 70 && c.g < 140 && c.b < 60; }

// The middle of the pixels of the box that pass the test, when there are enough of them.
std::optional<pixel_spot> middle_of(const screen_image& s, box b, const vessarine::test::pixel_test& test)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            if (test(s.at(x, y)))
                sx += x, sy += y, ++n;
        }
    }
    return n >= 40 ? std::optional<pixel_spot>(pixel_spot{int(sx / n), int(sy / n)}) : std::nullopt;
}

// The middle of the first primary button in the box: rows of it faced in bronze.
std::optional<pixel_spot> primary_button(const screen_image& s, box b)
{
    for (int y = b.y0; y < b.y1; ++y) {
        const box row{b.x0, y, b.x1, y + 1};
        if (count_in(s, row, vessarine::test::bronze_face) < 40)
            continue;
        const auto columns =
            vessarine::test::runs_in(s, {b.x0, y, b.x1, y + 8}, vessarine::test::bronze_face, true, 12);
        return pixel_spot{(columns.front().from + columns.front().to) / 2, y + 8};
    }
    return std::nullopt;
}

// The gilt edge of the interface kit's windows.
bool gilt(rgba8 c) { return c.r >= 112 && c.r < 148 && c.g >= 96 && c.g < 120 && c.b >= 48 && c.b < 72; }
// A window of the kit with that place and size: its top and left edges are gilt.
bool window_at(const screen_image& s, box b)
{
    const auto edge = [&](bool top) {
        int best = 0;
        for (int d = -4; d <= 4; ++d) {
            const box line = top ? box{b.x0 + 20, b.y0 + d, b.x1 - 20, b.y0 + d + 1}
                                 : box{b.x0 + d, b.y0 + 20, b.x0 + d + 1, b.y1 - 20};
            best = std::max(best, count_in(s, line, gilt));
        }
        return best >= ((top ? b.x1 - b.x0 : b.y1 - b.y0) - 40) * 6 / 10;
    };
    return edge(true) && edge(false);
}

// The top left corner of the first window from the top in the box at least `width`
// wide: the first row of that much gilt, and its first gilt pixel.
std::optional<pixel_spot> window_corner(const screen_image& s, box b, int width)
{
    for (int y = b.y0; y < b.y1; ++y) {
        const box row{b.x0, y, b.x1, y + 1};
        if (count_in(s, row, gilt) >= width)
            return vessarine::test::find_in(s, row, gilt);
    }
    return std::nullopt;
}

// The selected tab of the tab bar under a window's title: a run of its fill at least
// 40 wide, within 80 pixels of the window's top left corner.
bool tab_fill(rgba8 c)
{
    return c.r >= 64 && c.r < 96 && c.g >= 40 && c.g < 72 && c.b >= 16 && c.b < 48 && c.r > c.g + 12;
}
std::optional<box> selected_tab(const screen_image& s, box b)
{
    const auto corner = window_corner(s, b, 300);
    if (!corner)
        return std::nullopt;
    for (int y = corner->second + 16; y < corner->second + 80; ++y) {
        for (const auto& r :
             vessarine::test::runs_in(s, {corner->first, y, corner->first + 400, y + 1}, tab_fill, true, 1)) {
            if (r.to - r.from >= 40)
                return box{r.from, y, r.to + 1, y + 16};
        }
    }
    return std::nullopt;
}

// A label over a thing of the world at least `width` pixels wide: a line of letters,
// its words apart by less than a letter's width.
bool wide_label(const screen_image& s, box b, int width)
{
    for (const auto& line : vessarine::test::runs_in(s, b, letter, false, 2)) {
        for (const auto& words : vessarine::test::runs_in(s, {b.x0, line.from, b.x1, line.to + 1}, letter, true, 12)) {
            if (words.to - words.from >= width)
                return true;
        }
    }
    return false;
}

// The places of the town the tour visits (the townsfolk of dorazid.json, and where
// the hero stands to reach them).
struct stop {
    const char* name;
    float x, z;
};
constexpr stop hesk{"Hesk", -8, 8}, pell{"Pell", 4, -8}, asha{"Dame Asha", 14, -14}, mirelle{"Mirelle", 12, 12};

// The windows the tour opens, where the interface places them (1280 x 800).
constexpr box chat_lines = vessarine::test::places::chat_lines;
constexpr box party_members{16, 144, 220, 320};
constexpr pixel_spot party_join{560, 268};
constexpr box letters_window{300, 64, 980, 564};
constexpr pixel_spot first_letter{400, 165};
constexpr box reading_pane{560, 130, 970, 560};
constexpr box store_window{250, 130, 1030, 590};
constexpr box store_list{260, 160, 760, 580};
constexpr box store_picture{770, 150, 1020, 540};
constexpr box skills_tab_badge{104, 116, 132, 138};
constexpr pixel_spot ice_point{452, 387};
// In the skills window, whose rows move as lines come and go: the skill the hero was
// born knowing (its orange picture under "what you are"), and the first slot of the
// bar's first row below, holding it; the second slot 52 pixels right of it.
constexpr box known_skill{30, 190, 100, 300};
constexpr box bar_slot_one{80, 560, 130, 760};
constexpr box hud_slot_two{478, 732, 516, 770};
// The game master's window, the world map and the appearance window, by their edges.
constexpr box gm_window{430, 140, 850, 660};
constexpr box gm_list{460, 270, 830, 500};
constexpr box map_window{346, 58, 934, 692};
constexpr box market_rows{340, 185, 940, 300};
constexpr box board_ladder{375, 295, 900, 470};
// The guild window, centred as it opens and as it grows: where its tabs and its
// primary button are looked for.
constexpr box guild_window{300, 60, 980, 620};
constexpr box guild_invitation{470, 140, 810, 260};
constexpr box appearance_window{360, 150, 920, 570};
constexpr box appearance_picture{640, 180, 900, 540};
constexpr pixel_spot appearance_skin_row{400, 262};
constexpr pixel_spot wear_it{408, 297};

TEST(client_panels, a_remembered_player_finds_every_panel)
{
    zorl::test::world_options options;
    options.game_master = "Ysoldes";
    vessarine::test::local_world world(options, true);
    vessarine::test::local_client play(world, "client_panels");
    ASSERT_TRUE(play.ready()) << "no X server of the test's own (Xvfb), or no window: " << play.output();

    // The first run: signed in with "Remember me" (on unless unticked), a hero made, and
    // out through the front screen's Exit.
    ASSERT_TRUE(play.sign_in_and_create("Ysolde")) << play.output();
    ASSERT_TRUE(fs::exists(play.token_file()));
    const std::string kept = read_text(play.token_file());
    EXPECT_TRUE(vessarine::net::token_usable(kept, seconds_now())) << kept;
    EXPECT_EQ(vessarine::net::token_subject(kept), "Ysoldes");
    play.click(exit_button.first, exit_button.second);
    const auto first_run = play.process().finish();
    ASSERT_EQ(first_run.status, 0) << first_run.out << first_run.err;

    // Meanwhile the account got a skin (the accounts file lists what each owns).
    {
        nlohmann::json accounts = nlohmann::json::parse(read_text(world.accounts()));
        accounts["skins"]["Ysoldes"] = {"frostveil"};
        std::ofstream(world.accounts()) << accounts.dump();
    }

    // The second run signs in by itself: the kept token is traded for a fresh one, which
    // the server takes and the file keeps, and the hero list shows without a word typed.
    play.start();
    ASSERT_TRUE(play.ready()) << play.output();
    ASSERT_TRUE(play.wait_until([&] { return login_tokens(play).size() >= 2; }, 60s)) << play.output();
    ASSERT_TRUE(play.wait_for_hero_list()) << "the remembered sign-in was not used";
    play.shot("remembered");
    const std::string fresh = login_tokens(play).back();
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(vessarine::net::token_subject(fresh), "Ysoldes");
    EXPECT_EQ(read_text(play.token_file()), fresh);

    ASSERT_TRUE(play.enter_world()) << play.output();
    const auto town = play.shot("town");
    ASSERT_TRUE(town);

    // Chat: a line to the city, which comes back on its channel, and names Hild with a
    // party: she answers and asks the hero in. Joining shows the party, her and the hero
    // each with a health bar.
    const int lines_before = text_lines(*town, chat_lines);
    ASSERT_TRUE(play.say("Hild, a party with me")) << play.chat_text();
    const auto said =
        play.shot_when("chat", [&](const screen_image& s) { return text_lines(s, chat_lines) >= lines_before + 2; });
    EXPECT_TRUE(said) << "the line and Hild's answer are not in the chat";
    ASSERT_TRUE(play.click_button_until(party_join, [&] { return play.has_received(message_kind::party_answer); }))
        << "no invitation into Hild's party";
    const auto party = play.shot_when("party", [](const screen_image& s) {
        return vessarine::test::runs_in(s, party_members, vessarine::test::health_red, false).size() >= 2;
    });
    EXPECT_TRUE(party) << "no party of two";

    // The letterbox (the toolbar's letters button): the starter letter, unread, and in
    // it the draughts it carries, which Take all asks for.
    play.click(toolbar_button(4));
    const auto letterbox = play.shot_when("letters", [](const screen_image& s) {
        return window_at(s, letters_window) && count_in(s, {520, 140, 545, 165}, vessarine::test::health_red) > 20 &&
            text_lines(s, {320, 140, 520, 185}) >= 2;
    });
    EXPECT_TRUE(letterbox) << "no unread letter in the letterbox";
    play.click(first_letter.first, first_letter.second);
    const auto reading = play.shot_when("letter", [](const screen_image& s) {
        return primary_button(s, reading_pane) && count_in(s, reading_pane, blue) > 100;
    });
    ASSERT_TRUE(reading) << "the letter shows no draughts to take";
    EXPECT_TRUE(play.has_received(message_kind::letter_read));
    play.click(*primary_button(*reading, reading_pane));
    EXPECT_TRUE(play.wait_until([&] { return play.has_received(message_kind::letter_take); }));
    play.click(toolbar_button(4));

    // The skills and stats window (K): the hero starts with a point to spend; one goes
    // into the school of ice, and the window no longer calls for it. The skill it knows
    // dragged onto the bar's second slot is sent, and the HUD's bar shows what the
    // server sends back.
    ASSERT_TRUE(play.press_until(XK_k, [&] {
        return play.screen_shows(
            [](const screen_image& s) { return count_in(s, skills_tab_badge, vessarine::test::health_red) > 20; });
    })) << "no skill point to spend";
    play.shot("skills");
    play.click(ice_point.first, ice_point.second);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::spend_point); }));
    EXPECT_TRUE(play.shot_when("skills_spent", [](const screen_image& s) {
        return count_in(s, skills_tab_badge, vessarine::test::health_red) == 0;
    })) << "the point is still waiting";
    const auto skills = play.shot("skills_bar");
    ASSERT_TRUE(skills);
    const auto known = middle_of(*skills, known_skill, orange);
    const auto slot_one = middle_of(*skills, bar_slot_one, orange);
    ASSERT_TRUE(known && slot_one) << "no skill to drag, or no bar to drag it to";
    ASSERT_TRUE(play.drag_until(*known, {slot_one->first + 52, slot_one->second},
                                [&] { return play.has_received(message_kind::set_action_bar); }));
    play.tap(XK_k);
    EXPECT_TRUE(play.shot_when("action_bar", [](const screen_image& s) {
        return count_in(s, hud_slot_two, [](rgba8 c) { return c.r > 150 && c.r > c.b + 60; }) > 30;
    })) << "the HUD's second slot is empty";

    // The store (the toolbar): the catalogue's skins, the one the website announces
    // waiting with its notice and the badge in ember, the owned skin to wear, and the
    // picture of the hero in the one chosen.
    const auto before_store = play.shot("before_store");
    ASSERT_TRUE(before_store);
    play.click(toolbar_button(2));
    const auto store = play.shot_when("store", [&](const screen_image& s) {
        return window_at(s, store_window) &&
            count_in(s, store_list, vessarine::test::ember) >
            count_in(*before_store, store_list, vessarine::test::ember) + 40 &&
            count_in(s, store_picture, [](rgba8 c) { return c.r > 90; }) > 400;
    });
    EXPECT_TRUE(store) << "no store with the website's notice and badge";
    play.click(toolbar_button(2));

    // The game master's window (F9), for the account the world names: every item to make.
    // Each window is told by its edges (a lit patch of the town passes for a line of
    // text), and is closed again with its key until it has gone: one left open behind
    // the windows after it hides them from the looks that follow.
    const auto gm_shown = [](const screen_image& s) { return window_at(s, gm_window) && text_lines(s, gm_list) >= 6; };
    ASSERT_TRUE(play.press_until(XK_F9, [&] { return play.screen_shows(gm_shown); })) << "no game master's window";
    play.shot("game_master");
    ASSERT_TRUE(play.press_until(XK_F9, [&] { return !play.screen_shows(gm_shown); }));

    // The world map (M).
    const auto map_shown = [](const screen_image& s) {
        return window_at(s, map_window) && text_lines(s, {360, 662, 920, 692}) >= 1;
    };
    ASSERT_TRUE(play.press_until(XK_m, [&] { return play.screen_shows(map_shown); })) << "no world map";
    play.shot("map");
    ASSERT_TRUE(play.press_until(XK_m, [&] { return !play.screen_shows(map_shown); }));

    // A townsperson's window: walked to, talked to (E) until the client asks the server
    // for what it shows, and then showing at least that many lines of it.
    const auto visit = [&](const stop& at, message_kind asks, const std::string& step, box shown, int lines) {
        if (!play.walk_to(at.x, at.z, 1.0f))
            return ::testing::AssertionFailure() << "not at " << at.name << ": " << play.moves_text();
        if (!play.press_until(XK_e, [&] { return play.has_received(asks); }))
            return ::testing::AssertionFailure() << at.name << " did not answer: " << play.output();
        if (!play.shot_when(step, [&](const screen_image& s) { return text_lines(s, shown) >= lines; }))
            return ::testing::AssertionFailure() << "too little in " << at.name << "'s window";
        return ::testing::AssertionSuccess();
    };
    // The market, at Hesk: the offers the world put up, each to buy; the bulletin
    // board, at Pell the crier: the ladder of the most honoured.
    EXPECT_TRUE(visit(hesk, message_kind::market_browse, "market", market_rows, 4));
    EXPECT_TRUE(visit(pell, message_kind::ask_board, "board", board_ladder, 6));

    // The guild master, Dame Asha: the hero carries enough to found a guild (the button
    // is lit). Hild asks the hero into her guild instead, and joining shows its roll;
    // its Warchief tab names the humans' leader and who stands in the election.
    ASSERT_TRUE(play.walk_to(asha.x, asha.z, 1.0f)) << play.moves_text();
    // (The guild window by its tabs: the town's lit walls pass for a button's bronze.)
    const auto guild_open = [](const screen_image& s) { return selected_tab(s, guild_window).has_value(); };
    const auto founding = [&](const screen_image& s) {
        return guild_open(s) && primary_button(s, guild_window).has_value();
    };
    const bool founding_shown = play.press_until(XK_e, [&] { return play.screen_shows(founding); });
    if (!founding_shown)
        play.shot("no_founding");
    ASSERT_TRUE(founding_shown) << "no founding at the guild master";
    play.shot("guild_master");
    // (Closed before the chat is typed in, its founding field out of the keys' way; G
    // opens the roll again once Hild's guild has the hero.)
    ASSERT_TRUE(play.press_until(XK_g, [&] { return !play.screen_shows(guild_open); }));
    ASSERT_TRUE(play.say("Hild, a guild for me")) << play.chat_text();
    const auto asked = play.shot_when(
        "guild_invitation", [](const screen_image& s) { return primary_button(s, guild_invitation).has_value(); });
    ASSERT_TRUE(asked) << "no invitation into Hild's guild";
    ASSERT_TRUE(play.click_button_until(*primary_button(*asked, guild_invitation),
                                        [&] { return play.has_received(message_kind::guild_answer); }));
    // The roll (G): the guild's name in gold, and a line for each of its members.
    const auto shows_roll = [](const screen_image& s) {
        const auto tab = selected_tab(s, guild_window);
        if (!tab)
            return false;
        const box below{tab->x0 - 40, tab->y1, tab->x0 + 520, tab->y1 + 300};
        return count_in(s, below, vessarine::test::gold) > 20 && text_lines(s, below) >= 6;
    };
    ASSERT_TRUE(play.press_until(XK_g, [&] { return play.screen_shows(shows_roll); })) << "no roll of the guild";
    const auto roll = play.shot_when("guild", shows_roll);
    ASSERT_TRUE(roll) << "no roll of the guild";
    const box guild_tab = *selected_tab(*roll, guild_window);
    play.click(guild_tab.x1 + 40, (guild_tab.y0 + guild_tab.y1) / 2);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::election_ask); }));
    EXPECT_TRUE(play.shot_when("election", [&](const screen_image& s) {
        const auto tab = selected_tab(s, guild_window);
        if (!tab || tab->x0 <= guild_tab.x1)
            return false;
        const box below{guild_tab.x0 - 40, tab->y1, guild_tab.x0 + 520, tab->y1 + 400};
        return count_in(s, below, vessarine::test::gold) > 20 && text_lines(s, below) >= 10;
    })) << "no Warchief and no election";
    play.tap(XK_g);

    // The smorcs' Warchief seat beside the guild master, its label over it.
    ASSERT_TRUE(play.walk_to(15, -20, 1.0f)) << play.moves_text();
    EXPECT_TRUE(play.shot_when("warchief_seat", [](const screen_image& s) {
        return wide_label(s, {300, 60, 980, 520}, 140);
    })) << "no label over the Warchief's seat";

    // The appearance, at Mirelle the tailor: the skin the account owns, picked and worn.
    ASSERT_TRUE(play.walk_to(mirelle.x, mirelle.z, 1.0f)) << play.moves_text();
    ASSERT_TRUE(play.press_until(XK_e, [&] {
        return play.screen_shows([](const screen_image& s) {
            return window_at(s, appearance_window) &&
                count_in(s, appearance_picture, [](rgba8 c) { return c.r > 90; }) > 400;
        });
    })) << "no appearance window";
    play.shot("appearance");
    // Picked, the skin's row is lit and "Wear it" shows; worn, as the server says, the
    // row reads "Frostveil   (worn)".
    const auto row_letters = [](const screen_image& s) {
        return count_in(s,
                        {appearance_skin_row.first - 30, appearance_skin_row.second - 9,
                         appearance_skin_row.first + 300, appearance_skin_row.second + 9},
                        letter);
    };
    play.click(appearance_skin_row.first, appearance_skin_row.second);
    const auto picked = play.shot_when("appearance_picked", [](const screen_image& s) {
        return count_in(s, {wear_it.first - 20, wear_it.second - 8, wear_it.first + 20, wear_it.second + 8}, letter) >
            10;
    });
    ASSERT_TRUE(picked) << "no Wear it for the skin picked";
    ASSERT_TRUE(play.click_button_until(wear_it, [&] { return play.has_received(message_kind::wear_skin); }));
    EXPECT_EQ(vessarine::net::message_reader(play.received(message_kind::wear_skin).back()).get_string(), "frostveil");
    EXPECT_TRUE(play.shot_when("appearance_worn", [&](const screen_image& s) {
        return row_letters(s) > row_letters(*picked) + 30;
    })) << "the skin is not worn";
}

} // namespace
} // namespace client_panels_test
