#include "game/net/http.h"

#include <algorithm>
#include <arpa/inet.h>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vessarine::net {

namespace {

constexpr std::size_t read_piece = 4096; // the largest piece read at a time, both transports

// strtol with base 10 over the start of text: blanks skipped, a sign allowed, 0 when
// there are no digits. A number beyond 32 bits is held at the nearest limit instead of
// wrapping (4294967496 must not read as 200).
int32_t leading_number(std::string_view text)
{
    const std::string copy(text.substr(0, 64)); // strtol needs a terminator
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void close_quietly(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

// A pipe whose ends are close-on-exec and above the three standard descriptors, so
// the child's dup2 onto 0 and 1 always makes a fresh, inheritable descriptor (dup2 of
// a descriptor onto itself would keep its close-on-exec flag).
bool make_pipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] > 2)
            continue;
        const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
        ::close(ends[i]);
        ends[i] = moved;
    }
    if (ends[0] < 0 || ends[1] < 0) {
        close_quietly(ends[0]);
        close_quietly(ends[1]);
        return false;
    }
    return true;
}

std::string max_time_text(int32_t timeout_ms) { return timeout_ms >= 2000 ? std::to_string(timeout_ms / 1000) : "1"; }

std::vector<std::string> curl_arguments(std::string_view method, std::string_view url, std::string_view content_type,
                                        int32_t timeout_ms, http_guard guard)
{
    // "-q" must come first: it keeps curl from reading a curlrc, which could add any option.
    std::vector<std::string> args = {"curl", "-q", "--silent"};
    // A request that carries a credential is not handed on to wherever a redirect points.
    if (guard != http_guard::credential)
        args.emplace_back("--location");
    for (const char* a : {"--proto", "=https", "--max-time"})
        args.emplace_back(a);
    args.push_back(max_time_text(timeout_ms));
    args.emplace_back("--request");
    args.emplace_back(method);
    args.emplace_back("--user-agent");
    args.emplace_back(http_user_agent);
    args.emplace_back("--write-out");
    args.emplace_back("\n%{http_code}");
    if (method == "POST") {
        if (!content_type.empty()) {
            args.emplace_back("--header");
            args.push_back("Content-Type: " + std::string(content_type));
        }
        args.emplace_back("--data-binary");
        args.emplace_back("@-");
    }
    args.emplace_back("--");
    args.emplace_back(url);
    return args;
}

// Writes the whole body into the child's standard input. A child that went away makes
// the write fail with EPIPE; SIGPIPE is blocked on this thread meanwhile and a pending
// one is taken back before unblocking, so it never reaches its default action (which
// would end the game) and the game's own signal setup is left alone.
void write_body(int descriptor, std::string_view body)
{
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    bool broken = false;
    std::size_t done = 0;
    while (done < body.size()) {
        const ssize_t n = ::write(descriptor, body.data() + done, body.size() - done);
        if (n < 0 && errno == EINTR)
            continue; // a signal is not the end of the body
        if (n <= 0) {
            broken = n < 0 && errno == EPIPE;
            break;
        }
        done += std::size_t(n);
    }
    if (broken && !sigismember(&previous, SIGPIPE)) {
        const timespec no_wait{};
        while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) > 0) {}
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

struct http_url {
    std::string host_part; // host, with ":port" when the URL has one
    std::string host;
    std::string port;
    std::string path;
};

http_url split_http_url(std::string_view url)
{
    const std::string_view rest = url.substr(7); // after "http://"
    const std::size_t slash = rest.find('/');
    http_url out;
    out.host_part = std::string(rest.substr(0, slash));
    out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    const std::size_t colon = out.host_part.rfind(':');
    if (colon == std::string::npos) {
        out.host = out.host_part;
        out.port = "80";
    } else {
        out.host = out.host_part.substr(0, colon);
        out.port = out.host_part.substr(colon + 1);
    }
    return out;
}

std::string http10_request_text(std::string_view method, const http_url& url, std::string_view body,
                                std::string_view content_type)
{
    std::string text;
    text.reserve(128 + url.host_part.size() + url.path.size() + body.size());
    text.append(method).append(" ").append(url.path).append(" HTTP/1.0\r\n");
    text.append("Host: ").append(url.host_part).append("\r\n");
    text.append("User-Agent: ").append(http_user_agent).append("\r\n");
    text.append("Connection: close\r\n");
    if (!content_type.empty())
        text.append("Content-Type: ").append(content_type).append("\r\n");
    if (!body.empty() || method == "POST")
        text.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    text.append("\r\n").append(body);
    return text;
}

bool is_loopback(const sockaddr* address)
{
    if (address->sa_family != AF_INET)
        return false;
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
}

