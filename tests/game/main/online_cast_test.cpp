// A completed cast while online, through the real network client to the loopback game
// server: the "cast" frames the server receives, one per strike.
#include "game/main/client_cast_sender.h"
#include "game/main/play_casting.h"
#include "game/net/client.h"
#include "game/net/message_reader.h"
#include "game/world/cast_release.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "tests/support/test_game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vessarine {
namespace {

using zorl::test::bytes;

// Returns true as soon as done holds and false after 30 seconds, so callers wrap it in an
// assertion. The condition is tested after apply_received in each pass, so it sees what that pass
// brought in. The steady clock keeps the limit independent of changes to the system time.
template <class F>
bool pump_until(net::client& c, F done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        c.apply_received();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The parts of a cast frame that the test compares. The frame's position and radius are read on
// the way but not kept.
struct cast_request {
    std::string spell;
    int target_kind;
    std::uint32_t target;
    float amount;
    int effect, status;
    float seconds;
};

// Takes the fields in the order they lie in the frame. Nothing in the frame names them, so a read
// that is left out, swapped or of another width would shift all the later values.
cast_request read_cast(const bytes& body)
{
    net::message_reader r(body);
    EXPECT_EQ(r.kind(), net::message_kind::cast);
    cast_request c;
    c.spell = r.get_string();
    c.target_kind = r.get_u8();
    c.target = r.get_u32();
    // Read only to move the reader past the position; without it the amount would come from the
    // wrong bytes.
    float x, y, z;
    r.get_vec3(x, y, z);
    r.get_f32(); // radius
    c.amount = r.get_f32();
    c.effect = r.get_u8();
    c.status = r.get_u8();
    c.seconds = r.get_f32();
    // Catches a frame that is too short as well as one with bytes left over.
    EXPECT_TRUE(r.ok() && r.remaining() == 0);
    return c;
}

TEST(online_cast, strikes_reach_the_server_as_cast_frames)
{
    auto log = std::make_shared<zorl::test::session_log>();
    zorl::test::test_game_server server(zorl::test::scripted_session(log, false));
    net::client connection;
    connection.connect("127.0.0.1", server.port());
    // The three waits have to keep this order: the login needs the connection, and characters()[0]
    // needs a list that is not empty. ASSERT ends the test if a wait fails, so the later steps do
    // not run on a half-open session.
    ASSERT_TRUE(pump_until(connection, [&] { return connection.state() == net::connection_state::connected; }));
    connection.send_login("ardo", "secret");
    ASSERT_TRUE(pump_until(connection, [&] { return !connection.characters().empty(); }));
    connection.send_enter_world(connection.characters()[0].id);
    ASSERT_TRUE(pump_until(connection, [&] { return connection.state() == net::connection_state::playing; }));

    world_units units;
    world_event_queue events;
    units.set_events(&events);
    play_casting state; // online, as start-up leaves it
    client_cast_sender sender(connection);
    vessarine::character_class rogue = character_class_for(character_class_id::rogue);
    rogue.spells = {};
    auto hero = std::make_shared<player>(character_class_id::rogue, nullptr, faction::humans, &rogue);
    auto wolf = std::make_shared<monster>("wolf", nullptr, glm::vec3(0, 0, -4), "", "", "", "", "", 200, 1);
    auto friend_player = std::make_shared<remote_avatar>(42, "Ulla", faction::humans, 100);
    units.add(hero);
    units.add(wolf);
    units.add(friend_player);
    // The frames must carry this key, 1073741833, and not the wolf's local id, so the release has
    // to find the wolf through the map.
    const std::uint32_t wolf_id = (1u << 30) + 9;
    state.monsters_by_server_id[wolf_id] = wolf;

    cast_release_context release;
    release.online = state.online;
    release.sender = &sender;
    release.units = &units;
    release.events = &events;
    release.caster = hero.get();
    release.monsters_by_server_id = &state.monsters_by_server_id;
    // The listener refers to release instead of copying it, so release must stay alive for as long
    // as the hero can cast.
    hero->release_listener = [&](const spell& s, const spell_target& t) { release_cast(release, s, t); };

    spell flurry;
    flurry.id = "flurry";
    flurry.power = 36;
    // The power is shared out over the strikes: 36 / 3 gives the 12 expected in each frame.
    flurry.strikes = 3;
    flurry.cast_time = 0;
    flurry.status = status_kind::hobbled;
    flurry.status_seconds = 3;
    flurry.status_chance = 1;
    hero->caster().set_slot(0, flurry);
    spell mend;
    mend.id = "mend";
    mend.effect = spell_effect::healing;
    mend.power = 20;
    // No update follows this spell's cast, so with no cast time it has to be released within
    // try_cast itself.
    mend.cast_time = 0;
    hero->caster().set_slot(1, mend);

    hero->set_target(wolf);
    ASSERT_EQ(hero->try_cast(0, {}), cast_result::started);
    hero->caster().update({}, false, 1); // past the global cooldown
    hero->set_target(friend_player);
    ASSERT_EQ(hero->try_cast(1, {}), cast_result::started);

    const std::size_t before = 2; // "login" and "enter world"
    // Three frames for flurry and one for mend make 2 + 4 = 6. The exact size check below also
    // fails if a further frame has arrived by then.
    ASSERT_TRUE(log->wait_requests(before + 4));
    const auto requests = log->requests();
    ASSERT_EQ(requests.size(), before + 4);
    for (std::size_t i = 0; i < 3; ++i) {
        const cast_request c = read_cast(requests[before + i]);
        EXPECT_EQ(c.spell, "flurry");
        EXPECT_EQ(c.target_kind, 0);
        EXPECT_EQ(c.target, wolf_id);
        EXPECT_FLOAT_EQ(c.amount, 12);
        EXPECT_EQ(c.effect, 0);
        EXPECT_EQ(c.status, static_cast<int>(status_kind::hobbled));
        EXPECT_FLOAT_EQ(c.seconds, 3);
    }
    const cast_request healing = read_cast(requests[before + 3]);
    // A remote player goes out as kind 3 with the id given to its constructor, where the monster
    // above went out as kind 0.
    EXPECT_EQ(healing.target_kind, 3);
    EXPECT_EQ(healing.target, 42u);
    EXPECT_EQ(healing.effect, 1);
    EXPECT_FLOAT_EQ(healing.amount, 20);
    EXPECT_EQ(wolf->health(), 200) << "the server rules on the blows";

    int finished = 0;
    // One finished event is expected for each cast, not for each strike, so flurry's three strikes
    // and mend give 2.
    for (const world_event& e : events.queued())
        finished += e.kind == world_event_kind::cast_finished;
    EXPECT_EQ(finished, 2);
    connection.stop();
}

} // namespace
} // namespace vessarine
