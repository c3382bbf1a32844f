/*
 * Drives the steam wrapper against a scripted library, so its start, callback, ticket and purchase
 * handling can be tested without a Steam client. A test sets the environment variables that allow
 * a start, calls start, queues raw callback records and then pumps, which makes the wrapper take
 * and free them one by one. Results are read back through the wrapper's own getters, while the
 * script's counters and lists show which library calls were made. The variables must be in place
 * before start is called, and queued records have no effect until pump_callbacks runs.
 */
#include "game/net/steam.h"

#include "engine/console.h"
#include "tests/game/net/scoped_env.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

using vessarine::steam;
using vessarine::test::scoped_env;

// The Steam library as the tests script it: what init answers, the callbacks
// queued for the next pump, and a record of the calls that matter.
class scripted_steam final : public vessarine::steam_api {
public:
    // 0 lets start succeed; the failure test uses 2, together with a message.
    int init_result = 0;
    std::string init_message;
    // Handle given out by the next ticket request. Callbacks must carry the same number to be
    // accepted, and 0 stands for a refused request.
    std::uint32_t next_ticket = 7;
    const char* persona = "Ilse";
    const char* language = "german";
    // Each entry is a callback id and the raw bytes of its record. The wrapper is handed pointers
    // into these vectors, so nothing may be queued while a pump is running.
    std::vector<std::pair<int, std::vector<unsigned char>>> queued;

    int inits = 0, dispatch_inits = 0, frames = 0, frees = 0, shutdowns = 0;
    std::vector<std::uint32_t> cancelled;
    std::string last_identity;

    int init_flat(char (&message)[vessarine::steam_message_size]) override
    {
        ++inits;
        // strncpy pads with zeros, so a message shorter than the buffer arrives terminated. The
        // last byte of the buffer is not written here.
        std::strncpy(message, init_message.c_str(), vessarine::steam_message_size - 1);
        return init_result;
    }
    void manual_dispatch_init() override { ++dispatch_inits; }
    // An arbitrary number that run_frame expects back, which shows that the wrapper passes on the
    // pipe it was given.
    std::int32_t steam_pipe() override { return 3; }
    void run_frame(std::int32_t pipe) override
    {
        EXPECT_EQ(pipe, 3);
        ++frames;
    }
    bool next_callback(std::int32_t, vessarine::steam_callback& callback) override
    {
        if (taken_ < queued.size()) {
            // Before each record is handed out, every earlier one must have been freed: when the
            // third is asked for, taken_ is 2 and frees must be 2 as well.
            EXPECT_EQ(frees, static_cast<int>(taken_)) << "a callback taken before the last was freed";
            // Bound by reference, so the pointer set below refers to the bytes in queued and not
            // to a copy that ends with this call.
            const auto& [id, bytes] = queued[taken_++];
            callback = {id, bytes.data(), bytes.size()};
            return true;
        }
        // Reached once the queue has run dry. Resetting both counters together with the list lets
        // a test queue more records and pump again, with the free check starting from 0.
        queued.clear();
        taken_ = 0;
        frees = 0;
        return false;
    }
    void free_last_callback(std::int32_t) override { ++frees; }
    void shutdown() override { ++shutdowns; }
    std::uint32_t auth_ticket_for_web_api(const char* identity) override
    {
        last_identity = identity;
        return next_ticket;
    }
    void cancel_auth_ticket(std::uint32_t ticket) override { cancelled.push_back(ticket); }
    std::uint64_t steam_id() override { return 76561190000000001ull; }
    std::uint32_t app_id() override { return 480; }
    bool overlay_enabled() override { return true; }
    const char* persona_name() override { return persona; }
    const char* current_game_language() override { return language; }

