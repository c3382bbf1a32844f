#include "game/net/client.h"

#include "engine/sha256.h"
#include "game/net/http.h"
#include "game/net/server_finder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

namespace vessarine::net {

namespace {

using steady = std::chrono::steady_clock;

// Runs blocking work that cannot be interrupted (a web request, a name lookup) on a
// thread of its own and waits for it while watching the stop flag. On a stop the
// work is abandoned: it finishes on its own later and its result is dropped, so it
// must own everything it uses. Empty when stopped.
template <class T, class F>
std::optional<T> wait_unless_stopped(F work, const std::atomic<bool>& stop, int wake)
{
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> result = task->get_future();
    try {
        std::thread([task] { (*task)(); }).detach();
    } catch (const std::system_error&) {
        (*task)(); // no thread to be had: the work runs here, uncancelled
    }
    // The wake descriptor turns readable when stop is asked for, so a stop is seen at
    // once; the work's end is seen within one poll interval.
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (stop.load())
            return std::nullopt;
        pollfd waiting{wake, POLLIN, 0};
        ::poll(&waiting, 1, int(poll_interval.count()));
    }
    return result.get();
}

// The first line of a file, as read up to the newline; none when it cannot be opened.
std::optional<std::string> first_line(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::string line;
    char piece[256];
    for (;;) {
        const ssize_t n = ::read(descriptor, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const auto* end = static_cast<const char*>(std::memchr(piece, '\n', std::size_t(n)));
        line.append(piece, end ? std::size_t(end - piece) : std::size_t(n));
        if (end || line.size() > 4096)
            break;
    }
    ::close(descriptor);
    return line;
}

std::string error_text(int number) { return std::strerror(number); }

uint64_t steady_milliseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch()).count());
}

} // namespace

std::string device_id_from(const std::string& machine_id_path, const std::string& fallback_path)
{
    auto line = first_line(machine_id_path);
    if (!line || line->empty())
        line = first_line(fallback_path);
    if (!line || line->empty())
        return "";
    const std::string text = "vessarine-vevoze:" + *line;
    zorl::sha256 hash;
    hash.reset();
    hash.update(text.data(), text.size());
    return hash.hex_digest();
}

std::string device_id() { return device_id_from("/etc/machine-id", "/var/lib/dbus/machine-id"); }

// Without an eventfd (none to be had) the waits still end within one poll interval.
client::client() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

client::~client()
{
    stop();
    if (wake_ >= 0)
        ::close(wake_);
}

void client::set_find_server_url(std::string url)
{
    std::lock_guard lock(mutex_);
    find_server_url_ = std::move(url);
}

void client::set_file_digests(file_digest_list digests)
{
    {
        std::lock_guard lock(mutex_);
        file_digests_.swap(digests);
    }
    // digests now holds the old list, freed here, outside the lock
}

void client::connect(const std::string& host, int port)
{
    stop();
    reset_received();
    {
        std::lock_guard lock(mutex_);
        host_ = host;
        port_ = uint16_t(port);
        last_error_.clear();
        send_buffer_.clear();
        received_.clear();
    }
    stop_.store(false);
    set_state(connection_state::connecting);
    thread_ = std::thread(&client::run, this);
}

bool client::move_state(connection_state s)
{
    // Compared and exchanged in one step, so a failure the thread reports meanwhile is
    // never overwritten.
    int current = state_.load();
    while (current != int(connection_state::failed)) {
        if (state_.compare_exchange_weak(current, int(s)))
            return true;
    }
    return false;
}

void client::stop()
{
    stop_.store(true);
    if (thread_.joinable()) {
        uint64_t count = 1;
        if (wake_ >= 0 && ::write(wake_, &count, sizeof count) < 0) {} // a full counter is readable as well
        thread_.join();
        if (wake_ >= 0 && ::read(wake_, &count, sizeof count) < 0) {} // nothing to drain
    }
    set_state(connection_state::offline);
}

void client::queue(const message_writer& body)
{
    std::lock_guard lock(mutex_);
    append_frame(body.bytes(), send_buffer_);
}

