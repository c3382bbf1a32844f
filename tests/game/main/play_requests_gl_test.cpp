// The client as play starts it (tests/support/started_client.h), played through its
// windows with the pointer and the keys on an X server of the suite's own: every
// request the interface sends, each done as a player does it and checked on the bytes
// the server received (one table, a row a request); a level left through a portal and
// entered again, with what entering resets (the monsters and their server ids, the
// chests, the statues' labels) gone from the one before; and signing in again over a
// slow link, after Log out and after "Try again", where the heroes view waits for the
// new sign-in's own hero list. The tests share one client, in their order.
#include "tests/support/gl_context.h"
#include "tests/support/server_messages.h"
#include "tests/support/started_client.h"
#include "tests/support/started_suite.h"
#include "tests/support/test_site.h"

#include "tests/game/main/flat_levels.h"

#include "engine/platform/imgui_layer.h"
#include "game/data/quests.h"
#include "game/items/chest_field.h"
#include "game/items/item_defs.h"
#include "game/level/level.h"
#include "game/level/level_writer.h"
#include "game/net/message_kind.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"
#include "game/ui/marketplace_panel.h"
#include "game/ui/toolbar.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/skills.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// After play_state.h: Xlib's macros (None, Bool, Status) would spoil the game's headers.
#include "tests/game/main/x_screen.h"
#include "tests/game/main/x_window.h"

