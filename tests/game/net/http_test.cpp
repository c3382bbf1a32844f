// Web requests against real peers: a fake "curl" first on PATH for the argument
// list, standard input and exit-status cases; the real curl against the loopback
// TLS test site; the plain HTTP/1.0 transport against the loopback http test site.
#include "game/net/http.h"

#include "game/net/client.h"

#include "tests/support/cuts.h"
#include "tests/support/paths.h"
#include "tests/support/test_game_server.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <thread>

namespace {

using vessarine::net::http_guard;
using vessarine::net::http_reply;
using zorl::test::temp_dir;
using zorl::test::test_site;

// A file that is missing or can't be opened reads as an empty string, so a record the script never
// wrote looks the same as an empty one.
std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A shell script called curl, first on PATH while the object lives. It records its
// arguments after its name (NUL-separated) and its standard input, prints the bytes of "out" and
// exits with the number in "code". With "skip_input" present it leaves its input
// unread; with "die" present it kills itself; with "slow" it takes a second; with "fds" present it lists what its
// open descriptors are in "fd_list".
class fake_curl {
public:
    fake_curl()
    {
        // The order of steps matters. The arguments are recorded first, so they are there even if
        // the script then dies, and the input is drained before the kill, the sleep and the
        // output. Inside the parentheses $$ still names the script's own shell, so the list shows
        // that shell's descriptors and not the subshell's redirection to "fd_list".
        const auto script = dir_.write("curl",
                                       "#!/bin/sh\n"
                                       "d=$(dirname \"$0\")\n"
                                       "printf '%s\\0' \"$@\" > \"$d/args\"\n"
                                       "[ -f \"$d/skip_input\" ] || cat > \"$d/input\"\n"
                                       "[ -f \"$d/die\" ] && kill -9 $$\n"
                                       "[ -f \"$d/slow\" ] && sleep 1\n"
                                       "if [ -f \"$d/fds\" ]; then (for f in /proc/$$/fd/*; do\n"
                                       "  echo \"$(readlink \"$f\")\"; done) > \"$d/fd_list\"; fi\n"
                                       "cat \"$d/out\" 2>/dev/null\n"
                                       "exit $(cat \"$d/code\" 2>/dev/null || echo 0)\n");
        // A PATH search passes over a file that may not be executed, and the next curl on PATH
        // would run instead.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // An unset PATH is kept as an empty string. The old value stays behind the new directory
        // because the script itself needs dirname, cat, readlink and sleep from it.
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
    }
    ~fake_curl() { ::setenv("PATH", old_path_.c_str(), 1); }

    // The text has to hold what --write-out would add, a newline and the status, as in "ok\n200";
    // the script prints it unchanged. Flags set earlier stay in force.
    void will_print(const std::string& text, int code = 0)
    {
        dir_.write("out", text);
        dir_.write("code", std::to_string(code));
    }
    // The script only tests whether the file exists, so it is left empty. Nothing takes a flag
    // back; it lasts as long as the object.
    void flag(const std::string& name) { dir_.write(name, ""); }

