// The server's state applied each frame, with play's real objects in a real GL context
// and the real network client talking to the loopback game server: entering the world
// and its level, monsters appearing, hurt, killed and replaced, loot dropped and taken,
// chat, the world events' units and positions, a refusal in the log, and a hero
// switch on one connection (which leaves the old hero's chat, log and quests behind).

#include "tests/game/main/play_world_fixture.h"

#include "game/main/client_cast_sender.h"
#include "game/main/play_input.h"
#include "game/net/message_reader.h"
#include "game/world/cast_release.h"
#include "game/world/skills.h"
#include "game/world/spell.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace vessarine;
using zorl::test::bytes;
using zorl::test::other_player;
using zorl::test::own_unit;
using zorl::test::second_player;

using play_world_support::rat_id;

// Each test queues server messages with log->send, runs frames until an effect shows, then checks
// play's state. The connection keeps messages in order, so a chat line sent last marks the end:
// once it is in the chat log, whatever was queued before it has been applied, and a test can claim
// that something did not happen.
class gl_play_world : public play_world_support::play_world_fixture {};

TEST_F(gl_play_world, entering_the_world_makes_the_player_and_enters_the_level)
{
    // Without a GL window SetUp returns before it makes state, so the skip has to come before any
    // use of state or scene.
    if (!window)
        GTEST_SKIP();
    // The capture starts before enter_world, because the line looked for below is printed while
    // the world is being entered.
    zorl::test::console_capture console;
    ASSERT_TRUE(enter_world());
    const std::string lines = console.text();
    EXPECT_NE(lines.find("vessarine-vevoze: playing,Ardo,the,rogue,in,town/square"), std::string::npos) << lines;

    const std::shared_ptr<player>& hero = state->hero.user;
    EXPECT_EQ(state->world.server.hero_name, "Ardo");
    EXPECT_EQ(state->world.server.level_name, "town/square");
    EXPECT_EQ(state->world.server.class_id, character_class_id::rogue);
    ASSERT_TRUE(state->terrain);
    EXPECT_EQ(state->current_level.name, "town/square");
    // The server's start position, on the ground, over the level's spawn point.
    EXPECT_NEAR(hero->position().x, 4.0f, 1e-3f);
    // The level's spawn point is at (5, 0, 5), so 4 and 9 can only have come from the server's
    // message.
    EXPECT_NEAR(hero->position().z, 9.0f, 1e-3f);
    EXPECT_TRUE(in_scene(hero->instance()));
    EXPECT_EQ(state->units.find(hero->id()), hero);
    // The other players of the setup became avatars in the same frames.
    EXPECT_EQ(state->others.avatars.size(), 2u);

    // The level's blockers hold the hero out: a step into the crate ends at its side.
    hero->move_to({-20, 0, 20});
    // The crate is 4 wide and centred on (-20, 20), so its sides are 2 from the centre. A point is
    // outside the square when the larger of its two offsets is at least 2; the smaller may well be
    // 0.
    EXPECT_GE(std::max(std::abs(hero->position().x + 20), std::abs(hero->position().z - 20)), 2.0f)
        << hero->position().x << " " << hero->position().z;
}

