// The website calls of the Steam flow, each run in the background: sign in with
// a Steam web ticket, link the Steam account to a website account, start a
// purchase, and finish it once Steam has the user's answer. The front screen
// owns one (sign in, link), the store another (buy, finish).
//
// Main thread only. One call at a time: a new call first waits for the one
// before (blocking the caller), whose answer, if nobody took it, is dropped. The
// task of a call touches only its own copies; its answer comes back through the
// future. Destruction waits for a running call.
#pragma once

#include "game/net/http.h"

#include <cstdint>
#include <future>
#include <optional>
#include <string>

namespace vessarine::net {

inline constexpr std::int32_t steam_site_timeout_ms = 15000;

class steam_site {
public:
    struct answer {
        enum kind : std::int32_t { sign_in = 0, link = 1, buy = 2, finish = 3 };
        enum kind kind = sign_in;
        bool agreed = false;     // status 200, and a readable order when one was named
        std::string error;       // for the player when not agreed
        std::string token;       // a fresh web token; empty when none came
        std::uint64_t order = 0; // Steam's order number of a purchase
        bool completed = false;  // "state" was "completed"
        bool first_time = false; // the website knows no account for this Steam user yet
    };

    steam_site() = default;
    ~steam_site();
    steam_site(const steam_site&) = delete;
    steam_site& operator=(const steam_site&) = delete;

    void set_site(const std::string& site);
    const std::string& site() const { return site_; }

    // ticket: the Steam web ticket in lower-case hexadecimal.
    void sign_in(const std::string& ticket, const std::string& persona, bool create);
    void link(const std::string& token, const std::string& ticket);
    void buy(const std::string& token, const std::string& product, const std::string& language);
    void finish(const std::string& token, std::uint64_t order, bool authorised);
    void ask(enum answer::kind kind, const std::string& path, const std::string& body);

    // True while a call's task has not finished.
    bool busy() const;
    // A finished call's answer, once; nothing while it runs or when none was made.
    std::optional<answer> take_answer();

    // The task of one call: posts the body and reads the website's answer.
    static answer run_ask(enum answer::kind kind, const std::string& url, const std::string& body);
    // What the website's reply (none: it could not be reached) says to the call.
    static answer read_answer(enum answer::kind kind, const std::optional<http_reply>& reply);

private:
    std::string site_;
    std::future<answer> pending_;
};

} // namespace vessarine::net