std::optional<http_reply> http10_request(std::string_view method, std::string_view url_text, std::string_view body,
                                         std::string_view content_type, int32_t timeout_ms, http_guard guard)
{
    const http_url url = split_http_url(url_text);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(url.host.c_str(), url.port.c_str(), &hints, &found) != 0 || !found)
        return std::nullopt;
    // Plain http carries nothing secret only when it never leaves the machine.
    if (guard != http_guard::open && !is_loopback(found->ai_addr)) {
        ::freeaddrinfo(found);
        return std::nullopt;
    }
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        ::freeaddrinfo(found);
        return std::nullopt;
    }
    // A time-out of 0 would mean "wait for ever" to the socket; such a caller gets the
    // same one second that curl's "--max-time" gives it.
    const int32_t bound_ms = timeout_ms > 0 ? timeout_ms : 1000;
    timeval limit{};
    limit.tv_sec = bound_ms / 1000;
    limit.tv_usec = (bound_ms % 1000) * 1000;
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const int connected = ::connect(sock, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (connected != 0) {
        ::close(sock);
        return std::nullopt;
    }
    const std::string request = http10_request_text(method, url, body, content_type);
    ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);

    std::string answer;
    char piece[read_piece];
    while (answer.size() < http_answer_limit) {
        const ssize_t n = ::recv(sock, piece, sizeof piece, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(piece, std::size_t(n));
    }
    ::close(sock);

    return read_http10_answer(answer);
}

} // namespace

std::optional<http_reply> read_curl_output(std::string_view output)
{
    const std::size_t newline = output.rfind('\n');
    if (newline == std::string_view::npos)
        return std::nullopt;
    http_reply reply;
    reply.status = leading_number(output.substr(newline + 1));
    if (reply.status == 0)
        return std::nullopt;
    reply.body = std::string(output.substr(0, newline));
    return reply;
}

std::optional<http_reply> read_http10_answer(std::string_view answer)
{
    const std::size_t blank = answer.find("\r\n\r\n");
    if (blank == std::string_view::npos)
        return std::nullopt;
    if (answer.size() < 12 || answer.substr(0, 5) != "HTTP/")
        return std::nullopt;
    http_reply reply;
    reply.status = leading_number(answer.substr(9));
    reply.body = std::string(answer.substr(blank + 4));
    return reply;
}

std::optional<http_reply> curl_request(std::string_view method, std::string_view url, std::string_view body,
                                       std::string_view content_type, int32_t timeout_ms, http_guard guard)
{
    int answer[2]; // the child writes [1], this side reads [0]
    int input[2];  // this side writes [1], the child reads [0]
    if (!make_pipe(answer))
        return std::nullopt;
    if (!make_pipe(input)) {
        ::close(answer[0]);
        ::close(answer[1]);
        return std::nullopt;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, answer[1], 1);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    for (int descriptor : {answer[0], answer[1], input[0], input[1]})
        posix_spawn_file_actions_addclose(&actions, descriptor);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // The child starts with no signal blocked and SIGPIPE at its default, whatever this
    // thread has set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipe_signal;
    sigemptyset(&none);
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::vector<std::string> args = curl_arguments(method, url, content_type, timeout_ms, guard);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t child = -1;
    const int started = ::posix_spawnp(&child, "curl", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(answer[1]);
    ::close(input[0]);
    if (started != 0) {
        ::close(answer[0]);
        ::close(input[1]);
        return std::nullopt;
    }

    write_body(input[1], body);
    ::close(input[1]);

    std::string output;
    char piece[read_piece];
    while (output.size() < curl_output_limit) {
        const ssize_t n = ::read(answer[0], piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(piece, std::size_t(n));
    }
    ::close(answer[0]);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return read_curl_output(output);
}

std::optional<http_reply> http_request(std::string_view method, std::string_view url, std::string_view body,
                                       std::string_view content_type, int32_t timeout_ms, http_guard guard)
{
    if (url.size() >= 8 && url.substr(0, 8) == "https://")
        return curl_request(method, url, body, content_type, timeout_ms, guard);
    if (url.substr(0, 7) == "http://")
        return http10_request(method, url, body, content_type, timeout_ms, guard);
    return std::nullopt;
}

std::optional<std::string> http_get(std::string_view url, int32_t timeout_ms, http_guard guard)
{
    auto reply = http_request("GET", url, "", "", timeout_ms, guard);
    if (!reply || reply->status != 200)
        return std::nullopt;
    return std::move(reply->body);
}

std::optional<http_reply> http_post_json(std::string_view url, std::string_view json, int32_t timeout_ms,
                                         http_guard guard)
{
    return http_request("POST", url, json, "application/json", timeout_ms, guard);
}

} // namespace vessarine::net
