// The game-server connection against the loopback test game server (and the test
// website as the server finder): the hello's bytes, frames delivered in order, a
// burst that ends the stream dropped, a bad length, a failure at every stage and cut
// that stays failed, errors with their exact texts, queue order on the wire,
// reconnecting, a flood, the first ping, and a client that never waits on a server
// that does not answer.
#include "game/net/client.h"

#include "engine/sha256.h"
#include "game/net/message_reader.h"
#include "tests/support/console_capture.h"
#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using vessarine::net::client;
using vessarine::net::connection_state;
using vessarine::net::message_kind;
using vessarine::net::message_writer;
using zorl::test::bytes;
using zorl::test::test_game_server;
using zorl::test::test_site;
using steady = std::chrono::steady_clock;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
{
    const auto until = steady::now() + limit;
    while (!done()) {
        if (steady::now() >= until)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool wait_for_state(const client& c, connection_state s)
{
    return wait_until([&] { return c.state() == s; });
}

// Collects received bodies until n have come (or the limit passes).
vessarine::net::frame_list take_at_least(client& c, std::size_t n, std::chrono::milliseconds limit = 30s)
{
    vessarine::net::frame_list all, some;
    wait_until(
        [&] {
            c.take_received(some);
            for (auto& f : some)
                all.push_back(std::move(f));
            return all.size() >= n;
        },
        limit);
    return all;
}

bytes body(std::initializer_list<std::uint8_t> b) { return bytes(b); }

void put_u32(bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void put_text(bytes& out, const std::string& text)
{
    put_u32(out, std::uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A chat line carrying a sequence number: kind 102, then the number.
message_writer numbered(std::uint32_t n, std::size_t padding = 0)
{
    message_writer m(message_kind::chat);
    m.put_u32(n);
    for (std::size_t i = 0; i < padding; ++i)
        m.put_u8(std::uint8_t(i));
    return m;
}

std::uint32_t number_of(const bytes& frame)
{
    vessarine::net::message_reader r(frame);
    return r.get_u32();
}

TEST(connection, hello_bytes_then_frames_in_order)
{
    bytes first_frame;
    test_game_server server([&](test_game_server::peer& peer) {
        if (auto hello = peer.read_frame())
            first_frame = *hello;
        peer.send_frame(body({64, 1, 2, 3, 4, 5, 6, 7, 8})); // welcome with the server clock
        peer.send_frame(body({66}));
        peer.send_frame(body({102, 9}));
        peer.wait_for_close();
    });
    client c;
    c.set_file_digests({{"assets/items/items.json", "d1"}, {"levels/town.json", "d2"}});
    EXPECT_EQ(c.state(), connection_state::offline);
    c.connect("127.0.0.1", server.port());
    ASSERT_TRUE(wait_for_state(c, connection_state::connected));

    const auto frames = take_at_least(c, 3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], body({64, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(frames[1], body({66}));
    EXPECT_EQ(frames[2], body({102, 9}));
    EXPECT_EQ(c.last_error(), "");
    c.stop();
    EXPECT_EQ(c.state(), connection_state::offline);
    ASSERT_TRUE(server.wait_scripts(1));

    bytes expected = {1, 48, 0, 0, 0, 2, 0};
    put_text(expected, "assets/items/items.json");
    put_text(expected, "d1");
    put_text(expected, "levels/town.json");
    put_text(expected, "d2");
    put_text(expected, vessarine::net::device_id());
    EXPECT_EQ(first_frame, expected);
}

TEST(connection, hello_carries_at_most_4096_digest_pairs)
{
    for (std::size_t pairs : {std::size_t(0), std::size_t(5000)}) {
        SCOPED_TRACE(pairs);
        std::optional<zorl::test::game_hello> hello;
        test_game_server server([&](test_game_server::peer& peer) { hello = peer.read_hello(); });
        vessarine::net::file_digest_list digests;
        for (std::size_t i = 0; i < pairs; ++i)
            digests.emplace_back("f" + std::to_string(i), std::string(64, 'a'));
        client c;
        c.set_file_digests(digests);
        c.connect("127.0.0.1", server.port());
        ASSERT_TRUE(server.wait_scripts(1));
        ASSERT_TRUE(hello);
        EXPECT_EQ(hello->version, 48u);
        const std::size_t sent = std::min<std::size_t>(pairs, 4096);
        EXPECT_EQ(hello->count, sent);
        digests.resize(sent);
        EXPECT_EQ(hello->digests, digests);
        EXPECT_EQ(hello->device_id, vessarine::net::device_id());
    }
}

TEST(connection, a_frame_and_the_end_of_the_stream_in_one_burst_are_not_delivered)
{
    // A burst that ends the stream is dropped whole, and the hang-up is the reason
    // given. The server corks the frame so it travels with the end of the stream; on a
    // machine too loaded to keep them together the attempt is made again.
    bytes refused = {65, 11};
    put_text(refused, "your game files do not match");
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::atomic<bool> together{false};
        test_game_server server([&](test_game_server::peer& peer) {
            peer.read_hello();
            together = peer.send_then_close(zorl::test::frame_of(refused));
        });
        client c;
        c.connect("127.0.0.1", server.port());
        ASSERT_TRUE(wait_for_state(c, connection_state::failed));
        ASSERT_TRUE(server.wait_scripts(1));
        if (!together)
            continue;
        EXPECT_EQ(c.last_error(), "the server hung up");
        vessarine::net::frame_list frames;
        c.take_received(frames);
        EXPECT_TRUE(frames.empty());
        return;
    }
    FAIL() << "the frame never travelled with the end of the stream";
}

TEST(connection, a_bad_length_is_reported_at_once)
{
    // The stream stays open after the bad length: nothing more arrives that could
    // end a later burst, so the failure must come from this one.
    for (std::uint32_t length : {0u, 65537u, 0xffffffffu}) {
        SCOPED_TRACE(length);
        test_game_server server([&](test_game_server::peer& peer) {
            peer.read_hello();
            bytes data = zorl::test::frame_of(body({66}));
            put_u32(data, length);
            data.insert(data.end(), 16, 0xee);
            peer.send_bytes(data);
            peer.wait_for_close();
        });
        client c;
        c.connect("127.0.0.1", server.port());
        ASSERT_TRUE(wait_for_state(c, connection_state::failed));
        EXPECT_EQ(c.last_error(), "the server sent nonsense");
        vessarine::net::frame_list frames;
        c.take_received(frames);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], body({66}));
    }
}

TEST(connection, a_failure_at_any_stage_and_cut_stays_failed)
{
    // Each stage of signing in (the welcome, "logged in" with the hero list and a
    // refusal, "entered world") is cut at every byte and ended by the server: a hang-up, a frame and a
    // hang-up, a zero length, an oversize length or garbage. What arrived before the
    // ending is delivered first and decoded only once the connection has failed,
    // where it must move neither the state nor the reason, nor send the game into the
    // world.
    zorl::test::console_capture quiet; // cut level names are reported, as they should be
    const auto messages = zorl::test::sign_in_messages();
    message_writer heroes(message_kind::character_list);
    heroes.put_u16(1);
    heroes.put_u64(101);
    for (const char* text : {"Ardo", "humans", "town", ""})
        heroes.put_string(text);
    heroes.put_u16(3);
    heroes.put_u64(12);
    for (const char* text : {"rogue", "dagger"})
        heroes.put_string(text);
    heroes.put_u8(1);
    heroes.put_string("");
    heroes.put_u8(0);
    heroes.put_string("");
    bytes refused = {65, 2};
    put_text(refused, "Your account rests until the next moon.");
    const bytes welcome = zorl::test::frames_of({messages[0].body});
    // A refusal after the hero list: decoded after the failure it must not replace
    // the failure's reason.
    const bytes logged_in = zorl::test::frames_of({messages[1].body, heroes.bytes(), refused});
    const bytes entered = zorl::test::frames_of({zorl::test::entered_world_message().body});
    struct stage {
        const char* name;
        bytes before; // the stages before it, whole
        bytes burst;
    };
    const stage stages[] = {
        {"welcome", {}, welcome},
        {"logged in", welcome, logged_in},
        {"entered world", zorl::test::frames_of({messages[0].body, messages[1].body, heroes.bytes(), refused}),
         entered},
    };
    bytes oversize;
    put_u32(oversize, 65537);
    const std::string garbage = "HTTP/1.1 400 Bad Request\r\n\r\n";
    const struct {
        const char* name;
        bytes bytes_before_the_close;
    } endings[] = {
        {"close", {}},
        {"close after a frame", zorl::test::frame_of(body({102, 1, 2, 3}))},
        {"zero length", {0, 0, 0, 0}},
        {"oversize length", oversize},
        {"garbage", bytes(garbage.begin(), garbage.end())},
    };

    std::mutex mutex;
    bytes first, then;
    std::atomic<bool> go{false};
    test_game_server server([&](test_game_server::peer& peer) {
        bytes a, b;
        {
            std::lock_guard lock(mutex);
            a = first;
            b = then;
        }
        peer.read_hello();
        peer.send_bytes(a);
        while (!go.load() && !peer.stopping())
            std::this_thread::sleep_for(1ms);
        peer.send_bytes(b);
        peer.close();
    });
    client c;
    int runs = 0;
    for (const stage& s : stages) {
        for (const auto& ending : endings) {
            for (std::size_t cut = 0; cut <= s.burst.size(); ++cut) {
                SCOPED_TRACE(std::string(s.name) + ", " + ending.name + ", cut at " + std::to_string(cut));
                {
                    std::lock_guard lock(mutex);
                    first = s.before;
                    first.insert(first.end(), s.burst.begin(), s.burst.begin() + std::ptrdiff_t(cut));
                    then = ending.bytes_before_the_close;
                }
                // The reason the stream gives, and how many whole frames come first.
                vessarine::net::frame_splitter splitter;
                splitter.append(first.data(), first.size());
                std::size_t whole = 0;
                bytes frame;
                while (splitter.next(frame))
                    ++whole;
                splitter.append(then.data(), then.size());
                while (splitter.next(frame)) {}
                const std::string reason = splitter.broken() ? "the server sent nonsense" : "the server hung up";

                go = false;
                c.connect("127.0.0.1", server.port());
                vessarine::net::frame_list got, some;
                ASSERT_TRUE(wait_until([&] {
                    c.take_received(some);
                    for (auto& f : some)
                        got.push_back(std::move(f));
                    return got.size() >= whole;
                }));
                go = true;
                ASSERT_TRUE(wait_until([&] {
                    c.take_received(some);
                    for (auto& f : some)
                        got.push_back(std::move(f));
                    return c.state() == connection_state::failed;
                }));
                c.take_received(some);
                for (auto& f : some)
                    got.push_back(std::move(f));
                ASSERT_TRUE(server.wait_scripts(++runs));
                c.apply_frames(got);
                EXPECT_EQ(c.state(), connection_state::failed);
                EXPECT_EQ(c.last_error(), reason);
                EXPECT_FALSE(c.take_entered_world());
            }
        }
    }
}

TEST(connection, the_largest_frame_passes)
{
    bytes big(65536, 0x5a);
    big[0] = 102;
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        peer.send_frame(big);
        peer.wait_for_close();
    });
    client c;
    c.connect("127.0.0.1", server.port());
    const auto frames = take_at_least(c, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], big);
    EXPECT_EQ(c.state(), connection_state::connected);
}

TEST(connection, failures_and_their_texts)
{
    const std::uint16_t nobody = zorl::test::closed_port();
    struct case_t {
        const char* name;
        std::string host;
        std::function<test_game_server::script()> play; // empty: no server
        std::string error;
    } cases[] = {
        {"nothing listens", "127.0.0.1", {}, "could not reach the server: " + std::string(std::strerror(ECONNREFUSED))},
        {"no such host", "no-such-host.invalid", {}, "no such host: no-such-host.invalid"},
        {"hang-up", "127.0.0.1",
         [] {
             return [](test_game_server::peer& peer) {
                 peer.read_hello();
                 peer.close();
             };
         },
         "the server hung up"},
        {"reset", "127.0.0.1",
         [] {
             return [](test_game_server::peer& peer) {
                 peer.read_hello();
                 peer.reset();
             };
         },
         "the connection was lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<test_game_server> server;
        if (c.play)
            server.emplace(c.play());
        client game;
        game.connect(c.host, server ? server->port() : nobody);
        ASSERT_TRUE(wait_for_state(game, connection_state::failed));
        EXPECT_EQ(game.last_error(), c.error);
    }
}

TEST(connection, reconnecting_ends_the_old_connection_and_clears_it)
{
    std::atomic<int> closed_by_client{0};
    std::atomic<std::uint8_t> connection{0};
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        peer.send_frame(body({102, ++connection}));
        if (peer.wait_for_close())
            closed_by_client.fetch_add(1);
    });
    client c;
    c.connect("127.0.0.1", zorl::test::closed_port());
    ASSERT_TRUE(wait_for_state(c, connection_state::failed));
    EXPECT_NE(c.last_error(), "");

    c.connect("127.0.0.1", server.port());
    EXPECT_EQ(c.last_error(), ""); // cleared before the new thread starts
    ASSERT_TRUE(wait_until([&] { return server.connections() == 1; }));
    ASSERT_TRUE(wait_for_state(c, connection_state::connected));
    std::this_thread::sleep_for(100ms); // the first frame comes in; the next connect drops it untaken

    c.connect("127.0.0.1", server.port());
    const auto state = c.state();
    EXPECT_TRUE(state == connection_state::connecting || state == connection_state::connected);
    ASSERT_TRUE(wait_until([&] { return closed_by_client.load() == 1; }));
    ASSERT_TRUE(wait_until([&] { return server.connections() == 2; }));
    const auto frames = take_at_least(c, 1);
    ASSERT_EQ(frames.size(), 1u); // only the second connection's frame
    EXPECT_EQ(frames[0], body({102, 2}));
}

