/*
 * These tests drive browser_sign_in from both of its sides: as the game, through start, open,
 * stop, state and take_token, and as the web page, by raw HTTP to the loopback port it listens on.
 * A shell script named xdg-open, put first on PATH, stands in for the browser and leaves files
 * that tell how it was called. The port and the state text are read back out of opened_url(), so a
 * test must start a sign-in before it can connect. The browser and the listener answer in their
 * own time, so results that depend on them are mostly polled with a deadline.
 */
#include "game/net/browser_sign_in.h"

#include "game/net/open_in_browser.h"
#include "game/net/sign_in_http.h"
#include "tests/game/net/scoped_env.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using vessarine::net::browser_sign_in;
using vessarine::test::scoped_env;
using namespace std::chrono_literals;

// A file that does not exist yet reads as an empty string, not an error, so callers can poll for a
// file another process is still to write.
std::string read_text_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder first on PATH with an xdg-open of the test's own making.
struct fake_browser {
    // Must stay above `path`, whose initialiser uses it: members are initialised in the order they
    // are declared. They are destroyed in reverse, so the folder also outlives `path`.
    zorl::test::temp_dir dir;
    // The old PATH stays behind the new folder because the scripts need real tools from it, such
    // as sed and curl. The null check matters: a std::string cannot be built from a null pointer.
    scoped_env path{"PATH", (dir.path() / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};

    explicit fake_browser(const std::string& script_body)
    {
        const auto script = dir.write("bin/xdg-open", "#!/bin/sh\n" + script_body);
        // Without the execute permission the script could not be started as a program.
        fs::permissions(script, fs::perms::owner_all);
    }
    // A browser that only notes how it was called.
    fake_browser() : fake_browser("printf '%s\\n' \"$#\" \"$@\" > \"$0.argv\"\n") {}
    // Written by the default script alone, beside itself ("$0.argv"): the argument count on the
    // first line, then each argument on its own line. That the file exists at all shows the
    // browser was called.
    fs::path argv_file() const { return dir.path() / "bin/xdg-open.argv"; }
};

// Takes the first "name=" in the address and returns the text up to the next '&', still
// percent-encoded. In "?port=4000&state=ab", "port" gives "4000"; for "state" no '&' follows, and
// the huge count that results makes substr run to the end. A missing name gives an empty string.
std::string query_value(const std::string& url, const std::string& name)
{
    const auto at = url.find(name + "=");
    if (at == std::string::npos)
        return {};
    const auto start = at + name.size() + 1;
    return url.substr(start, url.find('&', start) - start);
}

// std::stoi throws when the address has no port, so the sign-in must have got as far as making its
// address.
int port_of(const browser_sign_in& sign_in) { return std::stoi(query_value(sign_in.opened_url(), "port")); }

// Returns a connected socket that the caller owns, or -1 when nothing accepts on the port. Tests
// also use the -1 to see that the listener has gone.
int connect_to(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Sends the pieces with a pause between them and returns the whole answer.
std::string exchange(int port, const std::vector<std::string>& pieces, std::chrono::milliseconds pause = 0ms)
{
    const int s = connect_to(port);
    if (s < 0)
        return "<no connection>";
    // The server may answer and close before everything is sent, as with the 70000-byte request.
    // MSG_NOSIGNAL turns that into a failed send, where SIGPIPE would end the test process.
    for (const auto& piece : pieces) {
        ::send(s, piece.data(), piece.size(), MSG_NOSIGNAL);
        // Without a pause TCP may join the pieces, and the server would then see them in one read.
        std::this_thread::sleep_for(pause);
    }
    std::string answer;
    char buffer[4096];
    ssize_t got;
    // Reads until the server closes the connection, which marks the end of the answer; no
    // Content-Length is looked at here.
    while ((got = ::recv(s, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(s);
    return answer;
}

template <class F>
bool eventually(F&& condition)
{
    // A steady clock, so that a change of the system time neither cuts the wait short nor
    // stretches it. The 30 s are spent only on failure, since the condition is tried every 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The tests only compare this address or send it as an Origin; none of the scripts loads a page
// from it.
const std::string site_url = "http://127.0.0.1:9";

// The length is counted from the body, so the request is complete however exchange() cuts it up.
// The header's name can be changed to show that its case does not matter.
std::string post_body(const std::string& body, const char* length_name = "Content-Length")
{
    return std::string("POST /signed-in HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: ") + site_url + "\r\n" + length_name +
        ": " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(browser_sign_in, state_texts_are_forty_base64url_characters_and_differ)
{
    // Forty characters of a 64-letter alphabet can carry 240 bits, so even one repeat among 50
    // texts points to a broken generator, not to chance.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const auto state = vessarine::net::make_sign_in_state();
        ASSERT_EQ(state.size(), 40u);
        EXPECT_EQ(state.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        seen.insert(state);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(browser_sign_in, opens_the_site_page_with_the_port_and_state)
{
    fake_browser browser;
    browser_sign_in sign_in;
    // The two extra slashes must be gone from the opened address, or it would start with "//game".
    sign_in.start(site_url + "//");
    ASSERT_EQ(sign_in.state(), browser_sign_in::waiting);
    const auto url = sign_in.opened_url();
    EXPECT_TRUE(url.starts_with(site_url + "/game/sign-in?port=")) << url;
    EXPECT_EQ(query_value(url, "state").size(), 40u);
    EXPECT_EQ(sign_in.message(), "");
    // xdg-open got the address as its one argument.
    ASSERT_TRUE(eventually([&] { return read_text_file(browser.argv_file()).ends_with("\n"); }));
    EXPECT_EQ(read_text_file(browser.argv_file()), "1\n" + url + "\n");

    // Opening again while the first sign-in waits replaces the address and makes a new state. This
    // page already has a query, so the port is joined with '&' where the sign-in page used '?'.
    sign_in.open(site_url + "/store/buy?item=7", site_url);
    const auto second = sign_in.opened_url();
    EXPECT_TRUE(second.starts_with(site_url + "/store/buy?item=7&port=")) << second;
    EXPECT_NE(query_value(second, "state"), query_value(url, "state"));
}

TEST(browser_sign_in, a_wrong_state_keeps_waiting_and_the_right_one_signs_in)
{
    fake_browser browser;
    browser_sign_in sign_in;
    sign_in.start(site_url);
    const int port = port_of(sign_in);
    const auto state = query_value(sign_in.opened_url(), "state");

    // A browser asks this way before a page may post to another origin, and the private-network
    // header covers a public page reaching a loopback address. The answer is compared whole, so
    // any header added or reordered fails here.
    const auto preflight = exchange(port, {"OPTIONS /signed-in HTTP/1.1\r\nOrigin: " + site_url + "\r\n\r\n"});
    EXPECT_EQ(preflight,
              "HTTP/1.1 204 No Content\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 0\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\nAccess-Control-Allow-Origin: " +
                  site_url +
                  "\r\nAccess-Control-Allow-Methods: POST\r\nAccess-Control-Allow-Private-Network: "
                  "true\r\n\r\n");

    // The state has the right length, 40, so only its content can be what is refused.
    const auto wrong = exchange(port, {post_body("token=abc&state=" + std::string(40, 'x'))});
    EXPECT_NE(wrong.find("Location: " + site_url + "/game/signed-in?other=1\r\n"), std::string::npos) << wrong;
    EXPECT_EQ(sign_in.state(), browser_sign_in::waiting);
    EXPECT_EQ(sign_in.take_token(), "");

    // Lower-case header name, the body in three pieces.
    const std::string body = "token=tok.en%2B1&state=" + state;
    const std::string request = post_body(body, "content-length");
    // `split` is where the body starts. The first cut falls inside the blank line that ends the
    // headers, leaving "\n\r\n" for the second piece; its other 7 characters are "token=t", and
    // the third piece brings the rest.
    const auto split = request.size() - body.size();
    const auto right =
        exchange(port, {request.substr(0, split - 3), request.substr(split - 3, 10), request.substr(split + 7)}, 50ms);
    EXPECT_TRUE(right.starts_with("HTTP/1.1 303 See Other\r\n")) << right;
    EXPECT_NE(right.find("Location: " + site_url + "/game/signed-in\r\n"), std::string::npos);
    EXPECT_EQ(right.find("Access-Control"), std::string::npos);

    ASSERT_TRUE(eventually([&] { return sign_in.state() == browser_sign_in::token_ready; }));
    sign_in.stop(); // a stop leaves a token that came
    EXPECT_EQ(sign_in.state(), browser_sign_in::token_ready);
    // The form's "%2B" comes out as '+'. Taking the token also ends the sign-in: the state returns
    // to idle and a second take gives nothing.
    EXPECT_EQ(sign_in.take_token(), "tok.en+1");
    EXPECT_EQ(sign_in.state(), browser_sign_in::idle);
    EXPECT_EQ(sign_in.take_token(), "");
    // The listener is gone.
    EXPECT_TRUE(eventually([&] { return connect_to(port) < 0; }));
}

TEST(browser_sign_in, oversized_and_foreign_requests_are_answered_and_the_wait_goes_on)
{
    fake_browser browser;
    browser_sign_in sign_in;
    sign_in.start(site_url);
    const int port = port_of(sign_in);

    // No blank line ever comes, so this never becomes a full set of headers, yet it must be
    // answered and must not use up the sign-in.
    const auto flood = exchange(port, {std::string(70000, 'x')});
    EXPECT_TRUE(flood.starts_with("HTTP/1.1 404 Not Found\r\n")) << flood.substr(0, 40);
    const auto get = exchange(port, {"GET / HTTP/1.1\r\n\r\n"});
    EXPECT_NE(get.find("Nothing here"), std::string::npos);
    // A body that never comes whole is answered from what came once 5 seconds pass.
    const auto early = exchange(port, {"POST /signed-in HTTP/1.1\r\nContent-Length: 500\r\n\r\ntoken=a"});
    // The part that came, "token=a", holds no state, so it gets a redirect like any other post but
    // signs nobody in.
    EXPECT_TRUE(early.starts_with("HTTP/1.1 303 See Other\r\n")) << early;
    EXPECT_EQ(sign_in.state(), browser_sign_in::waiting);

    sign_in.stop();
    EXPECT_EQ(sign_in.state(), browser_sign_in::idle);
    // Checked at once, without polling: the port must already be closed when stop() returns.
    EXPECT_LT(connect_to(port), 0);
}

TEST(browser_sign_in, without_a_browser_the_player_is_given_the_address)
{
    // fork cannot fail on demand; a refused address is the other way to no browser.
    fake_browser browser;
    browser_sign_in sign_in;
    // The space makes the address one that open_in_browser refuses, so the message is there as
    // soon as start() returns and xdg-open is never run.
    sign_in.start("https://play.example.com/x y");
    EXPECT_EQ(sign_in.state(), browser_sign_in::waiting);
    EXPECT_EQ(sign_in.message(), "open this in a browser: " + sign_in.opened_url());
    sign_in.stop();
    EXPECT_FALSE(fs::exists(browser.argv_file()));
}

TEST(browser_sign_in, a_browser_that_does_not_open_gives_the_address_to_open_by_hand)
{
    // xdg-open that finds no way to open the address (it says so on the terminal
    // and ends with 3), and no xdg-open at all: the sign-in still waits, and the card
    // or the store shows the address instead of waiting for a browser that is not there.
    zorl::test::temp_dir empty;
    struct row {
        const char* what;
        bool installed;
    };
    for (const row r : {row{"xdg-open fails", true}, row{"no xdg-open", false}}) {
        SCOPED_TRACE(r.what);
        fake_browser browser("echo 'xdg-open: no method available for opening' \"$1\" >&2\nexit 3\n");
        // Declared after `browser` so that it is destroyed first and the two PATH changes are
        // undone in reverse order.
        std::optional<scoped_env> no_path;
        // Replaces PATH altogether with an empty folder, which hides the fake xdg-open and any
        // real one.
        if (!r.installed)
            no_path.emplace("PATH", empty.path().string());
        browser_sign_in sign_in;
        sign_in.start(site_url);
        // Polled, because the failure shows only once the child process has been tried.
        ASSERT_TRUE(eventually([&] { return !sign_in.message().empty(); }));
        EXPECT_EQ(sign_in.message(), "open this in a browser: " + sign_in.opened_url());
        EXPECT_EQ(sign_in.state(), browser_sign_in::waiting);
        // Opened by hand, the page still signs in.
        const auto state = query_value(sign_in.opened_url(), "state");
        const auto right = exchange(port_of(sign_in), {post_body("token=by.hand&state=" + state)});
        EXPECT_TRUE(right.starts_with("HTTP/1.1 303 See Other\r\n")) << right;
        ASSERT_TRUE(eventually([&] { return sign_in.state() == browser_sign_in::token_ready; }));
        EXPECT_EQ(sign_in.take_token(), "by.hand");
    }
}

TEST(browser_sign_in, only_https_or_loopback_addresses_reach_the_browser)
{
    fake_browser browser;
    struct row {
        const char* url;
        bool opened;
    };
    const row rows[] = {
        {"https://play.example.com/game/sign-in?port=1&state=x", true},
        {"http://127.0.0.1:5000/game", true},
        {"http://localhost/game", true},
        {"http://play.example.com/game", false},
        {"http://127.0.0.1.evil.example/", false},
        {"file:///etc/passwd", false},
        {"-https://x", false},
        {"https://play.example.com/a b", false},
        {"https://play.example.com/a\nb", false},
        {"https://", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(vessarine::net::is_browser_url(r.url), r.opened) << r.url;
    // The address lies under the site given, so only its scheme can be the reason for refusing it.
    EXPECT_FALSE(vessarine::net::open_in_browser("file:///etc/passwd", "file:///etc"));
    EXPECT_TRUE(
        vessarine::net::open_in_browser("https://play.example.com/$(touch${IFS}pwned);x", "https://play.example.com"));
    // Waiting for the script's record first means the check for "pwned" comes after the browser
    // ran. A shell expanding the address on the way would have changed the recorded text and
    // created that file.
    ASSERT_TRUE(eventually([&] { return read_text_file(browser.argv_file()).ends_with("\n"); }));
    EXPECT_EQ(read_text_file(browser.argv_file()), "1\nhttps://play.example.com/$(touch${IFS}pwned);x\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST(browser_sign_in, only_the_websites_own_pages_reach_the_browser)
{
    fake_browser browser;
    const std::string site = "https://play.example.com/";
    struct row {
        const char* url;
        bool on_site;
    };
    // After the site's address must come the end, '/', '?' or '#'. A bare prefix test would also
    // let through ".evil.example", "@evil.example" and ":8443". The site's own trailing slash does
    // not count, as the first row shows.
    const row rows[] = {
        {"https://play.example.com", true},
        {"https://play.example.com/game/sign-in?port=1", true},
        {"https://play.example.com?x=1", true},
        {"https://play.example.com#top", true},
        {"https://play.example.com.evil.example/", false},
        {"https://play.example.com@evil.example/", false},
        {"https://play.example.com:8443/", false},
        {"https://evil.example/https://play.example.com/", false},
        {"http://play.example.com/", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(vessarine::net::is_site_address(r.url, site), r.on_site) << r.url;
    EXPECT_FALSE(vessarine::net::is_site_address("https://play.example.com/", ""));

    EXPECT_FALSE(vessarine::net::open_in_browser("https://evil.example/", site));
    // A sign-in (or the store's purchase) on another site's page is refused before a
    // listener is made, and its address is not offered to be opened by hand.
    browser_sign_in sign_in;
    sign_in.open("https://evil.example/store/buy/x", site);
    EXPECT_EQ(sign_in.state(), browser_sign_in::failed);
    EXPECT_EQ(sign_in.message(), "the game opens only its website's pages");
    EXPECT_EQ(sign_in.opened_url(), "");
    EXPECT_FALSE(fs::exists(browser.argv_file()));
}

// The whole way: the real listener, xdg-open as a real child process that asks as a
// page would and posts a wrong state and then the right one. The site is named
// "localhost" and its page is served from 127.0.0.1: the page's origin is not the
// site's address, and the state alone says the post is the one.
TEST(browser_sign_in, signs_in_end_to_end_through_a_browser_process)
{
    // The raw string needs its "sh" delimiter because the script itself contains )" and would end
    // a plain one. Each curl saves the answer's headers with -D and, without -L, does not follow
    // the redirect; --data-urlencode makes the request a POST and escapes the token's '+', '/' and
    // '='.
    fake_browser browser(R"sh(url="$1"
dir="$(dirname "$0")"
origin="http://127.0.0.1:9"
port=$(printf '%s' "$url" | sed -n 's/.*[?&]port=\([0-9]*\).*/\1/p')
state=$(printf '%s' "$url" | sed -n 's/.*[?&]state=\([A-Za-z0-9_-]*\).*/\1/p')
curl -s -o /dev/null -D "$dir/asked" -X OPTIONS -H "Origin: $origin" \
    -H "Access-Control-Request-Method: POST" "http://127.0.0.1:$port/signed-in"
curl -s -o /dev/null -D "$dir/first" -H "Origin: $origin" --data-urlencode "token=stolen" \
    --data-urlencode "state=not-$state" "http://127.0.0.1:$port/signed-in"
curl -s -o /dev/null -D "$dir/second" -H "Origin: $origin" --data-urlencode "token=eyJ.e30+/=.sig" \
    --data-urlencode "state=$state" "http://127.0.0.1:$port/signed-in"
touch "$dir/done"
)sh");
    const std::string localhost_site = "http://localhost:9";
    browser_sign_in sign_in;
    sign_in.start(localhost_site);
    // Waits for any state other than waiting, so a failure ends the test at once with its message.
    // The wrong post comes first and must not end the wait.
    ASSERT_TRUE(eventually([&] { return sign_in.state() != browser_sign_in::waiting; }));
    EXPECT_EQ(sign_in.state(), browser_sign_in::token_ready) << sign_in.message();
    EXPECT_EQ(sign_in.take_token(), "eyJ.e30+/=.sig");
    // The token can be ready while the script is still running. Its last step creates "done",
    // after which all three header files are complete.
    ASSERT_TRUE(eventually([&] { return fs::exists(browser.dir.path() / "bin/done"); }));
    EXPECT_NE(
        read_text_file(browser.dir.path() / "bin/asked").find("Access-Control-Allow-Origin: http://127.0.0.1:9\r\n"),
        std::string::npos);
    EXPECT_NE(read_text_file(browser.dir.path() / "bin/first")
                  .find("Location: " + localhost_site + "/game/signed-in?other=1"),
              std::string::npos);
    EXPECT_NE(
        read_text_file(browser.dir.path() / "bin/second").find("Location: " + localhost_site + "/game/signed-in\r\n"),
        std::string::npos);
}

} // namespace