    // Recording the arguments is the script's first act, so this holds for a curl that failed or
    // was killed later, and it stays true for the runs that follow.
    bool ran() const { return std::filesystem::exists(dir_ / "args"); }
    // Each argument is ended by a NUL, not merely separated by one, so "-q\0--silent\0" gives two
    // entries. Empty arguments and the newline inside the --write-out format come through intact.
    std::vector<std::string> args() const
    {
        std::vector<std::string> out;
        const std::string text = slurp(dir_ / "args");
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    }
    std::string input() const { return slurp(dir_ / "input"); }
    std::string fd_list() const { return slurp(dir_ / "fd_list"); }
    void forget() { std::filesystem::remove(dir_ / "args"); }

private:
    temp_dir dir_;
    std::string old_path_;
};

// Builds the whole list in its exact order, since the tests compare it entry by entry. The header
// and body options in middle belong after the fixed options and before the "--" that closes them.
std::vector<std::string> expected_argv(std::vector<std::string> middle, const std::string& url,
                                       const std::string& max_time, const std::string& method, bool follow = true)
{
    // curl heeds -q only as its very first argument; there it keeps a user's own curl
    // configuration from changing the request.
    std::vector<std::string> argv = {"-q", "--silent"}; // after the program's own name
    if (follow)
        argv.push_back("--location");
    // The "=" makes https the one permitted scheme instead of adding it to curl's defaults.
    for (const char* a : {"--proto", "=https", "--max-time"})
        argv.push_back(a);
    argv.push_back(max_time);
    // The format starts with a real newline, so the status lands on a line of its own after the
    // body, whatever the body ends with.
    for (const std::string& a : {std::string("--request"), method, std::string("--user-agent"),
                                 std::string("Vessarine/1"), std::string("--write-out"), std::string("\n%{http_code}")})
        argv.push_back(a);
    argv.insert(argv.end(), middle.begin(), middle.end());
    // Ends the options, so the address can't be read as one.
    argv.push_back("--");
    argv.push_back(url);
    return argv;
}

// What this test program was itself started with without close-on-exec, and so
// passes on to every child: those descriptors are not the client's doing.
std::set<std::string> inherited_by_every_child()
{
    // Holds what the descriptors point at, not their numbers, because a child may see the same
    // pipe or file under another number. The script's "fd_list" is written in the same terms.
    std::set<std::string> passed_on;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        // A descriptor closed since the directory was read gives -1 here and is skipped.
        const int flags = ::fcntl(fd, F_GETFD);
        // With an error code, a link that has gone yields an empty path instead of an exception.
        std::error_code ignored;
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            passed_on.insert(std::filesystem::read_symlink(entry.path(), ignored));
    }
    return passed_on;
}

TEST(http, other_schemes_start_nothing)
{
    fake_curl curl;
    // The fake would answer with success, so a refusal below can't come from curl itself failing.
    curl.will_print("x\n200");
    for (const char* url : {"HTTPS://127.0.0.1/", "Http://127.0.0.1/", "ftp://127.0.0.1/", "https:/", "",
                            "file:///etc/passwd", "127.0.0.1:80/"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(vessarine::net::http_request("GET", url, "", "", 1000));
        EXPECT_FALSE(curl.ran());
    }
    // "https://" alone is long enough to go to curl (which fails on it as it likes).
    EXPECT_TRUE(vessarine::net::http_request("GET", "https://", "", "", 1000));
    EXPECT_TRUE(curl.ran());
}

TEST(http, curl_argument_list_and_input)
{
    const std::string url = "https://example.test/game/x?a=1";
    struct case_t {
        const char* method;
        const char* body;
        const char* content_type;
        // Milliseconds become whole seconds for --max-time, rounded down but never below 1: 1999
        // gives "1", 10500 gives "10", and 0 and -3000 give "1".
        int32_t timeout_ms;
        http_guard guard;
        // A POST gets "--data-binary @-" even with an empty body, but the Content-Type header only
        // when a type is given. GET and PUT get neither, even if a type is passed. The secure
        // guard still follows redirects; only credential drops --location.
        std::vector<std::string> expected;
    } cases[] = {
        {"GET", "", "application/json", 500, http_guard::open, expected_argv({}, url, "1", "GET")},
        {"GET", "", "", 1999, http_guard::open, expected_argv({}, url, "1", "GET")},
        {"GET", "", "", 2000, http_guard::secure, expected_argv({}, url, "2", "GET")},
        {"GET", "", "", 10500, http_guard::open, expected_argv({}, url, "10", "GET")},
        {"GET", "", "", 0, http_guard::open, expected_argv({}, url, "1", "GET")},
        {"GET", "", "", -3000, http_guard::open, expected_argv({}, url, "1", "GET")},
        {"POST", "{\"a\":1}", "application/json", 5000, http_guard::open,
         expected_argv({"--header", "Content-Type: application/json", "--data-binary", "@-"}, url, "5", "POST")},
        {"POST", "", "", 5000, http_guard::open, expected_argv({"--data-binary", "@-"}, url, "5", "POST")},
        {"PUT", "x", "text/plain", 5000, http_guard::open, expected_argv({}, url, "5", "PUT")},
        // A request that carries a credential does not follow redirects.
        {"POST", "{\"token\":\"t\"}", "application/json", 10000, http_guard::credential,
         expected_argv({"--header", "Content-Type: application/json", "--data-binary", "@-"}, url, "10", "POST",
                       false)},
    };
    fake_curl curl;
    curl.will_print("ok\n200");
    // One fake serves all the cases: each run truncates "args" and "input", so the checks see the
    // latest request alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.timeout_ms));
        const auto reply = vessarine::net::http_request(c.method, url, c.body, c.content_type, c.timeout_ms, c.guard);
        ASSERT_TRUE(reply);
        EXPECT_EQ(curl.args(), c.expected);
        // The body always goes to standard input, byte for byte.
        EXPECT_EQ(curl.input(), c.body);
    }
}

