// The website call that finishes a Google Play purchase, run in the background.
// The store owns one; on this platform Google Play never becomes available, so
// the store does not reach it, but the call is whole. Main thread only; the
// rules of steam_site apply (one call at a time, destruction waits).
#pragma once

#include "game/net/http.h"

#include <cstdint>
#include <future>
#include <optional>
#include <string>

namespace vessarine::net {

inline constexpr std::int32_t play_site_timeout_ms = 30000;

class play_site {
public:
    struct answer {
        bool agreed = false;    // status 200
        std::string error;      // for the player when not agreed
        bool completed = false; // "state" was "completed"
        std::string token;      // a fresh web token; empty when none came
        std::string product;    // the product the finish was for
    };

    play_site() = default;
    ~play_site();
    play_site(const play_site&) = delete;
    play_site& operator=(const play_site&) = delete;

    void set_site(const std::string& site);
    // purchase: the text that identifies the Google Play purchase.
    void finish(const std::string& token, const std::string& product, const std::string& purchase);
    bool busy() const;
    std::optional<answer> take_answer();

    // The task of a finish: posts the body and reads the website's answer.
    static answer run_finish(const std::string& url, const std::string& body, const std::string& product);
    // What the website's reply (none: it could not be reached) says to the finish.
    static answer read_answer(const std::optional<http_reply>& reply, const std::string& product);

private:
    std::string site_;
    std::future<answer> pending_;
};

} // namespace vessarine::net
