/*
 * Posts a purchase as JSON from a background task and turns the reply into an answer for the main
 * thread. finish builds the address and body, starts run_finish and keeps its future in pending_,
 * which busy and take_answer consult; run_finish passes the reply to read_answer. The task works
 * on captured copies, not on the object's members.
 */
#include "game/net/play_site.h"

#include "game/net/http.h"
#include "game/net/site_address.h"
#include "game/net/site_task.h"

#include <nlohmann/json.hpp>

namespace vessarine::net {

namespace {

constexpr const char* unreachable =
    "The website could not be reached. What you bought is kept: open the store again in a moment.";

// A missing member passes, a present one must have the given type: for "error" as a string, {} is
// accepted and {"error": 5} is not.
bool member_is(const nlohmann::json& object, const char* name, nlohmann::json::value_t type)
{
    const auto member = object.find(name);
    return member == object.end() || member->type() == type;
}

} // namespace

play_site::~play_site() { finish_site_task(pending_); }

void play_site::set_site(const std::string& site) { site_ = trim_site(site); }

void play_site::finish(const std::string& token, const std::string& product, const std::string& purchase)
{
    // Deals with the earlier call before its future is replaced below; an answer not taken by then
    // is lost.
    finish_site_task(pending_);
    answer fallback;
    fallback.product = product;
    fallback.error = unreachable;
    pending_ = start_site_task([url = site_ + "/game/play/finish",
                                body = compact_json({{"token", token}, {"product", product}, {"purchase", purchase}}),
                                product] { return run_finish(url, body, product); },
                               std::move(fallback));
}

bool play_site::busy() const { return site_task_busy(pending_); }

std::optional<play_site::answer> play_site::take_answer() { return take_site_answer(pending_); }

play_site::answer play_site::run_finish(const std::string& url, const std::string& body, const std::string& product)
{
    // The body carries a token, hence the credential guard: no plain http beyond loopback, no
    // redirects followed.
    return read_answer(http_post_json(url, body, play_site_timeout_ms, http_guard::credential), product);
}

play_site::answer play_site::read_answer(const std::optional<http_reply>& reply, const std::string& product)
{
    answer result;
    result.product = product;
    if (!reply) {
        result.error = unreachable;
        return result;
    }
    // With false as the third argument, malformed text yields a discarded value instead of an
    // exception, and is_object then rejects it.
    const auto json = nlohmann::json::parse(reply->body, nullptr, false);
    using type = nlohmann::json::value_t;
    // The types must be checked before the value calls below, which throw when a member exists
    // with another type.
    const bool readable = json.is_object() &&
        (reply->status != 200 ? member_is(json, "error", type::string)
                              : member_is(json, "token", type::string) && member_is(json, "state", type::string));
    if (!readable) {
        result.error = "The website answered with something unexpected.";
        return result;
    }
    if (reply->status == 200) {
        result.agreed = true;
        result.token = json.value("token", "");
        // A missing "state" leaves completed false although agreed is true, so a 200 with {} means
        // agreed, not completed, and no token.
        result.completed = json.value("state", "") == "completed";
    } else {
        result.error = json.value("error", "The website refused.");
    }
    return result;
}

} // namespace vessarine::net