TEST_F(gl_play_world, a_monster_appears_is_hurt_killed_and_its_loot_taken)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    // The empty name and the maximum health of 0 leave gaps for the client to fill: the name comes
    // from the level's slot and the maximum of 40 from the catalogue, while the current health of
    // 30 is the message's own.
    log->send(zorl::test::monster_spawned_body(rat_id, "rat", 3, 4, "", 30, 0));
    ASSERT_TRUE(frames_until([&] { return monster_of(rat_id) != nullptr; }));
    const std::shared_ptr<monster> rat = monster_of(rat_id);
    // The level's slot names it and gives its idle clip; the catalogue its health.
    EXPECT_EQ(rat->name(), "Cellar rat");
    EXPECT_FLOAT_EQ(rat->max_health(), 40);
    EXPECT_FLOAT_EQ(rat->health(), 30);
    EXPECT_FLOAT_EQ(rat->position().x, 3);
    EXPECT_TRUE(in_scene(rat->instance()));
    EXPECT_EQ(state->units.find(rat->id()), rat);

    log->send(zorl::test::monster_hurt_body(rat_id, 18, 12, own_unit));
    // The wait is on the heard event, not on the health: frames_until applies the messages first
    // and dispatches events after, so the health has already changed by the time the listener
    // hears.
    ASSERT_TRUE(frames_until([&] { return heard_count(world_event_kind::damaged) == 1; }));
    EXPECT_FLOAT_EQ(rat->health(), 18);
    // The message carries the health left and the amount apart: 18 left and 12 dealt, from 30. The
    // amount goes to the player's sum because the source is the player's own unit.
    EXPECT_FLOAT_EQ(state->world.server.damage_dealt, 12);
    for (const world_event& e : heard)
        if (e.kind == world_event_kind::damaged) {
            EXPECT_EQ(e.subject, rat->id());
            EXPECT_FLOAT_EQ(e.amount, 12);
        }

    log->send(zorl::test::monster_died_body(rat_id, own_unit));
    ASSERT_TRUE(frames_until([&] { return heard_count(world_event_kind::died) == 1; }));
    // The test's own shared pointer keeps the monster readable here, although the map by server id
    // has already let it go.
    EXPECT_FALSE(rat->is_alive());
    EXPECT_EQ(monster_of(rat_id), nullptr) << "forgotten by its id";
    EXPECT_TRUE(in_scene(rat->instance())) << "the body stays until the monster is gone";

    log->send(zorl::test::loot_dropped_body(500, 3, 4, "fang", 2, 15, own_unit));
    ASSERT_TRUE(frames_until([&] { return state->chests->find(500) != nullptr; }));
    EXPECT_TRUE(state->chests->find(500)->is_mine());
    EXPECT_FALSE(state->chests->find(500)->is_open());

    log->send(zorl::test::loot_taken_body(500, own_unit, "fang", 2, 15));
    // Either outcome counts as taken: the chest is already removed, or it is still there with its
    // lid open. The null check comes first because find gives null for a removed chest.
    ASSERT_TRUE(
        frames_until([&] { return state->chests->find(500) == nullptr || state->chests->find(500)->is_open(); }));
    // One message with an item and coins makes two lines, and the item is shown by its display
    // name, "Wolf fang", not by its id, "fang".
    EXPECT_TRUE(has_log_line("+2 Wolf fang", log_gain));
    EXPECT_TRUE(has_log_line("+15 coins", log_gain));
}

TEST_F(gl_play_world, an_appear_for_a_known_id_replaces_the_monster)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    log->send(zorl::test::monster_spawned_body(rat_id, "rat", 3, 4, "First", 30, 50));
    ASSERT_TRUE(frames_until([&] { return monster_of(rat_id) != nullptr; }));
    // Holding the first monster keeps its address in use, so the second cannot be given the same
    // one and the comparison of pointers below is sound.
    const std::shared_ptr<monster> first = monster_of(rat_id);
    EXPECT_EQ(first->name(), "First");
    EXPECT_FLOAT_EQ(first->max_health(), 50) << "the event's maximum health comes first";

    // The same server id comes again without a death between. The old monster must leave the scene
    // and the units as well as the map, or two rats would stand there for one id.
    log->send(zorl::test::monster_spawned_body(rat_id, "rat", -3, 2, "Second", 20, 0));
    ASSERT_TRUE(frames_until([&] { return monster_of(rat_id) != first; }));
    const std::shared_ptr<monster> second = monster_of(rat_id);
    EXPECT_EQ(second->name(), "Second");
    EXPECT_FALSE(in_scene(first->instance()));
    EXPECT_EQ(state->units.find(first->id()), nullptr);
    EXPECT_TRUE(in_scene(second->instance()));

    // An unknown kind makes nothing, and other events for unknown ids are dropped.
    log->send(zorl::test::monster_spawned_body(rat_id + 1, "dragon", 0, 0, "", 10, 10));
    log->send(zorl::test::monster_hurt_body(rat_id + 2, 5, 5, own_unit));
    // Nothing visible follows from the two messages above, so this chat line is what tells the
    // test that they have been read.
    log->send(zorl::test::chat_body(0, "Gorm", "after"));
    ASSERT_TRUE(frames_until([&] { return !state->interface.chat.log.lines().empty(); }));
    EXPECT_EQ(monster_of(rat_id + 1), nullptr);
    EXPECT_EQ(heard_count(world_event_kind::damaged), 0u);
}