namespace play_requests_test {
namespace {

using namespace vessarine;
using vessarine::test::flat_level;
using vessarine::test::portal;
using zorl::test::bytes;
using zorl::test::own_unit;
using zorl::test::started_client;

constexpr const char* home_name = "requestmark";
constexpr const char* far_name = "farmark";
constexpr std::uint32_t rat_id = (1u << 30) + 90;
constexpr std::uint32_t ivo_id = 9; // a player who joins in the first visit only

// Where the townsfolk stand in the home level, 12 m apart and from the spawn, each
// reaching 4 m: one service at a time is in reach, and none from the spawn.
const glm::vec3 mentor_at{-12, 0, 0}, altar_at{12, 0, 0}, merchant_at{0, 0, -12}, market_at{0, 0, 12},
    quest_at{12, 0, 12};
// The portals, and where each level puts the hero who comes through them.
const glm::vec3 to_far_at{-20, 0, -20}, back_home_at{-20, 0, -12}, to_home_at{0, 0, -15};

level::npc townsperson(const std::string& id, const std::string& name, const std::string& role, glm::vec3 at)
{
    level::npc n;
    n.id = id;
    n.kind = "villager_rogue";
    n.name = name;
    n.role = role;
    n.position = at;
    n.reach = 4;
    return n;
}

// The home level: a mentor, an altar, a merchant, a market and a quest giver, a
// warchief's seat (its label shows with the seat empty), and a portal to the far level.
std::string home_level()
{
    level l = flat_level(home_name, "The Request Mark");
    struct level::spawn_point back {
        "back", back_home_at, 180, "humans"
    };
    l.spawns.push_back(back);
    level::npc tobin = townsperson("shepherd", "Tobin", "quest", quest_at);
    tobin.quest = "wolves_at_the_gate";
    l.npcs = {townsperson("mentor", "Old Corvin", "respec", mentor_at),
              townsperson("altar", "Keeper Ilse", "upgrade", altar_at),
              townsperson("merchant", "Vell", "merchant", merchant_at),
              townsperson("trader", "Hesk", "market", market_at), tobin};
    level::statue seat;
    seat.id = "seat";
    seat.position = {20, 0, 20};
    seat.warchief = "humans";
    l.statues = {seat};
    l.portals = {portal("to_far", to_far_at, far_name, "The Far Mark", "home")};
    return level_to_json(l).dump();
}

std::string far_level()
{
    level l = flat_level(far_name, "The Far Mark");
    l.portals = {portal("to_home", to_home_at, home_name, "The Request Mark", "back")};
    return level_to_json(l).dump();
}

bytes place_body(glm::vec3 at)
{
    net::message_writer w(net::message_kind::place_player);
    w.put_vec3(at.x, 0, at.z);
    w.put_f32(180);
    return w.bytes();
}

// Level 5 with two points of each kind to spend, a point in strength and five in
// assassination spent, and the rogue's two basics on the bar's first slots.
bytes progress_body()
{
    net::message_writer w(net::message_kind::experience_gained);
    w.put_u64(0);
    w.put_u64(0);
    w.put_u8(5);
    w.put_u64(1000);
    w.put_u64(100);
    w.put_u8(2);
    w.put_u8(2);
    w.put_string("strength:1");
    w.put_string("assassination:5");
    w.put_string("basic_stab,basic_shot");
    w.put_u64(0);
    return w.bytes();
}

// Three iron swords for the altar, five wolf pelts to sell, and coins.
bag starting_bag()
{
    bag b;
    for (int i = 0; i < 3; ++i)
        b.add("sword_iron", 1);
    b.add("wolf_pelt", 5);
    b.set_coins(5000);
    return b;
}

bytes inventory_body(const bag& b)
{
    net::message_writer w(net::message_kind::inventory);
    w.put_inventory(b);
    return w.bytes();
}

// A request body as the client frames it.
template <class F>
bytes request(net::message_kind kind, F&& fields)
{
    net::message_writer w(kind);
    fields(w);
    return w.bytes();
}
bytes spend_point(std::uint8_t mode, const std::string& name)
{
    return request(net::message_kind::spend_point, [&](net::message_writer& w) {
        w.put_u8(mode);
        w.put_string(name);
    });
}
bytes chat(std::uint8_t channel, const std::string& text)
{
    return request(net::message_kind::chat, [&](net::message_writer& w) {
        w.put_u8(channel);
        w.put_string(text);
    });
}

// Requests as a failure shows them: each kind's name and its bytes.
std::string described(const std::vector<bytes>& list)
{
    std::string out;
    for (const bytes& body : list) {
        out += net::message_kind_name(net::message_reader(body).kind());
        out += ":";
        for (std::uint8_t b : body) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", b);
            out += hex;
        }
        out += "\n";
    }
    return out.empty() ? "(nothing)\n" : out;
}

class gl_play_requests : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        screen = std::make_unique<vessarine::test::private_x_server>();
        // The website signs the player in by name and password (the sign-ins after the
        // first); its token is any token to the loopback server's live session.
        site = std::make_unique<zorl::test::test_site>();
        site->answer("POST", "/game/password-sign-in", 200, R"({"token": "token-ardo"})");
        started_client::options how;
        how.level = home_name;
        how.files = {
            {std::string("levels/") + home_name + ".json", home_level()},
            {std::string("levels/") + far_name + ".json", far_level()},
            {"assets/release_notes.json", "[]"}, // no "What's new" window over the world
        };
        how.settings = R"("site_url": ")" + site->url() + R"(")";
        client = std::make_unique<started_client>(how);
        if (!client->ok())
            return;
        entered = client->enter_world();
        if (!entered)
            return;
        x = std::make_unique<vessarine::test::x_display>();
        if (const auto found = x->find("Vessarine Vevoze"))
            window = found->id;
        client->frames_until([] {
            x->focus(window);
            return x->has_focus(window);
        });
        frames(2); // the window hears of its focus
    }
    static void TearDownTestSuite()
    {
        x.reset();
        client.reset();
        site.reset();
        screen.reset();
    }
    void SetUp() override
    {
        zorl::test::require_started(*client);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(entered) << "the hero did not enter the world";
        ASSERT_NE(window, 0u) << "the client's window is not on the screen";
    }

    static play_state& state() { return client->state(); }
    static void send(const bytes& body) { client->server().send(body); }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            client->frame();
    }
    // Where only game time must pass (a portal's dwell, a wait for what does not come),
    // frames of a quarter of a second: each costs the machine what a short one does.
    static bool long_frames_until(const std::function<bool()>& done, float at_most_seconds = 30)
    {
        for (float t = 0; t < at_most_seconds; t += 0.25f) {
            client->frame(0.25f);
            if (done())
                return true;
        }
        return false;
    }
    static void long_frames_for(float seconds)
    {
        long_frames_until([] { return false; }, seconds);
    }

    // ---- the pointer and the keys, through the window's X events. Each change waits
    // until the X server has passed it on, and gets a frame of its own: the frame that
    // ends by taking the event in, then (for the last) the one that acts on it.

    static void sent_then_frames(int n)
    {
        x->sync();
        frames(n);
    }
    static void click(glm::vec2 at, unsigned button = 1)
    {
        const int px = int(std::lround(at.x)), py = int(std::lround(at.y));
        x->move_to(window, px, py);
        sent_then_frames(1);
        x->button(window, px, py, true, button);
        sent_then_frames(1);
        x->button(window, px, py, false, button);
        sent_then_frames(2);
    }
    static void point_at(glm::vec2 at)
    {
        x->move_to(window, int(std::lround(at.x)), int(std::lround(at.y)));
        sent_then_frames(2);
    }
    static void tap(KeySym key)
    {
        x->key(window, key, true);
        sent_then_frames(2);
        x->key(window, key, false);
        sent_then_frames(1);
    }
    // Letters, digits and blanks, as fast as a player types them: all between two
    // frames. The interface takes them in over the frames after (a key that goes down
    // and up waits a frame for its second change), until the field holds them.
    static bool type(const std::string& text, const char* field)
    {
        const std::string before = field;
        for (const char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            const KeySym key = c == ' ' ? XK_space : KeySym(upper ? c - 'A' + 'a' : c);
            x->key(window, key, true, upper);
            x->key(window, key, false, upper);
        }
        x->sync();
        return client->frames_until([&] { return std::string(field) == before + text; }, std::chrono::seconds(30), 1);
    }

    // ---- what the interface drew

    // Where `find` finds something in what the interface drew, once two frames running
    // find it in the same place: a window sized to its content settles over its first
    // frames, and one centred on the screen moves as it does.
    static std::optional<glm::vec2>
    steady(const std::function<std::optional<glm::vec2>(const std::vector<zorl::test::drawn_glyph>&)>& find)
    {
        std::optional<glm::vec2> last;
        const bool still = client->frames_until(
            [&] {
                const std::optional<glm::vec2> now = find(client->drawn_glyphs());
                const bool same = now && last && glm::distance(*last, *now) < 0.5f;
                last = now;
                return same;
            },
            std::chrono::seconds(30), 2);
        return still ? last : std::nullopt;
    }
    // The middle of the occurrence-th place the text is drawn (-1: the last).
    static std::optional<glm::vec2> drawn(const std::string& text, int occurrence = 0)
    {
        return steady([&](const std::vector<zorl::test::drawn_glyph>& glyphs) -> std::optional<glm::vec2> {
            ImVec2 min, max;
            if (!zorl::test::drawn_text_rect(glyphs, text, min, max, occurrence))
                return std::nullopt;
            return glm::vec2((min.x + max.x) / 2, (min.y + max.y) / 2);
        });
    }
    static bool shows(const std::string& text) { return client->drawn_text().find(text) != std::string::npos; }
    // The button labelled `label` on the line of `row` (a name, a hint): the last
    // occurrence of the label beside it whose middle lies within that line's height (a
    // button stands after the figures of its row).
    static std::optional<glm::vec2> on_row_of(const std::string& row, const std::string& label)
    {
        return steady([&](const std::vector<zorl::test::drawn_glyph>& glyphs) -> std::optional<glm::vec2> {
            ImVec2 row_min, row_max;
            for (int r = 0; zorl::test::drawn_text_rect(glyphs, row, row_min, row_max, r); ++r) {
                std::optional<glm::vec2> found;
                ImVec2 min, max;
                for (int i = 0; zorl::test::drawn_text_rect(glyphs, label, min, max, i); ++i) {
                    const float middle = (min.y + max.y) / 2;
                    const bool beside = min.x >= row_max.x || max.x <= row_min.x;
                    if (middle >= row_min.y - 6 && middle <= row_max.y + 6 && beside &&
                        (!found || (min.x + max.x) / 2 > found->x))
                        found = glm::vec2((min.x + max.x) / 2, middle);
                }
                if (found)
                    return found;
            }
            return std::nullopt;
        });
    }
    static bool click_text(const std::string& text, int occurrence = 0)
    {
        const std::optional<glm::vec2> at = drawn(text, occurrence);
        if (at)
            click(*at);
        return at.has_value();
    }
    static bool click_on_row(const std::string& row, const std::string& label)
    {
        const std::optional<glm::vec2> at = on_row_of(row, label);
        if (at)
            click(*at);
        return at.has_value();
    }
    // The toolbar's button whose tooltip begins with the text: where the pointer stands
    // when the tip shows beside it, pointing along the toolbar from its right end
    // (where the windows' buttons are) half a button at a time.
    static std::optional<glm::vec2> toolbar_button(const std::string& tooltip)
    {
        frames(1);
        const ImGuiWindow* bar = ImGui::FindWindowByName("##toolbar");
        if (!bar)
            return std::nullopt;
        const float step = toolbar::button_side / 2;
        const float y = bar->Pos.y + bar->Size.y / 2;
        for (float px = bar->Pos.x + bar->Size.x - bar->WindowPadding.x - step / 2; px > bar->Pos.x; px -= step) {
            point_at(glm::vec2(px, y));
            const std::vector<zorl::test::drawn_glyph> glyphs = client->drawn_glyphs();
            ImVec2 min, max;
            for (int i = 0; zorl::test::drawn_text_rect(glyphs, tooltip, min, max, i); ++i)
                if (std::abs(min.x - px) < 200 && std::abs(min.y - y) < 80)
                    return glm::vec2(px, y);
        }
        return std::nullopt;
    }
    // Typed into the text field that the click gives the keyboard (whose text the
    // buffer holds); Enter after it when asked.
    static bool type_into(glm::vec2 at, const char* field, const std::string& text, bool enter = false)
    {
        click(at);
        if (!client->frames_until([] { return state().interface_layer->wants_text_input(); }, std::chrono::seconds(30),
                                  1))
            return false;
        if (!type(text, field))
            return false;
        if (enter)
            tap(XK_Return);
        return true;
    }

    // ---- the world

    // The server puts the hero there; true once he stands there.
    static bool placed_at(glm::vec3 at)
    {
        send(place_body(at));
        return client->frames_until([&] {
            const glm::vec3 p = state().hero.user->position();
            return std::hypot(p.x - at.x, p.z - at.z) < 0.01f;
        });
    }
    // Stands the hero in reach of the townsperson and talks to him (the interact key).
    static bool talk_at(glm::vec3 townsperson)
    {
        if (!placed_at(townsperson + glm::vec3(2, 0, 0)))
            return false;
        tap(XK_e);
        return true;
    }
    static bool skills_open() { return state().skills && state().skills->is_open(); }

    // ---- what the server received

    // Sends a marker and waits until the server has it: whatever the client sent before
    // has arrived too. Its index in the server's log.
    static std::size_t fence()
    {
        const std::string marker = "fence " + std::to_string(++fences);
        state().client.send_drink(marker);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<bytes> seen = client->server().requests();
            for (std::size_t i = seen.size(); i-- > 0;) {
                net::message_reader r(seen[i]);
                if (r.kind() == net::message_kind::drink && r.get_string() == marker)
                    return i;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the marker never reached the server";
        return client->server().requests().size();
    }
    // The requests between two markers, the hero's moves left out.
    static std::vector<bytes> requests_between(std::size_t from, std::size_t to)
    {
        const std::vector<bytes> seen = client->server().requests();
        std::vector<bytes> out;
        for (std::size_t i = from + 1; i < to && i < seen.size(); ++i)
            if (net::message_reader(seen[i]).kind() != net::message_kind::move)
                out.push_back(seen[i]);
        return out;
    }
    static std::vector<std::string> travels()
    {
        std::vector<std::string> out;
        for (const bytes& body : client->server().requests()) {
            net::message_reader r(body);
            if (r.kind() == net::message_kind::travel)
                out.push_back(r.get_string());
        }
        return out;
    }
    static std::size_t monsters_listed()
    {
        const auto& all = state().units.all();
        return std::size_t(std::count_if(all.begin(), all.end(), [](const std::shared_ptr<unit>& u) {
            return dynamic_cast<const monster*>(u.get()) != nullptr;
        }));
    }

    static inline std::unique_ptr<vessarine::test::private_x_server> screen;
    static inline std::unique_ptr<zorl::test::test_site> site;
    static inline std::unique_ptr<started_client> client;
    static inline std::unique_ptr<vessarine::test::x_display> x;
    static inline unsigned long window = 0;
    static inline bool entered = false;
    static inline int fences = 0;
    static inline std::optional<glm::vec2> letters_button;
};

