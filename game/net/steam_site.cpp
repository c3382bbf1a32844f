/*
 * Carries out the website's Steam calls one at a time. Each public call builds a JSON body and
 * passes it to ask, which starts run_ask on its own thread and keeps the future in pending_.
 * run_ask posts the body, and read_answer turns the reply, or the lack of one, into an answer that
 * the main thread polls for and takes once. Failures travel as error text inside the answer, so
 * callers have one path for every outcome.
 */
#include "game/net/steam_site.h"

#include "game/net/http.h"
#include "game/net/site_address.h"
#include "game/net/site_task.h"

#include <nlohmann/json.hpp>

namespace vessarine::net {

namespace {

constexpr const char* steam_unreachable = "The website could not be reached.";
constexpr const char* unexpected = "The website answered with something unexpected.";

// A member that is there must have the type the client reads it as.
bool steam_member_is(const nlohmann::json& object, const char* name, nlohmann::json::value_t type)
{
    // An absent member passes, since the reads further down supply defaults; a member that is
    // present but null does not pass as a string or boolean.
    const auto member = object.find(name);
    return member == object.end() || member->type() == type;
}

// An order number: one to twenty decimal digits that fit in 64 bits, nothing else
// (no sign, no spaces, no trailing text).
std::optional<std::uint64_t> order_number(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With number at 1844674407370955161, a digit of 5
        // passes and gives the largest 64-bit value, while a 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (number > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

} // namespace

steam_site::~steam_site() { finish_site_task(pending_); }

void steam_site::set_site(const std::string& site) { site_ = trim_site(site); }

void steam_site::sign_in(const std::string& ticket, const std::string& persona, bool create)
{
    ask(answer::sign_in, "/game/steam/sign-in",
        compact_json({{"ticket", ticket}, {"persona", persona}, {"create", create}}));
}

void steam_site::link(const std::string& token, const std::string& ticket)
{
    ask(answer::link, "/game/steam/link", compact_json({{"token", token}, {"ticket", ticket}}));
}

void steam_site::buy(const std::string& token, const std::string& product, const std::string& language)
{
    ask(answer::buy, "/game/steam/buy", compact_json({{"token", token}, {"product", product}, {"language", language}}));
}

void steam_site::finish(const std::string& token, std::uint64_t order, bool authorised)
{
    // The order goes out as decimal text, the same form order_number accepts, so no JSON reader
    // can round a large 64-bit number.
    ask(answer::finish, "/game/steam/finish",
        compact_json({{"token", token}, {"order", std::to_string(order)}, {"authorised", authorised}}));
}

void steam_site::ask(enum answer::kind kind, const std::string& path, const std::string& body)
{
    // Must come before pending_ is assigned: it waits out the earlier call and discards an answer
    // nobody took.
    finish_site_task(pending_);
    answer fallback;
    fallback.kind = kind;
    fallback.error = steam_unreachable;
    // The address is joined here on the calling thread and captured by value, and run_ask is
    // static, so the task never reads site_ or any other member. The fallback is used only when no
    // thread could be started.
    pending_ =
        start_site_task([kind, url = site_ + path, body] { return run_ask(kind, url, body); }, std::move(fallback));
}

bool steam_site::busy() const { return site_task_busy(pending_); }

std::optional<steam_site::answer> steam_site::take_answer() { return take_site_answer(pending_); }

steam_site::answer steam_site::run_ask(enum answer::kind kind, const std::string& url, const std::string& body)
{
    return read_answer(kind, http_post_json(url, body, steam_site_timeout_ms, http_guard::credential));
}

steam_site::answer steam_site::read_answer(enum answer::kind kind, const std::optional<http_reply>& reply)
{
    answer result;
    result.kind = kind;
    if (!reply) {
        result.error = steam_unreachable;
        return result;
    }
    // With exceptions turned off, broken JSON yields a discarded value, which fails the is_object
    // test below and is reported as unexpected.
    const auto json = nlohmann::json::parse(reply->body, nullptr, false);
    using type = nlohmann::json::value_t;
    // Only the members the client reads are held to their types: "error" on a
    // refusal; "token", "state" and "unknown" on an agreement ("order" has its own rule).
    const bool readable = json.is_object() &&
        (reply->status != 200 ? steam_member_is(json, "error", type::string)
                              : steam_member_is(json, "token", type::string) &&
                 steam_member_is(json, "state", type::string) && steam_member_is(json, "unknown", type::boolean));
    if (!readable) {
        result.error = unexpected;
        return result;
    }
    if (reply->status != 200) {
        // value() throws when a member has another type than its default, so this read and those
        // below rely on the readable check above. Its default text serves a refusal without an
        // "error" member.
        result.error = json.value("error", "The website refused.");
        return result;
    }
    result.agreed = true;
    result.token = json.value("token", "");
    // Replies without an order are normal for calls that concern no purchase. One that is present
    // but malformed, even as a plain JSON number, withdraws the agreement, while a token read
    // above stays in the answer.
    if (json.contains("order")) {
        if (const auto order = order_number(json["order"])) {
            result.order = *order;
        } else {
            result.agreed = false;
            result.error = "The website named no purchase.";
        }
    }
    result.completed = json.value("state", "") == "completed";
    result.first_time = json.value("unknown", false);
    return result;
}

} // namespace vessarine::net
