// The scripted game session of the loopback game server.
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"

#include <utility>

namespace zorl::test {

void session_log::add(bytes frame)
{
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(frame));
    }
    // The lock is already released here, so a woken waiter can take the mutex at once instead of
    // blocking on it again.
    changed_.notify_all();
}

// Counts what the log holds, not what arrives after the call: with two requests logged, waiting
// for 2 returns true at once. The condition is checked before sleeping, so an earlier add() is not
// missed. False means the limit passed with fewer than n.
bool session_log::wait_requests(std::size_t n, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= n; });
}

// Returns a copy, so a test can walk through it while the server goes on adding.
std::vector<bytes> session_log::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<game_hello> session_log::hello() const
{
    std::lock_guard lock(mutex_);
    return hello_;
}

void session_log::set_hello(std::optional<game_hello> h)
{
    std::lock_guard lock(mutex_);
    hello_ = std::move(h);
}

void session_log::send(bytes body)
{
    std::lock_guard lock(mutex_);
    outgoing_.push_back(std::move(body));
}

// The swap empties the queue in the same lock, so a body is handed out once, and the caller sends
// without holding the mutex.
std::vector<bytes> session_log::take_outgoing()
{
    std::lock_guard lock(mutex_);
    std::vector<bytes> out;
    out.swap(outgoing_);
    return out;
}

void session_log::hold_hero_lists(bool held)
{
    std::lock_guard lock(mutex_);
    hero_lists_held_ = held;
}

bool session_log::hero_lists_held() const
{
    std::lock_guard lock(mutex_);
    return hero_lists_held_;
}

void session_log::hang_up()
{
    std::lock_guard lock(mutex_);
    hang_up_ = true;
}

bool session_log::take_hang_up()
{
    std::lock_guard lock(mutex_);
    // Reads and clears in one step: one hang_up() closes one connection, and a client that
    // connects again is not cut off by the old request.
    return std::exchange(hang_up_, false);
}

std::vector<bytes> session_world_bodies(bool burst)
{
    // "entered world" must stay first: the setup messages act on that world, and live_session
    // replaces front() to change the level.
    std::vector<bytes> out{entered_world_message().body};
    for (const server_message& m : world_setup_messages())
        out.push_back(m.body);
    if (burst) {
        for (const server_message& m : every_server_kind()) {
            // The burst plays the world, not a second sign-in.
            if (m.kind == message_kind::welcome || m.kind == message_kind::logged_in ||
                m.kind == message_kind::character_list || m.kind == message_kind::entered_world) {
                continue;
            }
            out.push_back(m.body);
        }
    }
    return out;
}

test_game_server::script scripted_session(std::shared_ptr<session_log> log, bool burst)
{
    return [log, burst](test_game_server::peer& peer) {
        log->set_hello(peer.read_hello());
        const std::vector<server_message> sign_in = sign_in_messages();
        peer.send_frame(sign_in[0].body); // welcome
        while (auto frame = peer.read_frame(std::chrono::seconds(30))) {
            if (frame->empty())
                continue;
            const auto kind = message_kind((*frame)[0]);
            // Pings are left out of the log, so the request counts tests wait for do not depend on
            // timing.
            if (kind == message_kind::ping)
                continue;
            log->add(*frame);
            if (kind == message_kind::login || kind == message_kind::login_token) {
                peer.send_frame(sign_in[1].body);
                peer.send_frame(sign_in[2].body);
            } else if (kind == message_kind::enter_world) {
                // The framed bodies are joined into one buffer and sent in a single call, so the
                // client can find many messages waiting at once.
                bytes all;
                for (const bytes& body : session_world_bodies(burst)) {
                    const bytes framed = frame_of(body);
                    all.insert(all.end(), framed.begin(), framed.end());
                }
                peer.send_bytes(all); // one burst
            } else if (kind == message_kind::market_browse && frame->size() == 2) {
                peer.send_frame(market_page_message((*frame)[1] != 0).body);
            }
        }
    };
}

test_game_server::script live_session(std::shared_ptr<session_log> log, std::string level)
{
    return [log, level](test_game_server::peer& peer) {
        log->set_hello(peer.read_hello());
        const std::vector<server_message> sign_in = sign_in_messages();
        peer.send_frame(sign_in[0].body); // welcome
        bool list_owed = false;           // a sign-in whose hero list is held back
        // One thread both sends and reads here, so each pass deals with the hang-up, the owed list
        // and the queued bodies before it listens.
        while (!peer.stopping() && !peer.closed()) {
            if (log->take_hang_up()) {
                peer.close();
                return;
            }
            if (list_owed && !log->hero_lists_held()) {
                peer.send_frame(sign_in[2].body);
                list_owed = false;
            }
            for (const bytes& body : log->take_outgoing())
                peer.send_frame(body);
            // The short wait bounds how long a queued body or a hang-up sits while the client is
            // silent: about 10 ms. No frame just means another pass.
            const auto frame = peer.read_frame(std::chrono::milliseconds(10));
            if (!frame || frame->empty())
                continue;
            const auto kind = message_kind((*frame)[0]);
            if (kind == message_kind::ping)
                continue;
            log->add(*frame);
            if (kind == message_kind::login || kind == message_kind::login_token) {
                peer.send_frame(sign_in[1].body);
                // The hold is looked at when the sign-in arrives, so a test sets it before logging
                // in. Lifting it lets a later pass send the list.
                list_owed = log->hero_lists_held();
                if (!list_owed)
                    peer.send_frame(sign_in[2].body);
            } else if (kind == message_kind::enter_world) {
                std::vector<bytes> bodies = session_world_bodies(false);
                if (!level.empty())
                    bodies.front() = entered_world_body(own_unit, "Ardo", "rogue", level);
                for (const bytes& body : bodies)
                    peer.send_frame(body);
            }
        }
    };
}

} // namespace zorl::test