TEST_F(gl_play_world, world_events_take_their_units_positions_or_are_dropped)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    log->send(zorl::test::monster_spawned_body(rat_id, "rat", 3, 4, "", 30, 30));
    ASSERT_TRUE(frames_until([&] { return monster_of(rat_id) != nullptr; }));
    const std::shared_ptr<monster> rat = monster_of(rat_id);
    const std::shared_ptr<player> hero = state->hero.user;
    const float health = hero->health();
    // Events heard while entering and while the rat appeared would spoil the exact count and the
    // indexes used below.
    heard.clear();

    // The rat bites the player: radius 0, so the player's own position, not the message's.
    log->send(zorl::test::world_event_body(1, rat_id, own_unit, 7, "bite", 40, 40, 40, 0));
    // A blast with a radius keeps its point even with nobody known.
    log->send(zorl::test::world_event_body(2, 999, 998, 0, "", 1, 2, 3, 4));
    // Neither unit known and no radius: dropped.
    log->send(zorl::test::world_event_body(2, 999, 998, 0, "", 1, 2, 3, 0));
    // Damage dealt elsewhere only adds to the sums.
    log->send(zorl::test::world_event_body(5, own_unit, rat_id, 4, "", 0, 0, 0, 0));
    log->send(zorl::test::chat_body(0, "Gorm", "after"));
    ASSERT_TRUE(frames_until([&] { return !state->interface.chat.log.lines().empty(); }));

    // Four messages give two events. The bite and the blast are heard, the blast without a radius
    // is dropped, and the last one only changes a sum. They arrive in the order sent, so the
    // indexes are fixed.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kind, world_event_kind::damaged);
    EXPECT_EQ(heard[0].source, rat->id());
    EXPECT_EQ(heard[0].subject, hero->id());
    // The message said (40, 40, 40). With radius 0 the point is taken from the unit that was hit.
    EXPECT_EQ(heard[0].position, hero->position());
    EXPECT_FLOAT_EQ(hero->health(), health - 7);
    EXPECT_EQ(heard[1].kind, world_event_kind::died);
    // The server ids 999 and 998 belong to nobody here, so both units become 0 in the event
    // instead of carrying server ids that would mean nothing among the local units.
    EXPECT_EQ(heard[1].source, 0u);
    EXPECT_EQ(heard[1].subject, 0u);
    EXPECT_EQ(heard[1].position, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(heard[1].radius, 4);
    EXPECT_FLOAT_EQ(state->world.server.damage_taken, 7);
    // The bite of 7 counts as taken and the 4 dealt to the rat as dealt. The second sum changes
    // without any event for the listener.
    EXPECT_FLOAT_EQ(state->world.server.damage_dealt, 4);
}

TEST_F(gl_play_world, loot_lines_for_the_party_and_for_strangers)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    // Gorm is in the party of the setup, Hild is not.
    log->send(zorl::test::loot_dropped_body(600, 1, 1, "fang", 1, 0, other_player));
    log->send(zorl::test::loot_taken_body(600, other_player, "fang", 3, 0));
    // This take is by a player outside the party, for a chest that was never dropped here. It must
    // pass without a line and without upsetting anything.
    log->send(zorl::test::loot_taken_body(601, second_player, "fang", 1, 0));
    log->send(zorl::test::chat_body(0, "Gorm", "after"));
    ASSERT_TRUE(frames_until([&] { return !state->interface.chat.log.lines().empty(); }));
    // A single line proves two things: the stranger's take is not logged, and Gorm's 0 coins give
    // no line of their own.
    ASSERT_EQ(state->log_window.lines().size(), 1u);
    EXPECT_TRUE(has_log_line("Gorm: 3 Wolf fang", log_neutral));
    EXPECT_FALSE(state->chests->find(600)->is_mine());
}