std::string client::last_error() const
{
    std::lock_guard lock(mutex_);
    return last_error_;
}

std::uint64_t client::error_count() const
{
    std::lock_guard lock(mutex_);
    return error_count_;
}

std::string client::web_token() const
{
    std::lock_guard lock(mutex_);
    return web_token_;
}

void client::take_received(frame_list& out)
{
    out.clear();
    std::lock_guard lock(mutex_);
    out.swap(received_);
}

void client::fail(const std::string& error)
{
    std::lock_guard lock(mutex_);
    last_error_ = error;
    ++error_count_;
    set_state(connection_state::failed);
}

int client::open_connection(const target& where)
{
    std::string host = where.host;
    uint16_t port = where.port;
    if (!where.find_server_url.empty()) {
        // The finder's answer decides where the game connects, so it counts only when
        // it came over https (or stayed on this machine).
        const std::string url = where.find_server_url;
        const auto document = wait_unless_stopped<std::optional<std::string>>(
            [url] { return http_get(url, int32_t(find_server_timeout.count()), http_guard::secure); }, stop_, wake_);
        if (!document)
            return -1; // stopped
        if (*document) {
            if (const auto found = read_server_finder(**document))
                std::tie(host, port) = *found;
        }
    }
    if (stop_.load())
        return -1;

    // Non-blocking from the start: the connect below waits in poll slices, so a stop
    // is seen while a server does not answer.
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sock < 0) {
        fail("socket: " + error_text(errno));
        return -1;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        const auto resolved = wait_unless_stopped<std::optional<in_addr>>(
            [host]() -> std::optional<in_addr> {
                addrinfo hints{};
                hints.ai_family = AF_INET;
                hints.ai_socktype = SOCK_STREAM;
                addrinfo* found = nullptr;
                if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
                    return std::nullopt;
                const in_addr first = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
                ::freeaddrinfo(found);
                return first;
            },
            stop_, wake_);
        if (!resolved) {
            ::close(sock);
            return -1; // stopped
        }
        if (!*resolved) {
            ::close(sock);
            fail("no such host: " + host);
            return -1;
        }
        address.sin_addr = **resolved;
    }

    if (::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS &&
        errno != EINTR) {
        const int number = errno;
        ::close(sock);
        fail("could not reach the server: " + error_text(number));
        return -1;
    }
    const auto give_up = steady::now() + connect_timeout;
    for (;;) {
        if (stop_.load()) {
            ::close(sock);
            return -1;
        }
        pollfd waiting[2] = {{sock, POLLOUT, 0}, {wake_, POLLIN, 0}};
        const int ready = ::poll(waiting, 2, int(poll_interval.count()));
        if (ready > 0 && waiting[0].revents != 0) {
            int number = 0;
            socklen_t size = sizeof number;
            if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &number, &size) != 0)
                number = errno;
            if (number != 0) {
                ::close(sock);
                fail("could not reach the server: " + error_text(number));
                return -1;
            }
            break;
        }
        if (steady::now() >= give_up) {
            ::close(sock);
            fail("could not reach the server: " + error_text(ETIMEDOUT));
            return -1;
        }
    }
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return sock;
}

void client::queue_hello()
{
    file_digest_list digests;
    {
        std::lock_guard lock(mutex_);
        digests = file_digests_;
    }
    const std::size_t n = std::min(digests.size(), max_hello_digests);
    message_writer hello(message_kind::hello);
    hello.put_u32(protocol_version);
    hello.put_u16(uint16_t(n));
    for (std::size_t i = 0; i < n; ++i) {
        hello.put_string(digests[i].first);
        hello.put_string(digests[i].second);
    }
    hello.put_string(device_id());
    const std::vector<std::uint8_t> frame = frame_message(hello.bytes());
    // In front of the buffer: a request the game queued while the connection was being
    // made must not reach the server before the hello.
    std::lock_guard lock(mutex_);
    send_buffer_.insert(send_buffer_.begin(), frame.begin(), frame.end());
}

