// The loopback test website that every web test shares: tests/support/test_site.py
// run as a child process on 127.0.0.1, plain http or TLS with a self-signed
// certificate that this fixture makes with openssl and that curl trusts through
// CURL_CA_BUNDLE while the site lives. A test registers canned answers per method and
// path, runs the client's request, then reads what the site received.
//
// One site a test (construction starts it and waits until it listens; destruction
// stops it). Not thread-safe: set answers from the test's own thread.
#pragma once

#include "tests/support/paths.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace zorl::test {

class test_site {
public:
    enum class transport { http, https };

    // Throws std::runtime_error when the site does not come up.
    explicit test_site(transport kind = transport::http);
    ~test_site();
    test_site(const test_site&) = delete;
    test_site& operator=(const test_site&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", then path.
    std::string url(const std::string& path = "") const;
    // The certificate curl is told to trust (https only).
    const std::filesystem::path& certificate() const { return certificate_; }

    // Answers "<method> <path>" (path as sent, query included; "*" for any path)
    // with a status, a body and extra headers; delay_s waits before answering.
    void answer(const std::string& method, const std::string& path, int status, const std::string& body,
                const std::vector<std::pair<std::string, std::string>>& headers = {}, double delay_s = 0);
    // Sends these bytes as they are instead of a proper answer, then closes.
    void answer_raw(const std::string& method, const std::string& path, const std::string& bytes);
    // Closes the connection without answering.
    void answer_close(const std::string& method, const std::string& path);

    // Signs players in as a real site would (test_site.py's accounts): a new name
    // makes an account, a known one needs its password, and a token that has not
    // expired is traded for a fresh one. Its tokens are web tokens whose claims name
    // the login ("sub") and the time they were given and expire ("iat", "exp"), good
    // for `lifetime_s` (0: expired already). The file it keeps, whose "tokens" name
    // the account of every token given out, is returned.
    std::filesystem::path sign_in_accounts(long long lifetime_s = 7 * 24 * 3600);
    // Answers the store's on-sale document as test_site.py makes it from the skins
    // catalogue (the staged one unless another is named): every offer listed, all but
    // the last skin on sale, the last one waiting with a notice, a badge on the first.
    void store_on_sale(const std::filesystem::path& catalogue = {});

    struct request {
        std::string method;
        std::string path;
        std::string version;
        std::vector<std::pair<std::string, std::string>> headers; // in the order sent
        std::string body;
        // The value of the first header of that name (any letter case), if sent.
        std::optional<std::string> header(const std::string& name) const;
    };
    // Every request received so far, in order. A request is logged before it is
    // answered, so one the client has had an answer to is always there.
    std::vector<request> requests() const;

private:
    void write_routes() const;
    void shut();

    temp_dir dir_;
    transport kind_;
    uint16_t port_ = 0;
    pid_t child_ = -1;
    std::filesystem::path certificate_;
    std::optional<std::string> old_ca_bundle_;
    nlohmann::json routes_ = nlohmann::json::object();
};

// Runs a program (argv, searched on PATH) with standard output and error to
// /dev/null; its exit status, -1 when it could not start or did not end normally.
int run_quietly(const std::vector<std::string>& argv);

} // namespace zorl::test
