/*
 * Carries out one browser sign-in at a time over a loopback socket. Opening a page first ends the
 * previous attempt, then binds a listener, puts its port and a fresh state text into the page's
 * address and hands the descriptors to a new thread. That thread answers connections one after
 * another until a reply carries a token, ten minutes pass or a stop is asked for. The owner polls
 * the atomic state and fetches the token or message under the mutex; taking the token makes the
 * object idle again.
 */
#include "game/net/browser_sign_in.h"

#include "game/net/open_in_browser.h"
#include "game/net/sign_in_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vessarine::net {

namespace {

using steady = std::chrono::steady_clock;

constexpr auto sign_in_time = std::chrono::seconds(600);
constexpr auto connection_time = std::chrono::seconds(5);
constexpr std::size_t largest_request = 65535;
constexpr std::size_t piece_size = 4096;

std::string by_hand(const std::string& url) { return "open this in a browser: " + url; }

// Reads one request: until its head and as much body as Content-Length says
// have come, the peer stops sending, 5 seconds pass, or it is too big. What has
// arrived by then is the request.
std::string read_request(int connection)
{
    const auto deadline = steady::now() + connection_time;
    std::string request;
    char piece[piece_size];
    // The deadline covers the whole request, so a peer that trickles bytes cannot extend it. Size
    // is checked before each read, so the text may pass the limit by one piece: at most 65535 +
    // 4096 = 69631 bytes.
    while (steady::now() < deadline && request.size() <= largest_request) {
        if (const auto blank = request.find("\r\n\r\n"); blank != std::string::npos) {
            // blank + 2 keeps the line end of the last header, and the body begins at blank + 4.
            // With blank at 100 and a length of 50, the request is complete at 154 bytes.
            const auto length =
                content_length(header_value(std::string_view(request).substr(0, blank + 2), "Content-Length"));
            if (request.size() - (blank + 4) >= length)
                break;
        }
        pollfd ready{connection, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 200);
        if (polled == 0 || (polled < 0 && errno == EINTR))
            continue;
        if (polled < 0)
            break;
        const ssize_t got = ::recv(connection, piece, sizeof piece, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        request.append(piece, static_cast<std::size_t>(got));
    }
    return request;
}

} // namespace

std::string make_sign_in_state()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    constexpr std::size_t length = 40;
    std::uint32_t values[length] = {};
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    std::size_t filled = 0;
    // getrandom may be interrupted or give fewer bytes than asked, so each turn goes on from what
    // is already filled, up to 160 bytes.
    while (filled < sizeof values) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof values - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // never on a kernel that has getrandom
        filled += static_cast<std::size_t>(got);
    }
    std::string state(length, 'A');
    // The alphabet has 64 characters, so the low six bits always give a valid index, each equally
    // likely: 200 & 63 is 8, which is 'I'. None of them needs escaping in a URL.
    for (std::size_t i = 0; i < length; ++i)
        state[i] = alphabet[values[i] & 63];
    return state;
}

// The thread uses this object's members, and destroying a joinable std::thread would terminate the
// program, so it is joined first.
browser_sign_in::~browser_sign_in() { stop(); }

void browser_sign_in::start(std::string site)
{
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    // Set before open, which gives the thread its copy; a later direct call of open uses the same
    // value.
    signed_in_page_ = site + "/game/signed-in";
    open(site + "/game/sign-in", site);
}