TEST_F(gl_play_world, a_refusal_in_the_world_is_logged)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    // The body of a refusal is one byte and then the text. The tests use two different byte
    // values, and the text reaches the log in the same way for both.
    net::message_writer refused(net::message_kind::refused);
    refused.put_u8(3);
    refused.put_string("The war camp admits no humans.");
    net::message_writer again(net::message_kind::refused);
    again.put_u8(6);
    again.put_string("Nobody by that name is here.");
    // A line break in the server's words starts no line of its own.
    net::message_writer broken(net::message_kind::refused);
    broken.put_u8(6);
    broken.put_string("The gate is shut.\r\nCome back at dawn.");
    // Queued together, they come in one frame's reading: each has its line.
    log->send(refused.bytes());
    log->send(again.bytes());
    log->send(broken.bytes());
    log->send(zorl::test::chat_body(0, "Gorm", "after"));
    ASSERT_TRUE(frames_until([&] { return !state->interface.chat.log.lines().empty(); }));
    EXPECT_TRUE(has_log_line("The war camp admits no humans.", log_loss));
    EXPECT_TRUE(has_log_line("Nobody by that name is here.", log_loss));
    // The "\r\n" pair becomes one space, not two, so the sentence reads on in one line.
    EXPECT_TRUE(has_log_line("The gate is shut. Come back at dawn.", log_loss));
    EXPECT_EQ(state->log_window.lines().size(), 3u);
    // A refusal is only news for the player: the client stays in the world.
    EXPECT_EQ(state->client.state(), net::connection_state::playing);
}

TEST_F(gl_play_world, chat_sets_the_banner_and_speech_bubbles)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    log->send(zorl::test::chat_body(3, "", "The gates open at dusk"));
    log->send(zorl::test::chat_body(3, "", "Sale on [[fang]]"));
    log->send(zorl::test::chat_body(1, "Gorm", std::string(200, 'a')));
    log->send(zorl::test::chat_body(1, "Hild", "hello"));
    // Announcements go into the chat log too, so all four messages count towards the wait.
    ASSERT_TRUE(frames_until([&] { return state->interface.chat.log.lines().size() == 4; }));
    const server_sync& sync = state->world.server;
    EXPECT_EQ(sync.announcement, "The gates open at dusk") << "a line with an item link keeps the old banner";
    EXPECT_DOUBLE_EQ(sync.announcement_until, 9.0) << "no window here: its time reads 0";
    ASSERT_EQ(sync.speech_bubbles.size(), 2u);
    // The clock reads 0, so the end time is also the time on show: 10 seconds for the 200 letters
    // and 4 for the five of "hello".
    EXPECT_DOUBLE_EQ(sync.speech_bubbles.at("Gorm").until, 10.0);
    EXPECT_DOUBLE_EQ(sync.speech_bubbles.at("Hild").until, 4.0);
    EXPECT_EQ(sync.speech_bubbles.at("Hild").text, "hello");
}