TEST(connection, bytes_on_the_wire_keep_queue_order)
{
    // Far more than the socket buffers hold while the server does not read: sends
    // would block, the rest goes back in front, and later messages follow it.
    constexpr std::uint32_t first_half = 300, total = 600;
    std::vector<std::uint32_t> seen;
    bool hello_first = false;
    test_game_server server([&](test_game_server::peer& peer) {
        hello_first = peer.read_hello().has_value();
        std::this_thread::sleep_for(400ms);
        while (seen.size() < total) {
            const auto frame = peer.read_frame();
            if (!frame)
                break;
            if ((*frame)[0] == std::uint8_t(message_kind::chat))
                seen.push_back(number_of(*frame));
        }
    });
    client c;
    c.connect("127.0.0.1", server.port());
    ASSERT_TRUE(wait_for_state(c, connection_state::connected));
    for (std::uint32_t i = 0; i < first_half; ++i)
        c.queue(numbered(i, 60000));
    std::this_thread::sleep_for(100ms);
    for (std::uint32_t i = first_half; i < total; ++i)
        c.queue(numbered(i, i % 2 ? 10 : 60000));
    ASSERT_TRUE(server.wait_scripts(1, 60s));
    EXPECT_TRUE(hello_first);
    ASSERT_EQ(seen.size(), total);
    for (std::uint32_t i = 0; i < total; ++i)
        ASSERT_EQ(seen[i], i);
}