    // Stores the record's bytes as the library would deliver them, so T must be trivially
    // copyable. A smaller size cuts the record short and a larger one pads it with zeros; the min
    // keeps the copy inside both the record and the vector.
    template <class T>
    void queue(int id, const T& record, std::size_t size = sizeof(T))
    {
        std::vector<unsigned char> bytes(size);
        std::memcpy(bytes.data(), &record, std::min(size, sizeof(T)));
        queued.emplace_back(id, std::move(bytes));
    }
    // Queues a ticket answer. claimed_length lets the length field disagree with the bytes really
    // given, for the malformed cases; without it the two agree. The ticket itself must fit into
    // response.bytes.
    void queue_ticket(std::uint32_t handle, std::int32_t result, std::vector<unsigned char> ticket,
                      std::optional<std::int32_t> claimed_length = std::nullopt)
    {
        vessarine::steam_web_ticket_response response;
        response.ticket = handle;
        response.result = result;
        response.length = claimed_length.value_or(static_cast<std::int32_t>(ticket.size()));
        // An empty vector may return a null data(), which memcpy must not be given even for a size
        // of 0.
        if (!ticket.empty())
            std::memcpy(response.bytes, ticket.data(), ticket.size());
        queue(vessarine::steam_web_ticket_callback, response);
    }
    void queue_purchase(std::uint64_t order, std::uint8_t authorised)
    {
        vessarine::steam_purchase_response response;
        response.order_id = order;
        response.authorised = authorised;
        queue(vessarine::steam_purchase_callback, response);
    }

private:
    // Index of the next record to hand out, which is also the number handed out so far in this
    // pump.
    std::size_t taken_ = 0;
};

// A wrapper that has already started, for tests about what comes after. The member order matters:
// both variables are set before the constructor body calls start, and the library is built before
// the wrapper that refers to it and destroyed after it.
struct started_steam {
    scripted_steam library;
    scoped_env app{"SteamAppId", "480"};
    scoped_env game{"SteamGameId", std::nullopt};
    steam wrapper{library};
    started_steam()
    {
        // Captures the line start prints, and ends with the constructor, so a test can still set
        // up a capture of its own.
        zorl::test::console_capture quiet;
        EXPECT_TRUE(wrapper.start());
    }
};

TEST(steam, without_the_environment_nothing_is_touched_and_answers_are_neutral)
{
    scoped_env app("SteamAppId", std::nullopt);
    // Both variables are cleared, because either one alone is enough to start and the machine
    // running the tests may have them set.
    scoped_env game("SteamGameId", std::nullopt);
    scripted_steam library;
    steam wrapper(library);
    EXPECT_FALSE(wrapper.start());
    EXPECT_EQ(library.inits, 0);
    EXPECT_FALSE(wrapper.running());
    EXPECT_EQ(wrapper.persona_name(), "");
    EXPECT_EQ(wrapper.game_language(), "english");
    EXPECT_EQ(wrapper.app_id(), 0u);
    EXPECT_EQ(wrapper.user_id(), 0u);
    EXPECT_FALSE(wrapper.overlay_enabled());
    wrapper.pump_callbacks();
    EXPECT_EQ(library.frames, 0);
    // With Steam not running, the request fails at once instead of waiting for a callback that
    // cannot come, and the library is never asked.
    wrapper.request_web_ticket(vessarine::steam_site_identity);
    EXPECT_EQ(wrapper.web_ticket_state(), steam::ticket_failed);
    EXPECT_TRUE(library.last_identity.empty());
}

TEST(steam, starts_once_from_either_variable_and_says_so)
{
    for (const char* variable : {"SteamAppId", "SteamGameId"}) {
        scoped_env app("SteamAppId", std::nullopt);
        scoped_env game("SteamGameId", std::nullopt);
        // Declared last and so destroyed first: it puts back the cleared state, and then app or
        // game restores the value from before the test.
        scoped_env set(variable, ""); // an empty value counts as set
        scripted_steam library;
        steam wrapper(library);
        zorl::test::console_capture console;
        EXPECT_TRUE(wrapper.start());
        // The second call reports success without another init or another printed line, as the
        // exact console text and the count of 1 below show.
        EXPECT_TRUE(wrapper.start());
        EXPECT_EQ(console.text(),
                  zorl::console_format(zorl::console_colour::green,
                                       {"vessarine-vevoze: running through Steam as", "Ilse", "in app", "480"}));
        EXPECT_EQ(library.inits, 1) << variable;
        EXPECT_EQ(library.dispatch_inits, 1);
        EXPECT_EQ(wrapper.persona_name(), "Ilse");
        EXPECT_EQ(wrapper.game_language(), "german");
        EXPECT_EQ(wrapper.user_id(), 76561190000000001ull);
        EXPECT_TRUE(wrapper.overlay_enabled());
    }
}