TEST_F(gl_play_requests, a_level_left_and_entered_again_keeps_nothing_of_the_visit_before)
{
    if (state().current_level.name != home_name) {
        ASSERT_TRUE(placed_at(to_home_at));
        ASSERT_TRUE(long_frames_until([] { return state().current_level.name == home_name; }));
    }
    ASSERT_TRUE(placed_at(glm::vec3(0)));
    // A rat, a chest and the seat's label in the home level.
    send(zorl::test::monster_spawned_body(rat_id, "plagueratling", 5, 5, "", 30, 30));
    send(zorl::test::loot_dropped_body(600, 4, -4, "wolf_pelt", 1, 0, own_unit));
    ASSERT_TRUE(client->frames_until(
        [] { return state().casting.monsters_by_server_id.contains(rat_id) && state().chests->find(600) != nullptr; }));
    state().hero.user->set_target(state().casting.monsters_by_server_id.at(rat_id));
    EXPECT_EQ(state().interface.statue_labels.size(), 1u);
    const std::size_t travelled_before = travels().size();

    // Through the portal into the far level: nothing of the home level comes along.
    ASSERT_TRUE(placed_at(to_far_at));
    ASSERT_TRUE(long_frames_until([] { return state().current_level.name == far_name; }));
    const auto nothing_of_before = [](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(state().casting.monsters_by_server_id.empty()) << "the rat's server id is still known";
        EXPECT_EQ(monsters_listed(), 0u);
        EXPECT_EQ(state().chests->count(), 0u);
        EXPECT_EQ(state().hero.user->target(), nullptr);
    };
    nothing_of_before("in the far level");
    EXPECT_TRUE(state().interface.statue_labels.empty()) << "the home level's seat is labelled here";
    // The server's late word on the rat of the level left: nothing comes of it.
    send(zorl::test::monsters_moved_body({{rat_id, 1, 0, 1, 90, 0}}));
    send(zorl::test::monster_hurt_body(rat_id, 10, 20, own_unit));
    // (A news line sent after them: once it is in the chat, they have been applied.)
    send(zorl::test::chat_body(4, "", "after the rat"));
    ASSERT_TRUE(client->frames_until([] {
        const auto& lines = state().interface.chat.log.lines();
        return std::any_of(lines.begin(), lines.end(), [](const chat_line& l) { return l.text == "after the rat"; });
    }));
    nothing_of_before("after the late word on the rat");

    // And back: the home level as new, until the server names its rat again.
    ASSERT_TRUE(placed_at(to_home_at));
    ASSERT_TRUE(long_frames_until([] { return state().current_level.name == home_name; }));
    nothing_of_before("home again");
    EXPECT_EQ(state().interface.statue_labels.size(), 1u) << "the seat's label is not back";
    send(zorl::test::monster_spawned_body(rat_id, "plagueratling", 5, 5, "", 30, 30));
    ASSERT_TRUE(client->frames_until([] { return state().casting.monsters_by_server_id.contains(rat_id); }));
    EXPECT_EQ(monsters_listed(), 1u);
    const std::vector<std::string> went = travels();
    ASSERT_EQ(went.size(), travelled_before + 2);
    EXPECT_EQ(went[travelled_before], far_name);
    EXPECT_EQ(went[travelled_before + 1], home_name);
    send(zorl::test::monster_died_body(rat_id, 0));
    ASSERT_TRUE(placed_at(glm::vec3(0)));
}