TEST_F(gl_play_world, a_hero_switch_replaces_the_player_and_the_same_hero_keeps_it)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    // This copy keeps the old hero alive after play lets go of him, so his instance and id can
    // still be checked, and a new hero cannot turn up at the same address.
    const std::shared_ptr<player> ardo = state->hero.user;
    // What Ardo heard, met and took on.
    const chat_line ardo_heard{0, "Gorm", "are you Ardo?", false};
    state->interface.chat.log.add(ardo_heard);
    state->log_window.add("+3 experience for Ardo", ImVec4(1, 1, 1, 1));
    state->interface.quests["wolves"] = 1;
    // The far end time keeps the bubble from running out during the frames of this test; only the
    // hero switch may remove it.
    state->world.server.speech_bubbles["Ardo"] = {"I am", 1e9};
    state->world.server.announcement = "Ardo is here";
    letters_panel& letters = state->interface.windows.letters;
    std::snprintf(letters.to, sizeof letters.to, "%s", "Hild");
    letters.attachments.push_back(letter_attachment{0, "bow_legendary", 0, 1});
    state->interface.altar.lay_out("bow_legendary", 2);
    // True only when every one of Ardo's things is still there. It reads the state anew at each
    // call, so it can be asked after any step.
    const auto keeps_ardos = [&] {
        const auto& chat = state->interface.chat.log.lines();
        const auto& lines = state->log_window.lines();
        return std::find(chat.begin(), chat.end(), ardo_heard) != chat.end() &&
            std::any_of(lines.begin(), lines.end(),
                        [](const log_line& l) { return l.text == "+3 experience for Ardo"; }) &&
            state->interface.quests.count("wolves") == 1 && state->world.server.speech_bubbles.count("Ardo") == 1 &&
            state->world.server.announcement == "Ardo is here" && std::string(letters.to) == "Hild" &&
            letters.attachments.size() == 1 && state->interface.altar.item_id() == "bow_legendary";
    };
    // The counterpart, true when even one thing is left. Negating the check above would not do for
    // the switch: it would pass as soon as a single item was gone and the rest had stayed.
    const auto keeps_any_of_ardos = [&] {
        const auto& chat = state->interface.chat.log.lines();
        const auto& lines = state->log_window.lines();
        return std::find(chat.begin(), chat.end(), ardo_heard) != chat.end() ||
            std::any_of(lines.begin(), lines.end(),
                        [](const log_line& l) { return l.text == "+3 experience for Ardo"; }) ||
            !state->interface.quests.empty() || state->world.server.speech_bubbles.count("Ardo") == 1 ||
            state->world.server.announcement == "Ardo is here" || letters.to[0] != '\0' ||
            !letters.attachments.empty() || !state->interface.altar.item_id().empty();
    };

    // The same hero again: kept, the level entered anew, and so is what it heard.
    log->send(zorl::test::entered_world_body(own_unit, "Ardo", "rogue", "woods/edge"));
    ASSERT_TRUE(frames_until([&] { return state->current_level.name == "woods/edge"; }));
    EXPECT_EQ(state->hero.user, ardo);
    // This is the x of the spawn point that SetUp wrote into woods/edge, so the hero was moved as
    // well as kept.
    EXPECT_NEAR(ardo->position().x, -5.0f, 1e-3f);
    EXPECT_TRUE(keeps_ardos());

    // The unit id is the same as in the message before; only the name and the class differ. A
    // switch must therefore be noticed without a change of id.
    log->send(zorl::test::entered_world_body(own_unit, "Brisk", "warrior", "town/square"));
    ASSERT_TRUE(frames_until([&] { return state->world.server.hero_name == "Brisk"; }));
    ASSERT_TRUE(state->hero.user);
    EXPECT_NE(state->hero.user, ardo);
    EXPECT_EQ(state->hero.user->character_class().id, character_class_id::warrior);
    EXPECT_FALSE(in_scene(ardo->instance()));
    EXPECT_EQ(state->units.find(ardo->id()), nullptr);
    EXPECT_TRUE(in_scene(state->hero.user->instance()));
    EXPECT_EQ(state->current_level.name, "town/square");
    // Brisk starts without Ardo's chat, log, quests, speech or banner.
    EXPECT_FALSE(keeps_any_of_ardos());
}

TEST_F(gl_play_world, a_level_that_is_not_there_leaves_the_world)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    // Made after entering, so the captured text holds only what the missing level causes.
    zorl::test::console_capture console;
    log->send(zorl::test::entered_world_body(own_unit, "Ardo", "rogue", "nowhere"));
    // The client steps back from playing to logged in, so the connection and the sign-in outlast
    // the missing level.
    ASSERT_TRUE(frames_until([&] { return state->client.state() == net::connection_state::logged_in; }));
    const std::string lines = console.text();
    EXPECT_NE(lines.find("vessarine-vevoze: the server put us in,nowhere,and there is no such level in"),
              std::string::npos)
        << lines;
    EXPECT_EQ(state->current_level.name, "town/square") << "the level played stays";
}

