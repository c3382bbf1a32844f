// The game-server client: one object for the whole run, through which the game talks
// to the game server. connect starts a connection thread that may ask the website
// where the server is, opens the TCP connection, sends the hello, then pings, sends
// what the game queued and collects the frames the server sends. The main thread
// queues requests and, once a frame, takes the received bodies to decode them.
//
// Threads and locks: construction, connect, stop, queue, the accessors and the
// decoder run on the main thread; one connection thread runs per connect. The one
// client mutex guards every member marked "mutex" below; the thread holds it only
// briefly and never across a network call, and no other lock is taken while it is
// held. The state is an atomic integer changed by exchange, the stop flag an atomic
// bool. connect, stop and the destructor never wait on the network: the thread's
// waits (the server finder, the name lookup, the connect, the socket) end as soon as
// stop asks; a finder or a name lookup still running is left to end on its own.
//
// The game connection is plain TCP, as the server speaks it: it is not encrypted.
#pragma once

#include "game/net/connection_state.h"
#include "game/net/frame_splitter.h"
#include "game/net/message_writer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vessarine::net {

inline constexpr std::uint32_t protocol_version = 48;
inline constexpr std::size_t max_hello_digests = 4096;               // pairs the hello carries at most
inline constexpr std::chrono::seconds ping_interval{15};             // the first ping goes 15 s after the hello
inline constexpr std::chrono::milliseconds poll_interval{16};        // longest wait of one loop turn
inline constexpr std::chrono::milliseconds connect_timeout{20000};   // a connect not answered by then fails
inline constexpr std::chrono::milliseconds find_server_timeout{5000}; // the server finder's request
// Bytes received in one loop turn at most: a peer that floods the socket cannot keep
// the thread from delivering, pinging, sending or seeing the stop flag.
inline constexpr std::size_t receive_burst_limit = 1 << 20;

// Lower-case hex SHA-256 of "vessarine-vevoze:" and the first line of
// /etc/machine-id, or of /var/lib/dbus/machine-id when the first cannot be opened or
// its first line is empty; empty text when neither gives a line. Computed each call.
std::string device_id();
// The same from the two files given (the tests point it elsewhere).
std::string device_id_from(const std::string& machine_id_path, const std::string& fallback_path);

using file_digest_list = std::vector<std::pair<std::string, std::string>>; // (data-file name, hex digest)
using frame_list = std::vector<std::vector<std::uint8_t>>;

class client {
public:
    client();
    ~client(); // stop, then free everything
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    // Where the next connect asks for the server's address; empty: host and port as given.
    void set_find_server_url(std::string url);
    // The data manifest the hello carries, in its order.
    void set_file_digests(file_digest_list digests);

    // Ends any earlier connection (stop), clears the connection's members, then starts
    // a new thread in state "connecting". Returns at once.
    void connect(const std::string& host, int port);
    // Asks the thread to end, joins it (at most about one poll interval), state "offline".
    void stop();

    // Frames the body and appends it to the send buffer; frames leave in queue order,
    // after the hello. What is queued while no connection runs is dropped by the next
    // connect.
    void queue(const message_writer& body);

    connection_state state() const { return connection_state(state_.load()); }
    std::string last_error() const;
    std::string web_token() const;

    // The decoder's first step: moves every body received so far into out (replacing
    // its contents), in arrival order, and leaves the client's list empty.
    void take_received(frame_list& out);

private:
    // Copies of the connection's settings, taken under the mutex when the thread starts.
    struct target {
        std::string host;
        uint16_t port = 0;
        std::string find_server_url;
    };

    void run();
    // Finder, name lookup and connect; the connected socket, or -1 after fail() or a stop.
    int open_connection(const target& where);
    // Each returns false when the connection ends (error reported, or stopped).
    bool send_queued(int sock, std::vector<std::uint8_t>& outgoing);
    bool receive_burst(int sock, frame_splitter& splitter, frame_list& arrived);
    void deliver(frame_list& arrived);
    void queue_hello();
    void fail(const std::string& error);
    void set_state(connection_state s) { state_.exchange(int(s)); }

    std::thread thread_;             // main thread only
    int wake_ = -1;                  // eventfd, readable from stop until the thread is joined
    std::atomic<bool> stop_{false};
    std::atomic<int> state_{int(connection_state::offline)};

    mutable std::mutex mutex_;
    std::string host_;               // mutex
    std::string find_server_url_;    // mutex
    uint16_t port_ = 0;              // mutex
    std::string last_error_;         // mutex
    std::vector<std::uint8_t> send_buffer_; // mutex
    frame_list received_;            // mutex
    file_digest_list file_digests_;  // mutex
    std::string web_token_;          // mutex
};

} // namespace vessarine::net
