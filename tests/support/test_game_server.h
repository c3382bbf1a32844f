// The loopback test game server that the connection tests share: it listens on
// 127.0.0.1 at a port the system picks and plays a script for every connection it
// accepts: one connection after the other on a thread of its own, or, when it is
// made concurrent, each connection on a thread of its own at the same time (the
// scripted world, where several clients meet). The script talks to the client
// through test_game_server::peer: it reads frames (the hello first), sends frames or
// raw bytes (a bad length), floods, stays silent, hangs up or resets.
//
// Threads: the script runs on the server's thread, or on its connection's. What it
// records for the test is safe to read once wait_scripts has seen that script end.
// Every wait inside the script ends when the server stops, so destruction never hangs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zorl::test {

using bytes = std::vector<std::uint8_t>;

// The hello as the client sent it.
struct game_hello {
    std::uint32_t version = 0;
    std::uint16_t count = 0; // the pair count the client wrote
    std::vector<std::pair<std::string, std::string>> digests;
    std::string device_id;
};

// One frame of the stream: the uint32 little-endian body length, then the body.
bytes frame_of(std::span<const std::uint8_t> body);
// The frames of these bodies, back to back.
bytes frames_of(const std::vector<bytes>& bodies);

class test_game_server {
public:
    class peer {
    public:
        // The next whole frame's body; none after limit, when the client closed, or
        // when the server stops.
        std::optional<bytes> read_frame(std::chrono::milliseconds limit = std::chrono::seconds(10));
        // The next frame read as a hello; none when it is missing or not a whole hello.
        std::optional<game_hello> read_hello(std::chrono::milliseconds limit = std::chrono::seconds(10));

        // Sends the body framed, or the bytes as they are (all in one send where the
        // socket takes them). False when the client is gone.
        bool send_frame(std::span<const std::uint8_t> body);
        bool send_bytes(std::span<const std::uint8_t> data);

        // Sends frames of this body as fast as the client takes them, reading what the
        // client sends meanwhile, until a frame read satisfies seen (true), or the
        // client closes, the limit passes or the server stops (false).
        bool flood_until(std::span<const std::uint8_t> body, const std::function<bool(const bytes&)>& seen,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

        // Waits, sending nothing, until the client closes or the server stops; true
        // when the client closed.
        bool wait_for_close(std::chrono::milliseconds limit = std::chrono::seconds(60));

        // Sends the bytes and hangs up in one burst: the bytes are held back (corked)
        // until the close, which goes out with them, so the client reads them and the
        // end of the stream together. The data must fit one segment (a few kilobytes).
        // False when the client is gone or the hold may have run out (the kernel keeps
        // corked bytes at most 200 ms): the end may then have come in a later burst.
        bool send_then_close(std::span<const std::uint8_t> data);

        // Hangs up (an orderly close), or resets the connection (the client's
        // receive then fails instead of seeing the end of the stream).
        void close();
        void reset();

        // Whether the server is stopping.
        bool stopping() const { return stop_->load(); }
        // Whether a read saw the client close its end.
        bool closed() const { return closed_; }

    private:
        friend class test_game_server;
        peer(int descriptor, const std::atomic<bool>* stop) : fd_(descriptor), stop_(stop) {}
        // Receives what is there into in_, waiting up to wait; false when closed.
        bool pull(std::chrono::milliseconds wait);
        std::optional<bytes> take_frame();

        int fd_;
        const std::atomic<bool>* stop_;
        bytes in_;
        bool closed_ = false;
    };

    using script = std::function<void(peer&)>;

    // Throws std::runtime_error when it cannot listen.
    explicit test_game_server(script play, bool concurrent = false);
    ~test_game_server();
    test_game_server(const test_game_server&) = delete;
    test_game_server& operator=(const test_game_server&) = delete;

    std::uint16_t port() const { return port_; }
    // Waits until n scripts have ended; false after limit.
    bool wait_scripts(int n, std::chrono::milliseconds limit = std::chrono::seconds(30));
    int connections() const { return accepted_.load(); }

private:
    struct connection_thread {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void serve();
    void play_connection(int descriptor);

    script play_;
    bool concurrent_ = false;
    std::list<connection_thread> connection_threads_; // the serving thread's
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::condition_variable ended_;
    int scripts_ended_ = 0; // mutex_
    std::thread thread_;
};

// A port on 127.0.0.1 whose listener never accepts: its backlog is full, so a connect
// to it neither succeeds nor fails until the connecting side gives up.
class stalled_listener {
public:
    stalled_listener();
    ~stalled_listener();
    stalled_listener(const stalled_listener&) = delete;
    stalled_listener& operator=(const stalled_listener&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (a connect to it is refused).
std::uint16_t closed_port();

// What the scripted game session saw of the client. Safe to read from the test while
// the script runs: it is guarded by its own mutex.
class session_log {
public:
    void add(bytes frame);
    // Waits until at least n requests came in; false after limit.
    bool wait_requests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<bytes> requests() const;
    std::optional<game_hello> hello() const;
    void set_hello(std::optional<game_hello> h);
    // Bodies for the live session to send as soon as it can, in order (the test's
    // thread queues them, the script's thread sends them).
    void send(bytes body);
    std::vector<bytes> take_outgoing();
    // A slow link for the live session: while held, a sign-in is answered with
    // "logged in" alone, and its hero list follows once the hold is let go.
    void hold_hero_lists(bool held);
    bool hero_lists_held() const;
    // Asks the live session to hang up its connection (once; the next connection
    // plays afresh).
    void hang_up();
    bool take_hang_up();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<game_hello> hello_;
    std::vector<bytes> requests_; // every frame after the hello, pings left out
    std::vector<bytes> outgoing_;
    bool hero_lists_held_ = false;
    bool hang_up_ = false;
};

// The game as a server plays it (server_session.cpp): after the hello it greets with
// "welcome"; a "login" or "login token" is answered with "logged in" and the hero
// list; "enter world" with "entered world", the state of the level (players, party,
// letters, guild, skins, market) and then, when burst is set, one body of every
// server kind. Every frame the client sends is logged until it hangs up.
test_game_server::script scripted_session(std::shared_ptr<session_log> log, bool burst = true);
// The bodies that script sends after "enter world", in order.
std::vector<bytes> session_world_bodies(bool burst = true);
// The same sign-in and entry without the burst, and from then on whatever the test
// queues with session_log::send, until the client hangs up, the test asks it to hang
// up (session_log::hang_up) or the server stops. A level name puts the hero into that
// level (at the origin) instead of the town. The hero list follows the sign-in at once
// unless the log holds it back (session_log::hold_hero_lists).
test_game_server::script live_session(std::shared_ptr<session_log> log, std::string level = "");

} // namespace zorl::test