TEST(http, curl_inherits_only_its_standard_descriptors)
{
    // What this test program was itself started with, and passes on to every child,
    // does not count; it is listed before anything of the client's is open.
    const std::set<std::string> passed_on = inherited_by_every_child();
    // A game connection is open (its socket and its wake descriptor) while curl starts.
    zorl::test::test_game_server server([](zorl::test::test_game_server::peer& peer) {
        // The peer has to hold the connection until the client closes it, or there would be no
        // open socket for curl to inherit.
        peer.read_hello();
        peer.wait_for_close();
    });
    vessarine::net::client game;
    game.connect("127.0.0.1", server.port());
    // The connection is made in the background, so its state is polled, for up to 5000 rounds of 2
    // ms, about ten seconds.
    for (int i = 0; i < 5000 && game.state() != vessarine::net::connection_state::connected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(game.state(), vessarine::net::connection_state::connected);
    fake_curl curl;
    curl.flag("fds");
    curl.will_print("x\n200");
    ASSERT_TRUE(vessarine::net::http_request("POST", "https://127.0.0.1/", "{}", "application/json", 1000));

    std::istringstream lines(curl.fd_list());
    std::size_t pipes = 0;
    // Each line is a link target such as "pipe:[123]" or "anon_inode:[eventfd]". Targets of other
    // kinds, such as the script file the shell holds open, are not judged.
    for (std::string target; std::getline(lines, target);) {
        if (passed_on.count(target))
            continue;
        EXPECT_EQ(target.find("socket:"), std::string::npos) << target;
        EXPECT_EQ(target.find("eventfd"), std::string::npos) << target;
        if (target.rfind("pipe:", 0) == 0)
            ++pipes;
    }
    EXPECT_EQ(pipes, 2u) << curl.fd_list(); // its standard input and output, not the other two ends
}

TEST(http, request_pipes_stay_out_of_other_children)
{
    // Another thread starts a program (as the browser opener does) while a request
    // waits for its curl: the request's pipe ends must not be passed to it.
    const std::set<std::string> passed_on = inherited_by_every_child();
    fake_curl curl;
    // The fake sleeps for one second. The other child starts 300 ms into the request, which leaves
    // roughly 700 ms in which the request's pipes are still open.
    curl.flag("slow");
    curl.will_print("x\n200");
    temp_dir out;
    std::thread request([] { vessarine::net::http_request("GET", "https://127.0.0.1/", "", "", 5000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string list = (out / "fds").string();
    // $$ names the outer sh even inside the parentheses, so the list shows what that program was
    // given and not what the subshell opened.
    zorl::test::run_quietly({"sh", "-c", "(for f in /proc/$$/fd/*; do readlink \"$f\"; done) > " + list});
    // The thread must be joined before the fake curl goes, since it runs that script, and a thread
    // destroyed while still joinable ends the program.
    request.join();
    std::istringstream lines(slurp(list));
    for (std::string target; std::getline(lines, target);) {
        if (passed_on.count(target))
            continue;
        EXPECT_NE(target.rfind("pipe:", 0), 0u) << target;
    }
}

TEST(http, curl_output_and_exit_status)
{
    // A non-zero exit code discards the output even when it holds a body and a good status, as
    // "abc\n200" with code 6 shows. With code 0 the text after the last newline must give a status
    // other than 0, the number curl prints when it got no response.
    struct case_t {
        const char* name;
        std::string output;
        int code;
        std::optional<http_reply> expected;
    } cases[] = {
        {"body and status", "abc\n200", 0, http_reply{200, "abc"}},
        {"newlines kept, the last one splits", "a\nb\n\nc\n\n201", 0, http_reply{201, "a\nb\n\nc\n"}},
        {"status parsed like strtol", "x\n 404trailing", 0, http_reply{404, "x"}},
        {"empty body", "\n500", 0, http_reply{500, ""}},
        {"no such host", "abc\n200", 6, std::nullopt},
        {"time-out", "\n000", 28, std::nullopt},
        {"no newline", "abc200", 0, std::nullopt},
        {"nothing at all", "", 0, std::nullopt},
        {"status 0", "abc\n000", 0, std::nullopt},
        {"no digits", "abc\nxyz", 0, std::nullopt},
    };
    fake_curl curl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        curl.will_print(c.output, c.code);
        const auto reply = vessarine::net::http_request("GET", "https://127.0.0.1/", "", "", 1000);
        // Both sides must agree before either is opened; past the check on reply, expected is
        // known to hold a value too.
        ASSERT_EQ(reply.has_value(), c.expected.has_value());
        if (!reply)
            continue;
        EXPECT_EQ(reply->status, c.expected->status);
        EXPECT_EQ(reply->body, c.expected->body);
    }
}

TEST(http, curl_that_dies_is_no_answer)
{
    fake_curl curl;
    curl.will_print("abc\n200");
    // The kill comes after the input is read and before anything is printed, so the parent is left
    // with neither output nor a normal exit.
    curl.flag("die");
    EXPECT_FALSE(vessarine::net::http_request("GET", "https://127.0.0.1/", "", "", 1000));
}

TEST(http, curl_missing_from_path_is_no_answer)
{
    // An empty directory becomes the whole of PATH, so no curl can be found, not even the
    // system's.
    temp_dir empty;
    const std::string old = std::getenv("PATH");
    ::setenv("PATH", empty.path().c_str(), 1);
    const auto reply = vessarine::net::http_request("GET", "https://127.0.0.1/", "", "", 1000);
    ::setenv("PATH", old.c_str(), 1);
    EXPECT_FALSE(reply);
}

TEST(http, child_that_leaves_its_input_unread_does_not_end_the_program)
{
    // The body fills the pipe and the write fails with a broken pipe once the child
    // has gone; the default action of SIGPIPE would end this test program.
    fake_curl curl;
    curl.flag("skip_input");
    curl.will_print("fine\n200");
    // The body is 4 << 20, or 4194304 bytes, far more than a Linux pipe holds by default, so the
    // write is still unfinished when the child exits. The answer counts all the same.
    const auto reply =
        vessarine::net::http_request("POST", "https://127.0.0.1/", std::string(4 << 20, 'b'), "application/json", 1000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "fine");
}

TEST(http, curl_output_past_the_limit_fails)
{
    fake_curl curl;
    // 2 << 20 is 2097152 bytes. Output over the limit is refused whole, not cut short, even though
    // its status line says 200.
    std::string big(2 << 20, 'z');
    curl.will_print(big + "\n200");
    EXPECT_FALSE(vessarine::net::http_request("GET", "https://127.0.0.1/", "", "", 1000));
    // Just under the limit is read whole.
    big.resize(vessarine::net::curl_output_limit - 8);
    curl.will_print(big + "\n200");
    const auto reply = vessarine::net::http_request("GET", "https://127.0.0.1/", "", "", 1000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body.size(), big.size());
}

// ------------------------------------------------------------------ real curl, TLS

TEST(http, curl_over_tls_to_the_test_site)
{
    test_site site(test_site::transport::https);
    site.answer("GET", "/game/server.json", 200, "{\"host\":\"a\",\"port\":1}");
    site.answer("POST", "/game/token/refresh", 200, "{\"token\":\"t2\"}");
    site.answer("GET", "/missing", 404, "not here");
    site.answer("POST", "/missing", 404, "not here");

    // http_get gives the body alone, and only on success: the 404 further down yields nothing.
    // http_post_json returns the reply whatever its status, so its callers must look at the status
    // themselves.
    EXPECT_EQ(vessarine::net::http_get(site.url("/game/server.json"), 5000), "{\"host\":\"a\",\"port\":1}");
    const auto posted = vessarine::net::http_post_json(site.url("/game/token/refresh"), "{\"token\":\"t1\"}", 5000,
                                                       http_guard::credential);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    EXPECT_EQ(posted->body, "{\"token\":\"t2\"}");

    EXPECT_FALSE(vessarine::net::http_get(site.url("/missing"), 5000));
    const auto missing = vessarine::net::http_post_json(site.url("/missing"), "{}", 5000);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "not here");

    const auto seen = site.requests();
    // The site lists requests in the order they came, so the indexes below follow the calls above.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].header("User-Agent"), "Vessarine/1");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].path, "/game/token/refresh");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].body, "{\"token\":\"t1\"}");
}

TEST(http, curl_redirects_followed_only_without_a_credential_and_only_to_https)
{
    test_site site(test_site::transport::https);
    site.answer("GET", "/old", 302, "", {{"Location", "/new"}});
    // A 307 asks for the same method and body to be sent again, so following it would carry the
    // password on to /new.
    site.answer("POST", "/old", 307, "", {{"Location", "/new"}});
    site.answer("GET", "/new", 200, "moved here");
    site.answer("POST", "/new", 200, "moved here");
    site.answer("GET", "/plain", 302, "", {{"Location", "http://127.0.0.1:" + std::to_string(site.port()) + "/new"}});

    EXPECT_EQ(vessarine::net::http_get(site.url("/old"), 5000), "moved here");
    const auto kept =
        vessarine::net::http_post_json(site.url("/old"), "{\"password\":\"p\"}", 5000, http_guard::credential);
    ASSERT_TRUE(kept);
    // The redirect itself comes back as the reply, and the caller has to treat it as no success.
    EXPECT_EQ(kept->status, 307);
    EXPECT_EQ(site.requests().size(), 3u); // /old, /new, /old: the credential stayed put
    // "--proto =https" holds for redirects too.
    EXPECT_FALSE(vessarine::net::http_get(site.url("/plain"), 5000));
}

TEST(http, curl_refuses_a_certificate_it_does_not_trust)
{
    test_site site(test_site::transport::https);
    site.answer("GET", "/", 200, "secret");
    // This variable names the certificates the real curl trusts, the test site's among them.
    // Without it curl falls back on its usual ones, which don't vouch for the site.
    const std::string trusted = std::getenv("CURL_CA_BUNDLE");
    ::unsetenv("CURL_CA_BUNDLE");
    const auto reply = vessarine::net::http_get(site.url("/"), 5000);
    ::setenv("CURL_CA_BUNDLE", trusted.c_str(), 1);
    EXPECT_FALSE(reply);
    // The same request succeeds once the variable is back, so the refusal came from the
    // certificate and not from the site.
    EXPECT_EQ(vessarine::net::http_get(site.url("/"), 5000), "secret");
}

// ------------------------------------------------------------------ HTTP/1.0

TEST(http, plain_request_lines_and_headers)
{
    test_site site;
    // The Host header is expected to carry the port as well as the address.
    const std::string host = "127.0.0.1:" + std::to_string(site.port());
    site.answer("GET", "*", 200, "got");
    site.answer("POST", "*", 201, "made");

    EXPECT_EQ(vessarine::net::http_get(site.url("/a/b?x=1&y=two"), 2000), "got");
    // An address without a path is requested as "/", which seen[1] confirms.
    EXPECT_EQ(vessarine::net::http_get("http://" + host, 2000), "got");
    const auto empty_post = vessarine::net::http_request("POST", site.url("/p"), "", "", 2000);
    ASSERT_TRUE(empty_post);
    EXPECT_EQ(empty_post->status, 201);
    const auto json = vessarine::net::http_post_json(site.url("/j"), "{\"k\":\"v\"}", 2000);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->body, "made");

    const auto seen = site.requests();
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.version, "HTTP/1.0");
        EXPECT_EQ(r.header("Host"), host);
        EXPECT_EQ(r.header("User-Agent"), "Vessarine/1");
        EXPECT_EQ(r.header("Connection"), "close");
    }
    EXPECT_EQ(seen[0].path, "/a/b?x=1&y=two");
    EXPECT_FALSE(seen[0].header("Content-Length"));
    EXPECT_FALSE(seen[0].header("Content-Type"));
    EXPECT_EQ(seen[1].path, "/");
    // An empty POST still states its length, while a GET sends no length at all.
    EXPECT_EQ(seen[2].header("Content-Length"), "0");
    EXPECT_FALSE(seen[2].header("Content-Type"));
    // {"k":"v"} is nine bytes long.
    EXPECT_EQ(seen[3].header("Content-Length"), "9");
    EXPECT_EQ(seen[3].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[3].body, "{\"k\":\"v\"}");
}