TEST_F(gl_play_requests, a_new_sign_in_waits_for_its_own_hero_list)
{
    // Ivo joins in this visit only.
    send(zorl::test::player_joined_body(ivo_id, "Ivo", 3, 3));
    ASSERT_TRUE(client->frames_until([] { return state().others.avatars.contains(ivo_id); }));

    // Out of the world through the menu (Escape, once the windows it closes first are
    // closed), then Log out.
    for (int i = 0; i < 8 && !shows("Disconnect"); ++i) {
        tap(XK_Escape);
        frames(2);
    }
    ASSERT_TRUE(click_text("Disconnect")) << client->drawn_text();
    ASSERT_TRUE(client->frames_until([] { return !state().front->playing(); }));
    ASSERT_TRUE(drawn("YourHeroes")) << client->drawn_text();
    ASSERT_TRUE(click_text("Logout")) << client->drawn_text();

    // Signing in by name and password on the card: the server says "logged in" at
    // once and the hero list only later. Until it comes the view waits: it offers to
    // make a hero only to an account that has none.
    const auto sign_in_over_a_slow_link = [](const char* how) {
        SCOPED_TRACE(how);
        client->server().hold_hero_lists(true);
        ASSERT_TRUE(client->frames_until([] { return state().client.state() == net::connection_state::connected; }));
        // The name stays in its field from the last sign-in; the password does not.
        front_screen& front = *state().front;
        const bool named = front.name_field[0] != '\0';
        const std::optional<glm::vec2> name = drawn(named ? "ardo" : "yournameoremail");
        ASSERT_TRUE(name) << client->drawn_text();
        ASSERT_TRUE(type_into(*name, front.name_field, named ? "" : "ardo"));
        tap(XK_Tab);
        ASSERT_TRUE(type("secret", front.password_field));
        tap(XK_Return);
        ASSERT_TRUE(client->frames_until([] { return state().client.state() == net::connection_state::logged_in; }))
            << client->drawn_text();
        long_frames_for(0.5f);
        EXPECT_TRUE(shows("YourHeroes")) << client->drawn_text();
        EXPECT_FALSE(shows("ANewHero")) << "the view took the list of the sign-in before for this one's";
        EXPECT_FALSE(shows("Nobodyyet.")) << "the view took the list of the sign-in before for this one's";
        client->server().hold_hero_lists(false);
        ASSERT_TRUE(drawn("Brisk")) << client->drawn_text();
        frames(3);
        EXPECT_FALSE(shows("ANewHero")) << "the hero card opened over the heroes";
        // (A player would go back from it to the heroes.)
        if (shows("ANewHero"))
            click_text("Back", -1);
        EXPECT_TRUE(drawn("EntertheWorld")) << client->drawn_text();
    };
    sign_in_over_a_slow_link("after Log out");

    // The link drops; "Try again" connects afresh, and the same holds.
    client->server().hang_up();
    ASSERT_TRUE(drawn("Tryagain")) << client->drawn_text();
    ASSERT_TRUE(click_text("Tryagain"));
    sign_in_over_a_slow_link("after Try again");

    // Into the world again: the players of the visit before are gone with it.
    ASSERT_TRUE(click_text("EntertheWorld"));
    ASSERT_TRUE(client->frames_until([] { return state().front->playing() && state().terrain; }));
    ASSERT_TRUE(client->frames_until([] { return state().others.avatars.size() >= 2; }));
    EXPECT_FALSE(state().others.avatars.contains(ivo_id)) << "a player of the visit before is still there";
    EXPECT_TRUE(state().casting.monsters_by_server_id.empty());
    EXPECT_EQ(monsters_listed(), 0u);
}