// A trip through a portal disarms travel: arriving in the far level's own portal back
// goes nowhere until the hero has stepped out of every portal.
TEST_F(gl_play_world, a_portal_trip_travels_once_until_the_hero_steps_out)
{
    if (!window)
        GTEST_SKIP();
    // These levels replace the ones SetUp wrote under the same names, so they must be saved before
    // enter_world loads one. The folders exist already, made by SetUp's write_level.
    const auto with_portal = [&](const std::string& name, glm::vec3 at, const std::string& to) {
        level l;
        l.name = name;
        l.terrain.size = 60;
        l.terrain.resolution = 12;
        l.terrain.noise.amplitude = 0;
        // The arrival point is half a unit from the centre of the level's own gate, well inside
        // its radius of 2, so a traveller always lands in the portal that leads back.
        l.spawns = {{"home", {0, 0, 0}, 0, "humans"}, {"arrival", {at.x, 0, at.z + 0.5f}, 0, ""}};
        level::portal gate;
        gate.id = "to_" + to;
        gate.position = at;
        gate.radius = 2;
        gate.target_level = to;
        gate.target_spawn = "arrival";
        l.portals = {gate};
        save_level(l, (levels.path() / (name + ".json")).string());
    };
    with_portal("town/square", {20, 0, 20}, "woods/edge");
    with_portal("woods/edge", {-10, 0, -10}, "town/square");
    ASSERT_TRUE(enter_world());
    play_state& s = *state;
    ASSERT_EQ(s.current_level.name, "town/square");
    // Counts the travel requests that reached the server. The first byte of a body is its kind, so
    // empty bodies are passed over before it is read.
    const auto travels = [&] {
        std::size_t n = 0;
        for (const bytes& b : log->requests())
            n += !b.empty() && net::message_kind(b[0]) == net::message_kind::travel;
        return n;
    };

    s.hero.user->place({20, 0, 20});
    // Three steps of 0.4 make 1.2 seconds in the portal, which is enough for one trip.
    for (int i = 0; i < 3; ++i)
        use_portals(s, 0.4f);
    ASSERT_EQ(s.current_level.name, "woods/edge");
    EXPECT_FALSE(s.world.movement.travel_armed);
    // The level has changed by the time use_portals returns, but the request reaches the server
    // later, so the count needs frames to catch up.
    ASSERT_TRUE(frames_until([&] { return travels() == 1; }));

    // Arrived standing in the portal back: nothing for a while.
    for (int i = 0; i < 5; ++i)
        use_portals(s, 0.4f);
    // Five steps are 2 seconds, longer than the 1.2 that were enough before. Only the disarmed
    // travel keeps the hero here; without it he would bounce between the two levels.
    EXPECT_EQ(s.current_level.name, "woods/edge");

    // Out and in again: home.
    s.hero.user->place({0, 0, 0});
    // The origin is about 14 units from the gate at (-10, -10), far beyond its radius of 2. One
    // short step outside arms travel again.
    use_portals(s, 0.1f);
    EXPECT_TRUE(s.world.movement.travel_armed);
    s.hero.user->place({-10, 0, -10});
    for (int i = 0; i < 3; ++i)
        use_portals(s, 0.4f);
    EXPECT_EQ(s.current_level.name, "town/square");
    // A total of exactly two also shows that the long stand in the arrival portal sent no request.
    EXPECT_TRUE(frames_until([&] { return travels() == 2; }));
}

TEST_F(gl_play_world, another_players_cast_moves_its_avatar_and_a_level_gain_is_logged)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    ASSERT_TRUE(frames_until([&] { return state->others.avatars.count(other_player) == 1; }));
    remote_players::avatar& gorm = *state->others.avatars.at(other_player);
    // The cast message names only the skill, so the clip for the avatar has to be found in the
    // skills read here.
    read_skills(R"({"skills": [{"id": "long_prayer", "spell": {"cast_time": 30, "animation": "Slash"}}]})");
    log->send(zorl::test::world_event_body(3, other_player, 0, 30, "long_prayer", 0, 0, 0, 0));
    // The cast starts with 30 seconds. Asking for more than 20 leaves room for time already
    // counted off when the check runs.
    ASSERT_TRUE(frames_until([&] { return gorm.cast_time_left > 20; }));
    EXPECT_EQ(gorm.cast_clip, "Slash");
    // Stopped long before its end: the pose ends at once.
    log->send(zorl::test::world_event_body(3, other_player, 0, 0, "", 0, 0, 0, 0));
    ASSERT_TRUE(frames_until([&] { return gorm.cast_time_left == 0; }));
    EXPECT_EQ(heard_count(world_event_kind::cast_finished), 0u) << "nothing is posted";
    read_skills("");

    log->send(zorl::test::world_event_body(4, other_player, 0, 13, "", 0, 0, 0, 0));
    // The message holds the unit's id and the new level, 13; the name in the line comes from the
    // players the client knows.
    ASSERT_TRUE(frames_until([&] { return !state->log_window.lines().empty(); }));
    EXPECT_TRUE(has_log_line("Gorm reached level 13", log_neutral));
}