TEST(steam, a_failed_start_prints_steams_message_and_keeps_the_neutral_answers)
{
    scoped_env app("SteamAppId", "480");
    scripted_steam library;
    library.init_result = 2;
    library.init_message = "no Steam client is running";
    steam wrapper(library);
    zorl::test::console_capture console;
    EXPECT_FALSE(wrapper.start());
    EXPECT_EQ(console.text(),
              zorl::console_format(zorl::console_colour::red,
                                   {"vessarine-vevoze: Steam did not start:", "no Steam client is running"}));
    EXPECT_EQ(wrapper.start_message(), "no Steam client is running");
    EXPECT_FALSE(wrapper.running());
    // Manual dispatch is set up only after a successful init, so a failed start must not get that
    // far.
    EXPECT_EQ(library.dispatch_inits, 0);
}

TEST(steam, this_machine_has_no_steam_library_and_the_game_runs_on)
{
    scoped_env app("SteamAppId", "480");
    // Built without a scripted library, so start goes to the real one and the test holds only
    // where that cannot start. The reason given depends on the machine, which is why only the
    // fixed part of the message is compared.
    steam wrapper;
    zorl::test::console_capture console;
    EXPECT_FALSE(wrapper.start());
    EXPECT_NE(console.text().find("Steam did not start:"), std::string::npos);
    EXPECT_FALSE(wrapper.start_message().empty());
    EXPECT_EQ(wrapper.game_language(), "english");
}

TEST(steam, null_or_empty_answers_become_neutral_texts)
{
    started_steam s;
    // Changed after start on purpose: the wrapper asks the library on each call and does not keep
    // the names it saw at the start.
    s.library.persona = nullptr;
    s.library.language = "";
    EXPECT_EQ(s.wrapper.persona_name(), "");
    EXPECT_EQ(s.wrapper.game_language(), "english");
    s.library.language = nullptr;
    EXPECT_EQ(s.wrapper.game_language(), "english");
}

TEST(steam, a_web_ticket_arrives_as_lower_case_hex)
{
    started_steam s;
    s.wrapper.request_web_ticket(vessarine::steam_site_identity);
    EXPECT_EQ(s.library.last_identity, "vessarine-site");
    EXPECT_EQ(s.wrapper.web_ticket_state(), steam::ticket_waiting);
    // The bytes check that each gives two digits, 0x0a with its leading zero, and that a zero byte
    // does not end the text.
    s.library.queue_ticket(7, 1, {0x0a, 0xff, 0x00});
    s.wrapper.pump_callbacks();
    EXPECT_EQ(s.wrapper.web_ticket_state(), steam::ticket_ready);
    // Taking the ticket also clears it, so the state goes back to ticket_none and a second take
    // gets an empty text.
    EXPECT_EQ(s.wrapper.take_web_ticket(), "0aff00");
    EXPECT_EQ(s.wrapper.web_ticket_state(), steam::ticket_none);
    EXPECT_EQ(s.wrapper.take_web_ticket(), "");
}

TEST(steam, a_ticket_for_a_cancelled_handle_is_ignored)
{
    started_steam s;
    s.wrapper.request_web_ticket("vessarine-site");
    // The second request cancels handle 7 and waits for 8. An answer for 7 can still arrive
    // afterwards, and it must neither fill the ticket nor end the wait.
    s.library.next_ticket = 8;
    s.wrapper.request_web_ticket("vessarine-site");
    EXPECT_EQ(s.library.cancelled, std::vector<std::uint32_t>{7});
    s.library.queue_ticket(7, 1, {1, 2, 3});
    s.wrapper.pump_callbacks();
    EXPECT_EQ(s.wrapper.web_ticket_state(), steam::ticket_waiting);
    EXPECT_EQ(s.wrapper.take_web_ticket(), "");

    // Taken while still waiting: the state drops to 0, and the callback for the
    // current handle still fills it afterwards.
    s.library.queue_ticket(8, 1, {0xab});
    s.wrapper.pump_callbacks();
    EXPECT_EQ(s.wrapper.web_ticket_state(), steam::ticket_ready);
    EXPECT_EQ(s.wrapper.take_web_ticket(), "ab");
}