// One row a request: what the player does (false when a step of it could not be
// done: a window or a label did not show), and what the server must have received
// for it, read once it is done (some fields are the client's state then).
struct request_row {
    const char* what;
    std::function<bool()> act;
    std::function<std::vector<bytes>()> sent;
    std::function<void()> also = [] {};
};

TEST_F(gl_play_requests, each_thing_the_player_asks_for_reaches_the_server_as_asked)
{
    using net::message_kind;
    ASSERT_TRUE(state().front->playing() && state().hero.user) << "not in the world";
    // The others far off, out of the way of the windows; points to spend and things
    // to trade.
    for (const std::uint32_t id : {zorl::test::other_player, zorl::test::second_player})
        send(zorl::test::player_moved_body(id, 200, 200, 0));
    send(progress_body());
    send(inventory_body(starting_bag()));
    ASSERT_TRUE(
        client->frames_until([] { return state().client.skill_points() == 2 && state().player_bag.coins() == 5000; }));
    ASSERT_TRUE(placed_at(glm::vec3(0)));
    const auto skills_tab = [] { return click_text("Skills") && drawn("whatyouknow").has_value(); };
    const auto stats_tab = [] { return click_text("Stats") && drawn("mainstat").has_value(); };
    const item_def* arrow = find_item_def("arrow");
    const item_def* pelt = find_item_def("wolf_pelt");
    ASSERT_TRUE(arrow && pelt);

    const request_row rows[] = {
        {"a stat point into strength (K, the stats tab, its +)",
         [&] {
             tap(XK_k);
             return client->frames_until(skills_open) && stats_tab() && click_on_row("strength", "+");
         },
         [] { return std::vector<bytes>{spend_point(0, "strength")}; }},
        {"a skill point into assassination (the skills tab, the school's +)",
         [&] { return skills_tab() && click_on_row("Assassination", "+"); },
         [] { return std::vector<bytes>{spend_point(1, "assassination")}; }},
        {"the bar's first slot emptied (a right click on it in the skills window)",
         [] {
             glm::vec2 corner;
             if (!state().skills->editor_slot_corner(0, corner))
                 return false;
             click(corner + glm::vec2(22, 22), 3);
             return true;
         },
         [] {
             skill_bar bar = state().client.action_bar();
             bar.slots[0].clear();
             return std::vector<bytes>{
                 request(message_kind::set_action_bar, [&](net::message_writer& w) { w.put_string(bar.to_text()); })};
         }},
        {"every skill point back (the mentor's reset skills)",
         [&] {
             tap(XK_k); // closed: the mentor opens it again
             return talk_at(mentor_at) && client->frames_until(skills_open) && skills_tab() &&
                 click_text("resetskills");
         },
         [] { return std::vector<bytes>{spend_point(3, "")}; }},
        {"every stat point back (the mentor's reset stats)", [&] { return stats_tab() && click_text("resetstats"); },
         [] { return std::vector<bytes>{spend_point(2, "")}; }},
        {"three iron swords combined on the altar, and the bag reported",
         [] {
             tap(XK_k);
             return talk_at(altar_at) && click_on_row("IronSword", "layout") && click_text("combine");
         },
         [] {
             return std::vector<bytes>{request(message_kind::report_inventory,
                                               [](net::message_writer& w) { w.put_inventory(state().player_bag); })};
         },
         [] { EXPECT_FALSE(state().player_bag.can_combine("sword_iron", 0)) << "the three are still in the bag"; }},
        {"a line to the city (the chat's field, Enter)",
         [] {
             const auto field = drawn("Talktothecity");
             return field && type_into(*field, state().interface.chat.input, "to the city", true);
         },
         [] { return std::vector<bytes>{chat(0, "to the city")}; }},
        {"a line to those nearby (the chat's chip once, the field, Enter)",
         [] {
             if (!click_on_row("Talktothecity", "City"))
                 return false;
             const auto field = drawn("Talktothosenearby");
             return field && type_into(*field, state().interface.chat.input, "to those nearby", true);
         },
         [] { return std::vector<bytes>{chat(1, "to those nearby")}; }},
        {"a line to the party (the chip again)",
         [] {
             if (!click_on_row("Talktothosenearby", "Nearby"))
                 return false;
             const auto field = drawn("Talktoyourparty");
             return field && type_into(*field, state().interface.chat.input, "to the party", true);
         },
         [] { return std::vector<bytes>{chat(2, "to the party")}; }},
        {"an arrow bought from the merchant (its row, Next, Buy)",
         [&] { return talk_at(merchant_at) && click_text(arrow->name) && click_text("Next") && click_text("Buy", -1); },
         [] {
             return std::vector<bytes>{request(message_kind::trader_buy, [](net::message_writer& w) {
                 w.put_string("merchant");
                 w.put_string("arrow");
                 w.put_u32(1);
             })};
         }},
        {"a wolf pelt sold to the merchant (its sell, Next, Sell)",
         [&] { return click_on_row(pelt->name, "sell") && click_text("Next") && click_text("Sell", -1); },
         [] {
             return std::vector<bytes>{request(message_kind::trader_sell, [](net::message_writer& w) {
                 w.put_string("merchant");
                 w.put_string("wolf_pelt");
                 w.put_u8(0);
                 w.put_u32(1);
             })};
         }},
        {"Gorm's offer bought at the market (the market opens on its offers)",
         [] { return talk_at(market_at) && click_on_row("Gorm", "buy"); },
         [] {
             return std::vector<bytes>{
                 request(message_kind::market_browse, [](net::message_writer& w) { w.put_u8(0); }),
                 request(message_kind::market_buy, [](net::message_writer& w) { w.put_u64(55); })};
         }},
        {"the wolf pelts put up at the market (the sell tab, the thing picked, put it up)",
         [&] {
             return click_on_row("forsale", "sell") && click_text("nothing") && click_text(pelt->name, -1) &&
                 click_text("putitup");
         },
         [] {
             return std::vector<bytes>{request(message_kind::market_sell, [](net::message_writer& w) {
                 w.put_string("wolf_pelt");
                 w.put_u8(0);
                 w.put_u32(5);
                 w.put_u64(std::uint64_t(suggested_market_price("wolf_pelt", 0, 5)));
             })};
         }},
        {"Hild's party joined (the invitation's join)",
         [] {
             tap(XK_e); // the market closes
             send(request(message_kind::party_invited, [](net::message_writer& w) {
                 w.put_u32(zorl::test::second_player);
                 w.put_string("Hild");
             }));
             return click_text("join");
         },
         [] {
             return std::vector<bytes>{
                 request(message_kind::party_answer, [](net::message_writer& w) { w.put_u8(1); })};
         }},
        {"the Bears joined (the guild's invitation, Join)",
         [] {
             send(request(message_kind::guild_invited, [](net::message_writer& w) {
                 w.put_string("Bears");
                 w.put_string("Hild");
             }));
             return click_text("Join");
         },
         [] {
             return std::vector<bytes>{
                 request(message_kind::guild_answer, [](net::message_writer& w) { w.put_u8(1); })};
         }},
        {"a letter to Hild (the toolbar's letters, Write, the fields, Send)",
         [] {
             letters_button = toolbar_button("Letters");
             if (!letters_button)
                 return false;
             click(*letters_button);
             if (!click_text("Write"))
                 return false;
             letters_panel& letters = state().interface.windows.letters;
             const auto to = drawn("somebody'sname");
             if (!to || !type_into(*to, letters.to, "Hild"))
                 return false;
             const auto about = drawn("afewwords");
             return about && type_into(*about, letters.about, "hello") && click_text("Send", -1);
         },
         [] {
             return std::vector<bytes>{request(message_kind::letter_send, [](net::message_writer& w) {
                 w.put_string("Hild");
                 w.put_string("hello");
                 w.put_string("");
                 w.put_u8(0);
             })};
         }},
        {"Tobin's quest accepted: the client's own, nothing goes to the server",
         [] {
             if (!letters_button)
                 return false;
             click(*letters_button); // closed again
             return talk_at(quest_at) && click_text("Accept");
         },
         [] { return std::vector<bytes>{}; },
         [] {
             const quest* q = find_quest("wolves_at_the_gate");
             ASSERT_NE(q, nullptr);
             EXPECT_EQ(quest_state(state().interface.quests, *q), 1) << "the quest is not taken";
         }},
    };
    for (const request_row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t from = fence();
        const bool done = row.act();
        const std::size_t to = fence();
        EXPECT_TRUE(done) << "a step could not be done; the screen read: " << client->drawn_text();
        if (!done)
            continue;
        EXPECT_EQ(described(requests_between(from, to)), described(row.sent()));
        row.also();
    }
    ASSERT_TRUE(placed_at(glm::vec3(0)));
}

} // namespace
} // namespace play_requests_test