TEST_F(gl_play_world, a_fallen_monster_is_let_go_and_its_body_leaves_once_it_is_gone)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    log->send(zorl::test::monster_spawned_body(rat_id, "rat", 3, 4, "", 30, 30));
    ASSERT_TRUE(frames_until([&] { return monster_of(rat_id) != nullptr; }));
    const std::shared_ptr<monster> rat = monster_of(rat_id);
    state->hero.user->set_target(rat);
    // First the opposite case: an update with the rat alive must leave the target alone, so the
    // loss of it below is due to the death.
    update_surroundings(*state, 0.1f);
    EXPECT_EQ(state->hero.user->target(), rat);

    log->send(zorl::test::monster_died_body(rat_id, own_unit));
    ASSERT_TRUE(frames_until([&] { return !rat->is_alive(); }));
    // frames_until does not call update_surroundings, so the target is let go only here, and the
    // body does not age while the test waits for messages.
    update_surroundings(*state, 0.1f);
    EXPECT_EQ(state->hero.user->target(), nullptr) << "a fallen monster is no target";
    EXPECT_TRUE(in_scene(rat->instance()));
    // At most 3 seconds of world time. The loop ends on the very update that makes the rat gone,
    // so the checks below demand that the same update also removes its instance and its unit.
    for (int i = 0; i < 30 && !rat->is_gone(); ++i)
        update_surroundings(*state, 0.1f);
    ASSERT_TRUE(rat->is_gone());
    EXPECT_FALSE(in_scene(rat->instance()));
    EXPECT_EQ(state->units.find(rat->id()), nullptr);
}

