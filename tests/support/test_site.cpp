/*
 * Runs a small HTTP or HTTPS site as a python3 child process and steers it through files in one
 * directory. The constructor writes the routes, makes a certificate when https is asked for,
 * starts the child and waits for its port to appear in a file. Each call that sets an answer
 * changes routes_ and replaces the whole routes file, while requests() parses the request log
 * afresh. For https, CURL_CA_BUNDLE in this process points at the certificate until shut() puts
 * the old value back.
 */
#include "tests/support/test_site.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zorl::test {

namespace {

// Starts args[0], looked up on PATH, and returns its pid, which the caller must reap with waitpid,
// or -1 when the start failed. args must not be empty.
pid_t spawn(const std::vector<std::string>& args, bool quiet)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    // The pointers lead into args, which outlives the call; the const is cast away only because
    // posix_spawnp takes char*.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

// A file that is missing gives an empty string, which the constructor's wait loop reads as "no
// port yet".
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two digits make one byte, so "4a6f" becomes "Jo"; an odd digit at the end is dropped.
std::string from_hex(const std::string& hex)
{
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Each character one byte, as the site's "raw" answers take it.
std::string to_latin1_json_text(const std::string& raw)
{
    std::string utf8;
    for (unsigned char c : raw) {
        if (c < 0x80) {
            utf8.push_back(char(c));
        } else {
            // A byte from 0x80 up becomes two bytes of UTF-8: 0xe9 turns into c3 a9. The JSON
            // library throws when it dumps a string that is not valid UTF-8, so such bytes cannot
            // be stored as they are.
            utf8.push_back(char(0xc0 | (c >> 6)));
            utf8.push_back(char(0x80 | (c & 0x3f)));
        }
    }
    return utf8;
}

} // namespace

int run_quietly(const std::vector<std::string>& argv)
{
    const pid_t child = spawn(argv, true);
    if (child < 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal has no exit code and gives -1, like one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

test_site::test_site(transport kind) : kind_(kind)
{
    // Written before the child starts, so the file named by --routes is already there.
    write_routes();
    std::vector<std::string> args = {"python3",     (source_dir() / "tests" / "support" / "test_site.py").string(),
                                     "--port-file", (dir_ / "port").string(),
                                     "--routes",    (dir_ / "routes.json").string(),
                                     "--log",       (dir_ / "requests.log").string()};
    if (kind_ == transport::https) {
        certificate_ = dir_ / "site.crt";
        const auto key = dir_ / "site.key";
        const int made = run_quietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                      "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                      "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key.string(),
                                      "-out", certificate_.string()});
        if (made != 0)
            throw std::runtime_error("test_site: openssl could not make a certificate");
        args.insert(args.end(), {"--cert", certificate_.string(), "--key", key.string()});
        // Kept for shut(). Where the variable was not set, old_ca_bundle_ stays empty and shut()
        // unsets the variable again.
        if (const char* old = std::getenv("CURL_CA_BUNDLE"))
            old_ca_bundle_ = old;
        ::setenv("CURL_CA_BUNDLE", certificate_.c_str(), 1);
    }
    // Creates the log, or empties it, before the child starts; done later, this could wipe
    // requests already logged.
    std::ofstream(dir_ / "requests.log").flush();
    child_ = spawn(args, false);
    if (child_ < 0)
        throw std::runtime_error("test_site: could not start python3");

    // python3 can take many seconds to start on a machine busy with a parallel build.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
        const std::string text = read_file(dir_ / "port");
        if (!text.empty()) {
            port_ = uint16_t(std::stoi(text));
            return;
        }
        int status = 0;
        // A child that has exited will not write a port, so the wait ends early. waitpid has
        // reaped it here, and -1 keeps shut() from signalling a pid that may by then belong to
        // another process.
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The destructor does not run when the constructor throws, so the child and the environment
    // variable are dealt with here.
    shut();
    throw std::runtime_error("test_site: the site did not come up");
}

test_site::~test_site() { shut(); }

void test_site::shut()
{
    // The test matters beyond skipping work: kill with a pid of -1 would signal every process this
    // user may signal.
    if (child_ > 0) {
        ::kill(child_, SIGTERM);
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {}
        child_ = -1;
    }
    if (kind_ == transport::https) {
        if (old_ca_bundle_)
            ::setenv("CURL_CA_BUNDLE", old_ca_bundle_->c_str(), 1);
        else
            ::unsetenv("CURL_CA_BUNDLE");
        kind_ = transport::http; // restored once: the constructor may have given up already
    }
}

std::string test_site::url(const std::string& path) const
{
    return std::string(kind_ == transport::https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void test_site::answer(const std::string& method, const std::string& path, int status, const std::string& body,
                       const std::vector<std::pair<std::string, std::string>>& headers, double delay_s)
{
    nlohmann::json entry = {{"status", status}, {"body", body}, {"headers", nlohmann::json::object()}};
    // The headers form a JSON object, so a name given twice keeps only its last value.
    for (const auto& [name, value] : headers)
        entry["headers"][name] = value;
    if (delay_s > 0)
        entry["delay"] = delay_s;
    // The key is the method, a space and the path, as in "GET /store/on-sale.json"; a later answer
    // for the same key replaces the earlier one.
    routes_[method + " " + path] = entry;
    write_routes();
}

void test_site::answer_raw(const std::string& method, const std::string& path, const std::string& raw)
{
    routes_[method + " " + path] = {{"raw", to_latin1_json_text(raw)}};
    write_routes();
}

void test_site::answer_close(const std::string& method, const std::string& path)
{
    routes_[method + " " + path] = {{"close", true}};
    write_routes();
}

std::filesystem::path test_site::sign_in_accounts(long long lifetime_s)
{
    // Both sign-in routes name this one file. It is not created here; the caller gets its path.
    const std::filesystem::path file = dir_ / "accounts.json";
    for (const char* path : {"/game/password-sign-in", "/game/token/refresh"})
        routes_["POST " + std::string(path)] = {{"accounts", file.string()}, {"lifetime", lifetime_s}};
    write_routes();
    return file;
}

void test_site::store_on_sale(const std::filesystem::path& catalogue)
{
    // An empty path falls back to the catalogue under binary_dir().
    const std::filesystem::path file = catalogue.empty() ? binary_dir() / "assets/skins/catalog.json" : catalogue;
    routes_["GET /store/on-sale.json"] = {{"on_sale", file.string()}};
    write_routes();
}

void test_site::write_routes() const
{
    // Written aside and renamed, so the site never reads half a file.
    const auto temporary = dir_ / "routes.json.part";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rename. Both names are in the same directory, so the rename replaces the old
    // file in one step.
    std::ofstream(temporary) << routes_.dump();
    std::filesystem::rename(temporary, dir_ / "routes.json");
}

std::optional<std::string> test_site::request::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        // Header names are compared without regard to case, as in HTTP, and the first match wins.
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return std::nullopt;
}

std::vector<test_site::request> test_site::requests() const
{
    std::vector<request> out;
    std::istringstream lines(read_file(dir_ / "requests.log"));
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a half-written line parses to a discarded value, which is no
        // object. It is picked up by a later call, since each call reads the log from the start.
        const auto entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_object())
            continue; // a line the site is still writing
        request r;
        r.method = entry.at("method").get<std::string>();
        r.path = entry.at("path").get<std::string>();
        r.version = entry.at("version").get<std::string>();
        for (const auto& pair : entry.at("headers"))
            r.headers.emplace_back(pair.at(0), pair.at(1));
        // The log carries the body as hex, so bytes that are not valid text survive the JSON.
        r.body = from_hex(entry.at("body_hex").get<std::string>());
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace zorl::test