bool client::send_queued(int sock, std::vector<std::uint8_t>& outgoing)
{
    outgoing.clear();
    {
        std::lock_guard lock(mutex_);
        outgoing.swap(send_buffer_); // the client keeps the old, empty storage
    }
    std::size_t sent = 0;
    while (sent < outgoing.size()) {
        const ssize_t n = ::send(sock, outgoing.data() + sent, outgoing.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest goes back in front of whatever was queued meanwhile, so the
            // bytes on the wire stay in queue order.
            std::lock_guard lock(mutex_);
            send_buffer_.insert(send_buffer_.begin(), outgoing.begin() + std::ptrdiff_t(sent), outgoing.end());
            break;
        }
        fail("the connection was lost");
        return false;
    }
    outgoing.clear();
    return true;
}

void client::deliver(frame_list& arrived, frame_list& spares)
{
    if (arrived.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        if (received_.empty()) {
            received_.swap(arrived);
        } else {
            received_.insert(received_.end(), std::make_move_iterator(arrived.begin()),
                             std::make_move_iterator(arrived.end()));
        }
        if (spares.empty())
            spares.swap(returned_bodies_);
    }
    arrived.clear();
}

bool client::receive_burst(int sock, frame_splitter& splitter, frame_list& arrived, frame_list& spares)
{
    // Whole frames are taken out after every piece, so the splitter never holds more
    // than one piece and one unfinished frame, and a bad length is seen in the piece
    // that brings it; all frames of the burst are handed over under one lock at its
    // end. The frames before a bad length are handed over and the failure reported at
    // once (the stream may well stay open after it). A burst that ends the stream, or
    // fails, is not handed over at all: its frames go back to the spares.
    std::uint8_t piece[4096];
    // Each frame goes into a spare body's storage when there is one; the one not
    // filled goes back to the spares at the end.
    const auto next_body = [&spares] {
        std::vector<std::uint8_t> body;
        if (!spares.empty()) {
            body = std::move(spares.back());
            spares.pop_back();
        }
        return body;
    };
    std::vector<std::uint8_t> frame = next_body();
    const auto keep_frame_storage = [&] {
        if (frame.capacity() > 0)
            spares.push_back(std::move(frame));
    };
    std::size_t taken = 0;
    for (;;) {
        if (taken >= receive_burst_limit)
            break; // more next turn
        const ssize_t n = ::recv(sock, piece, sizeof piece, 0);
        if (n > 0) {
            taken += std::size_t(n);
            splitter.append(piece, std::size_t(n));
            while (splitter.next(frame)) {
                arrived.push_back(std::move(frame));
                frame = next_body();
            }
            if (splitter.broken()) {
                keep_frame_storage();
                deliver(arrived, spares);
                fail("the server sent nonsense");
                return false;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        keep_frame_storage();
        for (auto& dropped : arrived)
            spares.push_back(std::move(dropped));
        arrived.clear();
        fail(n == 0 ? "the server hung up" : "the connection was lost");
        return false;
    }
    keep_frame_storage();
    deliver(arrived, spares);
    return true;
}

void client::run()
{
    target where;
    {
        std::lock_guard lock(mutex_);
        where.host = host_;
        where.port = port_;
        where.find_server_url = find_server_url_;
    }
    const int sock = open_connection(where);
    if (sock < 0)
        return;

    queue_hello();
    set_state(connection_state::connected);
    frame_splitter splitter;
    auto last_ping = steady::now();
    std::vector<std::uint8_t> outgoing;
    frame_list arrived;
    frame_list spares;
    for (;;) {
        if (stop_.load())
            break;
        if (steady::now() - last_ping >= ping_interval) {
            message_writer ping(message_kind::ping);
            ping.put_u64(steady_milliseconds());
            queue(ping);
            last_ping = steady::now();
        }
        if (!send_queued(sock, outgoing))
            break;
        pollfd waiting[2] = {{sock, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int ready = ::poll(waiting, 2, int(poll_interval.count()));
        if (ready > 0 && waiting[0].revents != 0 && !receive_burst(sock, splitter, arrived, spares))
            break;
    }
    ::close(sock);
}

} // namespace vessarine::net
