/*
 * Plays scripted game sessions over real loopback TCP sockets. A serving thread polls the
 * listener, accepts a connection and runs the script on a peer, inline or on a thread of its own,
 * then counts the ended script under the mutex so that wait_scripts can wake. The peer gathers
 * received bytes in in_ and cuts length-prefixed frames from them, so a frame may arrive in
 * several pieces. Waits on sockets are cut into short slices so that the stop flag, set by the
 * destructor, is noticed soon. Two helpers at the end provide ports where a connect stalls or is
 * refused.
 */
#include "tests/support/test_game_server.h"

#include "game/net/message_reader.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zorl::test {

namespace {

using steady = std::chrono::steady_clock;
constexpr std::chrono::milliseconds slice{10}; // how often waits look at the stop flag

// Binds port 0, left by the zeroed address, so that the system picks a free port, and reads the
// choice back with getsockname. The port is written only on success, and the caller owns the
// descriptor returned.
int listen_on_loopback(int backlog, std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("test_game_server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("test_game_server: cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Milliseconds for the next wait, at most one slice and never negative, which poll would take as
// "wait forever". With 250 ms left it gives 10, with 3 ms left 3, and past the deadline 0.
int remaining_ms(steady::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steady::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, slice.count()));
}

} // namespace

bytes frame_of(std::span<const std::uint8_t> body)
{
    bytes out;
    const auto n = std::uint32_t(body.size());
    // Low byte first, whatever the byte order of the host: a body of 300 bytes gets the prefix 2c
    // 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bytes frames_of(const std::vector<bytes>& bodies)
{
    bytes out;
    for (const bytes& body : bodies) {
        const bytes one = frame_of(body);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// ------------------------------------------------------------------ peer

bool test_game_server::peer::pull(std::chrono::milliseconds wait)
{
    pollfd waiting{fd_, POLLIN, 0};
    // A timeout or an interrupted poll counts as still open; the caller's loop decides by its own
    // deadline whether to try again.
    if (::poll(&waiting, 1, int(wait.count())) <= 0)
        return true;
    std::uint8_t piece[65536];
    const ssize_t n = ::recv(fd_, piece, sizeof piece, MSG_DONTWAIT);
    if (n > 0)
        in_.insert(in_.end(), piece, piece + n);
    // recv gives 0 at the end of the stream. An error such as a reset counts as closed too, but
    // "nothing there now" and an interrupted call do not.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        closed_ = true;
        return false;
    }
    return true;
}

// Cuts one frame off the front of in_, or leaves in_ as it is while the prefix or the body is
// still incomplete. A length of 0 gives an empty body, which is a frame and not the same as none.
std::optional<bytes> test_game_server::peer::take_frame()
{
    if (in_.size() < 4)
        return std::nullopt;
    const std::uint32_t n =
        std::uint32_t(in_[0]) | std::uint32_t(in_[1]) << 8 | std::uint32_t(in_[2]) << 16 | std::uint32_t(in_[3]) << 24;
    if (in_.size() < 4 + std::size_t(n))
        return std::nullopt;
    bytes body(in_.begin() + 4, in_.begin() + 4 + std::ptrdiff_t(n));
    in_.erase(in_.begin(), in_.begin() + 4 + std::ptrdiff_t(n));
    return body;
}

std::optional<bytes> test_game_server::peer::read_frame(std::chrono::milliseconds limit)
{
    const auto until = steady::now() + limit;
    for (;;) {
        // Looks at the buffer before the socket, since one receive may have brought several
        // frames.
        if (auto frame = take_frame())
            return frame;
        if (stopping() || steady::now() >= until)
            return std::nullopt;
        if (!pull(std::chrono::milliseconds(remaining_ms(until))))
            return take_frame();
    }
}

std::optional<game_hello> test_game_server::peer::read_hello(std::chrono::milliseconds limit)
{
    const auto body = read_frame(limit);
    if (!body)
        return std::nullopt;
    vessarine::net::message_reader reader(*body);
    if (reader.kind() != vessarine::net::message_kind::hello)
        return std::nullopt;
    game_hello hello;
    hello.version = reader.get_u32();
    hello.count = reader.get_u16();
    for (int i = 0; i < hello.count && reader.ok(); ++i) {
        std::string name = reader.get_string();
        std::string digest = reader.get_string();
        hello.digests.emplace_back(std::move(name), std::move(digest));
    }
    hello.device_id = reader.get_string();
    // Bytes left over after the device id also reject the hello: it must fill its frame exactly.
    if (!reader.ok() || reader.remaining() != 0)
        return std::nullopt;
    return hello;
}

bool test_game_server::peer::send_bytes(std::span<const std::uint8_t> data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        if (stopping())
            return false;
        // MSG_NOSIGNAL makes a send to a gone client fail with an error instead of raising
        // SIGPIPE, which would end the test process. MSG_DONTWAIT keeps the thread from blocking
        // where it could not see the stop flag.
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        // A full send buffer is no failure: wait up to one slice for room and try again. There is
        // no deadline, so a client that stops reading holds the script here until the server
        // stops.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd waiting{fd_, POLLOUT, 0};
            ::poll(&waiting, 1, int(slice.count()));
            continue;
        }
        return false;
    }
    return true;
}

bool test_game_server::peer::send_frame(std::span<const std::uint8_t> body) { return send_bytes(frame_of(body)); }