void browser_sign_in::open(const std::string& page, const std::string& site)
{
    // Comes first because assigning to a joinable thread_ would terminate the program, and so that
    // the old thread cannot write into the new attempt's fields. A refused page therefore still
    // ends a pending sign-in.
    stop();
    if (!is_site_address(page, site)) {
        {
            std::lock_guard lock(mutex_);
            message_ = "the game opens only its website's pages";
        }
        state_ = failed;
        return;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks for a free port; getsockname below writes the chosen one back into address.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    const bool listening = listener >= 0 &&
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 4) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (!listening) {
        if (listener >= 0)
            ::close(listener);
        {
            std::lock_guard lock(mutex_);
            message_ = "could not listen for the browser";
        }
        state_ = failed;
        return;
    }

    auto state = make_sign_in_state();
    // A page that already has a query is extended: "/store?item=3" becomes
    // "/store?item=3&port=40000&state=...".
    const std::string url = page + (page.find('?') == std::string::npos ? "?" : "&") +
        "port=" + std::to_string(ntohs(address.sin_port)) + "&state=" + state;
    {
        std::lock_guard lock(mutex_);
        token_.clear();
        message_.clear();
        opened_url_ = url;
    }
    // Both are set before the thread starts: a stop_ still true from stop() would end its loop at
    // once, and a later write of waiting could cover the thread's result.
    stop_ = false;
    state_ = waiting;
    // The listener is up before the browser is started, so an early post waits in its
    // backlog; the thread also learns how xdg-open ended.
    int opener = -1;
    if (!open_in_browser(url, site, &opener)) {
        std::lock_guard lock(mutex_);
        message_ = by_hand(url);
    }
    thread_ =
        std::thread(&browser_sign_in::wait_for_browser, this, listener, opener, std::move(state), signed_in_page_);
}

// The thread sees the flag within one 250 ms poll, or after the connection it is reading. Once it
// is joined nothing else changes the state, and the exchange touches only waiting.
void browser_sign_in::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    std::int32_t expected = waiting;
    state_.compare_exchange_strong(expected, idle);
}

std::string browser_sign_in::take_token()
{
    std::lock_guard lock(mutex_);
    std::string token = std::move(token_);
    // A moved-from string has no specified content, so it is emptied explicitly.
    token_.clear();
    std::int32_t expected = token_ready;
    state_.compare_exchange_strong(expected, idle);
    return token;
}

std::string browser_sign_in::message() const
{
    std::lock_guard lock(mutex_);
    return message_;
}

std::string browser_sign_in::opened_url() const
{
    std::lock_guard lock(mutex_);
    return opened_url_;
}

void browser_sign_in::wait_for_browser(int listener, int opener, std::string expected_state, std::string signed_in_page)
{
    const sign_in_expectation expected{std::move(expected_state), std::move(signed_in_page)};
    const auto deadline = steady::now() + sign_in_time;
    const auto close_opener = [&opener] {
        if (opener >= 0)
            ::close(opener);
        opener = -1;
    };
    while (!stop_ && steady::now() < deadline) {
        // poll ignores a negative descriptor and reports no events for it, so an opener of -1
        // simply drops out.
        pollfd ready[2] = {{listener, POLLIN, 0}, {opener, POLLIN, 0}};
        if (::poll(ready, 2, 250) <= 0)
            continue;
        if (ready[1].revents != 0) {
            // xdg-open has ended. When it could not open the page (no browser, no
            // method for the address) the player is given the address to open by hand;
            // the sign-in goes on waiting either way.
            char ended_badly = 0;
            ssize_t got = 0;
            while ((got = ::read(opener, &ended_badly, 1)) < 0 && errno == EINTR) {}
            // Closed after its first event, since a descriptor at its end would keep waking poll
            // at once.
            close_opener();
            if (got == 1 && ended_badly != 0) {
                std::lock_guard lock(mutex_);
                message_ = by_hand(opened_url_);
            }
        }
        if ((ready[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const auto reply = answer_sign_in_request(read_request(connection), expected);
        send_http_response(connection, reply.status, reply.extra_headers, reply.body);
        ::close(connection);
        // A reply without a token leaves the listener open for the next connection.
        if (!reply.token.empty()) {
            {
                std::lock_guard lock(mutex_);
                token_ = reply.token;
            }
            state_ = token_ready;
            ::close(listener);
            close_opener();
            return;
        }
    }
    ::close(listener);
    close_opener();
    // The state stays waiting here, so that stop() can turn it to idle after the join.
    if (stop_)
        return;
    {
        std::lock_guard lock(mutex_);
        message_ = "the browser never came back";
    }
    state_ = failed;
}

} // namespace vessarine::net