TEST(connection, the_server_finder_names_the_server_and_the_hello_goes_first)
{
    test_site site;
    std::vector<bytes> got;
    test_game_server server([&](test_game_server::peer& peer) {
        for (int i = 0; i < 2; ++i) {
            if (auto frame = peer.read_frame())
                got.push_back(*frame);
        }
    });
    // Slow enough that the request below is queued while the client is still connecting.
    site.answer("GET", "/game/server.json", 200,
                "{\"host\":\"127.0.0.1\",\"port\":" + std::to_string(server.port()) + "}", {}, 0.3);
    client c;
    c.set_find_server_url(site.url("/game/server.json"));
    c.connect("127.0.0.1", zorl::test::closed_port());
    c.queue(numbered(42));
    EXPECT_EQ(c.state(), connection_state::connecting);
    ASSERT_TRUE(server.wait_scripts(1));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], std::uint8_t(message_kind::hello));
    EXPECT_EQ(got[1], numbered(42).bytes());
    EXPECT_EQ(site.requests().at(0).path, "/game/server.json");
}

TEST(connection, unusable_finder_answers_leave_the_given_address)
{
    struct case_t {
        const char* name;
        int status;
        std::string document;
    } cases[] = {
        {"empty host", 200, "{\"host\":\"\",\"port\":1}"},
        {"port out of range", 200, "{\"host\":\"127.0.0.1\",\"port\":70000}"},
        {"port 0", 200, "{\"host\":\"127.0.0.1\",\"port\":0}"},
        {"no port", 200, "{\"host\":\"127.0.0.1\"}"},
        {"port as text", 200, "{\"host\":\"127.0.0.1\",\"port\":\"1\"}"},
        {"host as number", 200, "{\"host\":7,\"port\":1}"},
        {"not an object", 200, "[\"127.0.0.1\",1]"},
        {"not JSON", 200, "<html>"},
        {"not found", 404, "{\"host\":\"127.0.0.1\",\"port\":1}"},
    };
    test_site site;
    test_game_server server([](test_game_server::peer& peer) { peer.read_hello(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.answer("GET", "/game/server.json", c.status, c.document);
        const int before = server.connections();
        client game;
        game.set_find_server_url(site.url("/game/server.json"));
        game.connect("127.0.0.1", server.port());
        EXPECT_TRUE(wait_until([&] { return server.connections() == before + 1; }));
    }
    // A finder that would send the game elsewhere counts only over https or loopback:
    // 0.0.0.0 reaches this machine, but is not a loopback address.
    site.answer("GET", "/game/server.json", 200,
                "{\"host\":\"127.0.0.1\",\"port\":" + std::to_string(server.port()) + "}");
    client game;
    game.set_find_server_url("http://0.0.0.0:" + std::to_string(site.port()) + "/game/server.json");
    game.connect("127.0.0.1", zorl::test::closed_port());
    ASSERT_TRUE(wait_for_state(game, connection_state::failed));
    EXPECT_EQ(game.last_error(), "could not reach the server: " + std::string(std::strerror(ECONNREFUSED)));
}

TEST(connection, nothing_waits_on_a_server_that_does_not_answer)
{
    // The finder that never answers in time, a connect that is never answered, and a
    // server that accepts and says nothing: connect, stop and the destructor return
    // while each still hangs (the hangs last a minute; the check allows 5 seconds).
    test_site site;
    site.answer("GET", "/game/server.json", 200, "{}", {}, 60);
    zorl::test::stalled_listener stalled;
    test_game_server silent([](test_game_server::peer& peer) {
        peer.read_hello();
        peer.wait_for_close();
    });
    struct case_t {
        const char* name;
        std::string finder;
        std::uint16_t port;
        connection_state waiting_in;
    } cases[] = {
        {"finder", site.url("/game/server.json"), silent.port(), connection_state::connecting},
        {"connect", "", stalled.port(), connection_state::connecting},
        {"silent server", "", silent.port(), connection_state::connected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = steady::now();
        {
            client game;
            game.set_find_server_url(c.finder);
            // A loaded machine may take a while to get as far as the hang, so the state
            // is waited for; once there it must stay.
            game.connect("127.0.0.1", c.port);
            EXPECT_TRUE(wait_for_state(game, c.waiting_in));
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(game.state(), c.waiting_in);
            game.connect("127.0.0.1", c.port); // ends the hanging attempt, starts another
            EXPECT_TRUE(wait_for_state(game, c.waiting_in));
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(game.state(), c.waiting_in);
            EXPECT_EQ(game.last_error(), "");
        }
        EXPECT_LT(steady::now() - start, 5s);
    }
}

TEST(connection, a_flood_does_not_stop_the_thread)
{
    std::atomic<bool> request_seen{false};
    test_game_server server([&](test_game_server::peer& peer) {
        peer.read_hello();
        const bytes flood_body = {102, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        request_seen = peer.flood_until(flood_body, [](const bytes& f) { return f == numbered(99).bytes(); });
        peer.wait_for_close();
    });
    client c;
    c.connect("127.0.0.1", server.port());
    ASSERT_TRUE(wait_for_state(c, connection_state::connected));
    // Deliveries keep coming while the flood runs, in several passes.
    vessarine::net::frame_list frames;
    int passes = 0;
    ASSERT_TRUE(wait_until([&] {
        c.take_received(frames);
        if (!frames.empty())
            ++passes;
        return passes >= 5;
    }));
    c.queue(numbered(99));
    EXPECT_TRUE(wait_until([&] { return request_seen.load(); }));
    const auto start = steady::now();
    c.stop();
    EXPECT_LT(steady::now() - start, 5s);
    EXPECT_EQ(c.state(), connection_state::offline);
}

TEST(connection, the_first_ping_comes_15_seconds_after_the_hello)
{
    std::optional<bytes> ping;
    steady::duration after{};
    test_game_server server([&](test_game_server::peer& peer) {
        if (!peer.read_hello())
            return;
        const auto hello_at = steady::now();
        ping = peer.read_frame(25s);
        after = steady::now() - hello_at;
    });
    client c;
    c.connect("127.0.0.1", server.port());
    ASSERT_TRUE(server.wait_scripts(1, 40s));
    ASSERT_TRUE(ping);
    vessarine::net::message_reader r(*ping);
    EXPECT_EQ(r.kind(), message_kind::ping);
    const std::uint64_t clock_ms = r.get_u64();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_GE(after, 14500ms);
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch()).count();
    EXPECT_NEAR(double(clock_ms), double(now_ms), 5000.0); // the steady clock, in milliseconds
}

TEST(connection, device_id_from_the_machine_id_files)
{
    zorl::test::temp_dir dir;
    const auto hex_of = [](const std::string& line) {
        zorl::sha256 h;
        h.reset();
        const std::string text = "vessarine-vevoze:" + line;
        h.update(text.data(), text.size());
        return h.hex_digest();
    };
    struct case_t {
        const char* name;
        std::optional<std::string> machine_id, dbus;
        std::string expected;
    } cases[] = {
        {"first file", "m1\nsecond line\n", "abc\n", hex_of("m1")},
        {"first missing", std::nullopt, "abc\n", "92a7e011a11507a8949aaa538153425881174a1967deb42f48965f1c56fb0cf1"},
        {"first line empty", "\nm1\n", "abc", hex_of("abc")},
        {"kept as read", " m1 \r\n", "abc", hex_of(" m1 \r")},
        {"both empty", "", "\n", ""},
        {"neither there", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "machine-id");
        std::filesystem::remove(dir / "dbus-machine-id");
        if (c.machine_id)
            dir.write("machine-id", *c.machine_id);
        if (c.dbus)
            dir.write("dbus-machine-id", *c.dbus);
        EXPECT_EQ(vessarine::net::device_id_from((dir / "machine-id").string(), (dir / "dbus-machine-id").string()),
                  c.expected);
    }
    EXPECT_EQ(vessarine::net::device_id().size(), 64u); // this machine has a machine id
}

} // namespace