TEST_F(gl_play_world, the_hero_kills_a_monster_with_a_bar_key_loot_drops_and_chat_arrives)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    play_state& s = *state;
    // The release of a finished cast goes to the server as play wires it.
    client_cast_sender sender(s.client);
    cast_release_context release;
    release.sender = &sender;
    release.units = &s.units;
    release.events = &s.events;
    release.caster = s.hero.user.get();
    release.monsters_by_server_id = &s.casting.monsters_by_server_id;
    // The listener refers to the local release, which holds plain pointers to the sender, the
    // units and the hero. Casts may therefore finish only while this test's body runs and this
    // hero is the one in play.
    s.hero.user->release_listener = [&](const spell& cast, const spell_target& aim) {
        release_cast(release, cast, aim);
    };
    spell stab;
    stab.id = "stab";
    stab.name = "Stab";
    stab.power = 50;
    // With no cast time the release need not wait for a cast to run, and the range of 30 easily
    // covers the rat, which appears about 3.6 units away.
    stab.cast_time = 0;
    stab.range = 30;
    stab.status_seconds = 0;
    s.hero.user->caster().set_slot(0, stab);

    const glm::vec3 hero_at = s.hero.user->position();
    log->send(zorl::test::monster_spawned_body(rat_id, "rat", hero_at.x + 2, hero_at.z - 3, "", 40, 40));
    ASSERT_TRUE(frames_until([&] { return monster_of(rat_id) != nullptr; }));
    const std::shared_ptr<monster> rat = monster_of(rat_id);
    s.hero.user->set_target(rat);

    // Signing in and entering the world have already sent requests, so the search for the cast
    // starts after them.
    const std::size_t before = log->requests().size();
    on_key(s, 49); // "1": the first bar slot
    // Each call takes one copy of the requests, so the size and the elements it walks over belong
    // together even while more arrive.
    const auto cast_sent = [&] {
        const std::vector<bytes> requests = log->requests();
        for (std::size_t i = before; i < requests.size(); ++i)
            if (!requests[i].empty() && net::message_kind(requests[i][0]) == net::message_kind::cast)
                return std::optional<bytes>(requests[i]);
        return std::optional<bytes>();
    };
    ASSERT_TRUE(frames_until([&] { return cast_sent().has_value(); }));
    // Kept in a variable of its own so that the bytes outlast the reader that goes through them.
    const bytes cast_body = *cast_sent();
    net::message_reader cast(cast_body);
    EXPECT_EQ(cast.kind(), net::message_kind::cast);
    EXPECT_EQ(cast.get_string(), "stab");
    // The fields must be read in the order they were written: this byte lies between the skill's
    // id and the target's, and is read only to get past it.
    cast.get_u8();
    EXPECT_EQ(cast.get_u32(), rat_id) << "aimed at the rat by its server id";

    // The server rules: the rat dies, drops a fang and coins, and somebody speaks.
    log->send(zorl::test::monster_hurt_body(rat_id, 0, 40, own_unit));
    log->send(zorl::test::monster_died_body(rat_id, own_unit));
    log->send(zorl::test::loot_dropped_body(700, hero_at.x + 4, hero_at.z - 3, "fang", 1, 9, own_unit));
    log->send(zorl::test::chat_body(1, "Gorm", "well struck"));
    // Waits for the chat line and the chest together, since the checks below need both.
    ASSERT_TRUE(frames_until([&] { return !s.interface.chat.log.lines().empty() && s.chests->find(700); }));
    EXPECT_FALSE(rat->is_alive());
    EXPECT_EQ(heard_count(world_event_kind::died), 1u);
    EXPECT_EQ(s.world.server.speech_bubbles.at("Gorm").text, "well struck");

    // The world around the player prints the damage line of the second.
    s.terrain = s.level_view->terrain();
    s.world.around.damage_clock = 0.01f;
    // The clock has 0.01 seconds left and the step is 0.02, so the second ends within this call
    // and its line is written at once.
    update_surroundings(s, 0.02f);
    // The line shows the 40 the server reported, not the spell's power of 50: the damage is the
    // server's to decide.
    EXPECT_TRUE(has_log_line("dealt 40", log_neutral));

    // A picture from above: the dead rat still lies there beside its chest.
    scene->set_shader(lit);
    // The rat fell at an offset of 2 in x and the chest lies at 4, both at -3 in z. The camera
    // looks at the middle, 3, so that both are in the picture.
    s.camera->set_target(hero_at + glm::vec3(3, 0, -3));
    s.camera->set_distance(9);
    s.camera->set_pitch(60);
    // Puts the camera at its new place at once, since only a single frame is drawn.
    s.camera->snap();
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gl_play_world_rat_and_chest", width, height);
    const zorl::test::rgba8 at_rat = pixel_at(rat->position() + glm::vec3(0, 0.5f, 0));
    // The rat's box is made with red 0.8 and green 0.2. Comparing channels with a margin, not an
    // exact colour, leaves room for the shading.
    EXPECT_GT(at_rat.r, at_rat.g + 40) << "the red rat is drawn where it fell: " << at_rat;
    const zorl::test::rgba8 at_chest = pixel_at(s.chests->find(700)->position() + glm::vec3(0, 0.3f, 0));
    EXPECT_GT(at_chest.r, at_chest.b + 30) << "and the wooden chest beside it: " << at_chest;
    log->send(zorl::test::loot_taken_body(700, own_unit, "fang", 1, 9));
    // The coins and the fang come in one message, so once the coin line is there the fang's line
    // can be checked without another wait.
    ASSERT_TRUE(frames_until([&] { return has_log_line("+9 coins", log_gain); }));
    EXPECT_TRUE(has_log_line("+1 Wolf fang", log_gain));
}

} // namespace