TEST(http, plain_answers)
{
    struct case_t {
        const char* name;
        // The first blank line ends the headers and everything after it is body, later blank lines
        // included. Content-Length is not consulted: the case that claims 1 byte keeps all nine.
        std::string raw;
        std::optional<http_reply> expected;
    } cases[] = {
        {"no content", "HTTP/1.0 204 No Content\r\n\r\n", http_reply{204, ""}},
        {"body kept as sent, headers ignored", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n\x01\x02\r\n\r\nxyz",
         http_reply{200, "\x01\x02\r\n\r\nxyz"}},
        {"status 0 is an answer here", "HTTP/1.0 abc\r\n\r\nz", http_reply{0, "z"}},
        {"cut before the blank line", "HTTP/1.0 200 OK\r\nServer: x\r\n", std::nullopt},
        {"not HTTP", "SPAM/1.0 200 OK\r\n\r\nx", std::nullopt},
        {"shorter than a status line", "HTTP/1\r\n\r\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    test_site site;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.answer_raw("GET", "/r", c.raw);
        const auto reply = vessarine::net::http_request("GET", site.url("/r"), "", "", 2000);
        ASSERT_EQ(reply.has_value(), c.expected.has_value());
        if (!reply)
            continue;
        EXPECT_EQ(reply->status, c.expected->status);
        EXPECT_EQ(reply->body, c.expected->body);
    }
}

TEST(http, plain_failures_and_limits)
{
    test_site site;
    site.answer("GET", "/missing", 404, "not here");
    site.answer("POST", "/missing", 404, "not here");
    // The site waits 3 seconds before answering, ten times the 300 ms the request below allows.
    site.answer("GET", "/slow", 200, "late", {}, 3.0);
    site.answer("GET", "/big", 200, std::string(200000, 'q'));
    site.answer_close("GET", "/hang-up");

    EXPECT_FALSE(vessarine::net::http_get(site.url("/missing"), 2000));
    const auto missing = vessarine::net::http_post_json(site.url("/missing"), "{}", 2000);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "not here");

    EXPECT_FALSE(vessarine::net::http_get(site.url("/slow"), 300)); // the receive time-out
    EXPECT_FALSE(vessarine::net::http_get(site.url("/hang-up"), 2000));
    // Here an answer past the limit is cut and still returned, unlike curl's output, which fails.
    // The upper bound leaves 4096 bytes of slack above the limit.
    const auto big = vessarine::net::http_request("GET", site.url("/big"), "", "", 2000);
    ASSERT_TRUE(big);
    EXPECT_GE(big->body.size(), vessarine::net::http_answer_limit - 200); // headers take the rest
    EXPECT_LT(big->body.size(), vessarine::net::http_answer_limit + 4096);

    // The .invalid domain is reserved and never resolves, so this fails at the name lookup.
    EXPECT_FALSE(vessarine::net::http_get("http://no-such-host.invalid/", 2000));
    EXPECT_FALSE(vessarine::net::http_get("http://127.0.0.1:1/", 2000)); // nothing listens
}