bool test_game_server::peer::flood_until(std::span<const std::uint8_t> body,
                                         const std::function<bool(const bytes&)>& seen, std::chrono::milliseconds limit)
{
    bytes batch;
    for (int i = 0; i < 64; ++i) {
        const bytes one = frame_of(body);
        batch.insert(batch.end(), one.begin(), one.end());
    }
    const auto until = steady::now() + limit;
    std::size_t offset = 0;
    while (!stopping() && steady::now() < until) {
        pollfd waiting{fd_, POLLIN | POLLOUT, 0};
        if (::poll(&waiting, 1, int(slice.count())) <= 0)
            continue;
        if (waiting.revents & POLLIN) {
            if (!pull(std::chrono::milliseconds(0)))
                return false;
            // Takes every whole frame that has arrived before sending more, so an answer is
            // noticed even while the socket stays writable.
            while (auto frame = take_frame()) {
                if (seen(*frame))
                    return true;
            }
        }
        // Checked after the read, so a frame that arrived just before the hang-up can still
        // satisfy seen.
        if (waiting.revents & (POLLERR | POLLHUP))
            return false;
        if (waiting.revents & POLLOUT) {
            // A send may stop in the middle of a frame, and the next one goes on from that byte.
            // With a body of 6 bytes the batch is 640 bytes: after 600 are sent the offset is 600,
            // and 40 more bring it back to 0.
            const ssize_t n = ::send(fd_, batch.data() + offset, batch.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (n > 0)
                offset = (offset + std::size_t(n)) % batch.size(); // whole frames, one batch after another
        }
    }
    return false;
}

bool test_game_server::peer::wait_for_close(std::chrono::milliseconds limit)
{
    const auto until = steady::now() + limit;
    while (!stopping() && steady::now() < until) {
        if (!pull(slice))
            return true;
        // Input is dropped so that in_ does not grow during a long wait; frames not yet taken are
        // lost with it.
        in_.clear();
    }
    return false;
}

bool test_game_server::peer::send_then_close(std::span<const std::uint8_t> data)
{
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
    const auto start = steady::now();
    const bool sent = send_bytes(data);
    close();
    // The clock starts before the first byte is held back, so a total below 100 ms stays well
    // under the kernel's limit.
    return sent && steady::now() - start < std::chrono::milliseconds(100);
}

void test_game_server::peer::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second call do nothing. play_connection closes after every script, even one that
    // hung up itself, and by then the old number may belong to another connection.
    fd_ = -1;
}

void test_game_server::peer::reset()
{
    if (fd_ < 0)
        return;
    const linger hard{1, 0}; // close with a reset, not the end of the stream
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
}

// ------------------------------------------------------------------ server

test_game_server::test_game_server(script play, bool concurrent) : play_(std::move(play)), concurrent_(concurrent)
{
    // The listener must exist before the thread that polls it starts; this also means port() is
    // valid as soon as the constructor returns.
    listener_ = listen_on_loopback(16, port_);
    thread_ = std::thread(&test_game_server::serve, this);
}

test_game_server::~test_game_server()
{
    // The order matters: the flag ends the loop in serve, the join waits for it and for the
    // connection threads it joins, and only then is the listener it polls closed.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

void test_game_server::play_connection(int descriptor)
{
    peer connection(descriptor, &stop_);
    if (play_)
        play_(connection);
    // Closed before the count goes up, so a test woken by wait_scripts finds the connection
    // already hung up.
    connection.close();
    {
        // The same mutex is held when wait_scripts reads the count, which makes what the script
        // wrote before this point visible to the waiting test.
        std::lock_guard lock(mutex_);
        ++scripts_ended_;
    }
    ended_.notify_all();
}

void test_game_server::serve()
{
    while (!stop_.load()) {
        // Threads of connections that have ended are joined as they are found.
        connection_threads_.remove_if([](connection_thread& t) {
            // done is the last thing a connection thread sets, so the join below hardly waits and
            // accepting goes on.
            if (!t.done.load())
                return false;
            t.thread.join();
            return true;
        });
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, int(slice.count())) <= 0)
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        accepted_.fetch_add(1);
        // Played inline, the script holds up the loop: later clients can connect into the listen
        // queue, but are not accepted until it ends.
        if (!concurrent_) {
            play_connection(fd);
            continue;
        }
        // The new thread keeps a reference to this element, so the container must not move it. A
        // list leaves the others in place when elements are added or removed.
        connection_thread& t = connection_threads_.emplace_back();
        t.thread = std::thread([this, fd, &t] {
            play_connection(fd);
            t.done.store(true);
        });
    }
    // Reached only after stop_ is set, which makes the waits in the peers give up. Each thread
    // must be joined before its element is destroyed, or std::terminate is called.
    for (connection_thread& t : connection_threads_)
        t.thread.join();
    connection_threads_.clear();
}

bool test_game_server::wait_scripts(int n, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Counts all scripts since the server was made, not since the last call: once two have ended,
    // wait_scripts(2) returns true at once, and waiting for another takes 3.
    return ended_.wait_for(lock, limit, [&] { return scripts_ended_ >= n; });
}

// ------------------------------------------------------------------ stalled listener

stalled_listener::stalled_listener()
{
    listener_ = listen_on_loopback(0, port_);
    // With a backlog of 0 the queue holds one connection; this one fills it, and the
    // handshakes of later connects are dropped without an answer.
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    // This connect succeeds although nothing accepts it, because the kernel finishes the handshake
    // for a connection it can queue.
    if (filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("stalled_listener: cannot fill the backlog");
}

stalled_listener::~stalled_listener()
{
    ::close(filler_);
    ::close(listener_);
}

// Lets the system pick a free port and gives it up again. Nothing holds it after the return, so
// connects are refused only while no other socket listens there.
std::uint16_t closed_port()
{
    std::uint16_t port = 0;
    const int fd = listen_on_loopback(1, port);
    ::close(fd);
    return port;
}

} // namespace zorl::test