TEST(steam, refused_failed_empty_and_oversized_tickets_fail)
{
    struct row {
        const char* what;
        std::int32_t result;
        std::vector<unsigned char> bytes;
        // Length to write into the record when it should differ from the real number of bytes.
        std::optional<std::int32_t> claimed;
    };
    const row rows[] = {
        {"result not 1", 2, {1, 2}, std::nullopt},
        {"no bytes", 1, {}, std::nullopt},
        {"negative length", 1, {1}, -4},
        {"longer than the buffer", 1, {1, 2, 3}, static_cast<std::int32_t>(vessarine::steam_web_ticket_capacity) + 1},
    };
    for (const auto& r : rows) {
        // A new wrapper for each row, so a failed state left by one row cannot make the next one
        // pass.
        started_steam s;
        s.wrapper.request_web_ticket("vessarine-site");
        s.library.queue_ticket(7, r.result, r.bytes, r.claimed);
        s.wrapper.pump_callbacks();
        EXPECT_EQ(s.wrapper.web_ticket_state(), steam::ticket_failed) << r.what;
        EXPECT_EQ(s.wrapper.take_web_ticket(), "") << r.what;
    }

    started_steam refused;
    // A handle of 0 means no callback will follow, so the state is ticket_failed straight away,
    // with no pump in between.
    refused.library.next_ticket = 0;
    refused.wrapper.request_web_ticket("vessarine-site");
    EXPECT_EQ(refused.wrapper.web_ticket_state(), steam::ticket_failed);
}

TEST(steam, a_full_size_ticket_is_read_whole_and_a_short_record_is_not_read_past)
{
    started_steam s;
    s.wrapper.request_web_ticket("vessarine-site");
    // Exactly the capacity is still accepted; the oversized row above claims one byte more and
    // fails. The expected text has two characters for each byte.
    std::vector<unsigned char> full(vessarine::steam_web_ticket_capacity, 0x5c);
    s.library.queue_ticket(7, 1, full);
    s.wrapper.pump_callbacks();
    std::string expected;
    for (std::size_t i = 0; i < full.size(); ++i)
        expected += "5c";
    EXPECT_EQ(s.wrapper.take_web_ticket(), expected);

    // A record cut short of its claimed bytes: failed, nothing read beyond it.
    s.wrapper.request_web_ticket("vessarine-site");
    vessarine::steam_web_ticket_response response;
    response.ticket = 7;
    response.result = 1;
    response.length = 64;
    // The record ends 8 bytes into the ticket while its length field says 64. The length must
    // therefore be checked against the size of the delivered record, not only against the
    // capacity.
    s.library.queue(vessarine::steam_web_ticket_callback, response,
                    offsetof(vessarine::steam_web_ticket_response, bytes) + 8);
    s.wrapper.pump_callbacks();
    EXPECT_EQ(s.wrapper.web_ticket_state(), steam::ticket_failed);
}

TEST(steam, purchase_answers_queue_oldest_first_and_other_callbacks_are_freed_unread)
{
    started_steam s;
    // This order number is beyond 2^53: passed through a double it would come out as
    // 9000000000000000000, so the comparison below shows that all 64 bits survive.
    s.library.queue_purchase(9000000000000000001ull, 1);
    // Placed between the two purchases, so the free check made before the third record also proves
    // that this unknown callback was freed.
    s.library.queue(4711, 0);
    s.library.queue_purchase(42, 0);
    s.wrapper.pump_callbacks();
    EXPECT_EQ(s.library.frames, 1);
    const auto first = s.wrapper.next_purchase_answer();
    const auto second = s.wrapper.next_purchase_answer();
    // ASSERT rather than EXPECT, as the lines below dereference both answers.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->order, 9000000000000000001ull);
    EXPECT_TRUE(first->authorised);
    EXPECT_EQ(second->order, 42u);
    // A purchase that was not authorised is still queued as an answer, so the caller learns about
    // the refusal.
    EXPECT_FALSE(second->authorised);
    EXPECT_FALSE(s.wrapper.next_purchase_answer());
}

TEST(steam, shutting_down_cancels_the_ticket_once)
{
    started_steam s;
    s.wrapper.request_web_ticket("vessarine-site");
    s.wrapper.shut_down();
    // The second call must do nothing: the ticket appears once in the cancelled list and the
    // library is shut down once. After that the getters give the same neutral answers as before a
    // start.
    s.wrapper.shut_down();
    EXPECT_EQ(s.library.cancelled, std::vector<std::uint32_t>{7});
    EXPECT_EQ(s.library.shutdowns, 1);
    EXPECT_FALSE(s.wrapper.running());
    EXPECT_EQ(s.wrapper.persona_name(), "");
}

} // namespace