TEST(http, guarded_plain_requests_stay_on_this_machine)
{
    test_site site;
    site.answer("GET", "/", 200, "here");
    const std::string port = std::to_string(site.port());
    // Connecting to 0.0.0.0 reaches this machine's loopback too, so only the guard
    // tells the two apart.
    EXPECT_EQ(vessarine::net::http_get("http://0.0.0.0:" + port + "/", 2000, http_guard::open), "here");
    // Both guards accept the loopback address and the name localhost in plain http, and refuse
    // other hosts.
    for (http_guard guard : {http_guard::secure, http_guard::credential}) {
        EXPECT_EQ(vessarine::net::http_get("http://127.0.0.1:" + port + "/", 2000, guard), "here");
        EXPECT_EQ(vessarine::net::http_get("http://localhost:" + port + "/", 2000, guard), "here");
        EXPECT_FALSE(vessarine::net::http_get("http://0.0.0.0:" + port + "/", 2000, guard));
    }
    EXPECT_EQ(site.requests().size(), 5u);
}

} // namespace

namespace {

TEST(http, answer_readers_survive_every_cut)
{
    // The body has a blank line of its own, so a reader that split at the last one instead of the
    // first would be caught.
    const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbody\r\n\r\nmore";
    zorl::test::for_each_cut(answer, [&](std::string_view cut) {
        const auto reply = vessarine::net::read_http10_answer(cut);
        // Only a cut that still holds the blank line after the headers is an answer.
        ASSERT_EQ(reply.has_value(), cut.find("\r\n\r\n") != std::string_view::npos);
        if (!reply)
            return;
        EXPECT_EQ(reply->status, 200);
        // The headers and their blank line take 45 bytes, so the body starts there. A cut answer
        // must give a beginning of "body\r\n\r\nmore", however short, with nothing lost or added.
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4).substr(0, reply->body.size()), reply->body);
    });
    const std::string output = "line one\nline two\n201";
    zorl::test::for_each_cut(output, [&](std::string_view cut) {
        const auto reply = vessarine::net::read_curl_output(cut);
        // A cut inside the status reads the digits it kept ("2", "20"); before them
        // the last newline splits off a text that is no status.
        const std::size_t newline = cut.rfind('\n');
        // At least one character must follow the newline and all must be digits. A cut ending in
        // "two\n" has no status; one ending in "two\n2" reads as status 2.
        const bool status_digits = newline != std::string_view::npos && newline + 1 < cut.size() &&
            cut.substr(newline + 1).find_first_not_of("0123456789") == std::string_view::npos;
        // A failed ASSERT leaves only this lambda, so the remaining cuts are still tried.
        ASSERT_EQ(reply.has_value(), status_digits);
        if (!reply)
            return;
        EXPECT_EQ(reply->body, std::string(cut.substr(0, newline)));
    });
}

TEST(http, status_numbers_do_not_wrap)
{
    // 4294967496 is 200 in 32 bits; held at the limit it is no success.
    const auto reply = vessarine::net::read_curl_output("x\n4294967496");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, INT32_MAX);
    // -4294967096 is -2^32 + 200 and would also wrap to 200, so the lower limit needs its own
    // check.
    const auto plain = vessarine::net::read_http10_answer("HTTP/1.0 -4294967096 x\r\n\r\n");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, INT32_MIN);
}

} // namespace
