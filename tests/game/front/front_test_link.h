// Stand-ins for the front screen's client and Steam wrapper: a client that a test
// moves through the connection states and that records every request it is asked
// to send, and a Steam wrapper whose web ticket the test answers.
#pragma once

#include "game/front/front_link.h"

#include <string>
#include <vector>

namespace front_test {

// The getters read back the public fields below, so a test sets a situation by assigning them.
// Only connect() and stop() move the state by themselves.
class fake_link : public vessarine::front_link {
public:
    using state_t = vessarine::net::connection_state;

    state_t state() const override { return st; }
    bool welcomed() const override { return greeted; }
    std::string last_error() const override { return error; }
    std::uint64_t error_count() const override { return errors; }
    const std::vector<vessarine::net::character_entry>& characters() const override { return heroes; }
    bool characters_received() const override { return heroes_received; }
    std::vector<vessarine::net::boost> boosts_owned() const override { return boosts; }
    void connect(const std::string& host, int port) override
    {
        sent.push_back("connect " + host + " " + std::to_string(port));
        // The link stays in connecting until the test assigns st, because nothing here finishes
        // the connection.
        st = state_t::connecting;
        // Only the text goes. The errors count keeps its value, so a caller that compares counts
        // does not take a new connection for a new refusal.
        error.clear();
    }
    void stop() override
    {
        sent.push_back("stop");
        st = state_t::offline;
    }
    void send_login(const std::string& name, const std::string& password) override
    {
        sent.push_back("login " + name + " " + password);
    }
    void send_create_account(const std::string& name, const std::string& password) override
    {
        sent.push_back("create account " + name + " " + password);
    }
    void send_login_token(const std::string& token) override { sent.push_back("login token " + token); }
    void send_create_character(const std::string& name, const std::string& side, const std::string& calling) override
    {
        sent.push_back("create character " + name + " " + side + " " + calling);
    }
    void send_enter_world(std::uint64_t id) override { sent.push_back("enter world " + std::to_string(id)); }
    void send_redeem_boost(const std::string& boost, std::uint64_t id) override
    {
        sent.push_back("redeem boost " + boost + " " + std::to_string(id));
    }

    // The server's refusal: a new error text (even one that reads like the last).
    void refuse(const std::string& text)
    {
        error = text;
        // The count is what tells two equal texts apart: refusing twice with "no" leaves error the
        // same but takes errors from 0 to 2. The connection state is left as it was.
        ++errors;
    }
    void add_hero(std::uint64_t id, const std::string& name, const std::string& side, const std::string& calling,
                  std::uint32_t level, const std::string& level_name = "greenvale")
    {
        vessarine::net::character_entry hero;
        hero.id = id;
        hero.name = name;
        hero.side = side;
        hero.class_name = calling;
        hero.level = level;
        hero.level_name = level_name;
        heroes.push_back(hero);
    }
    std::vector<std::string> take_sent()
    {
        // Moving the list out and then clearing it gives each call just the requests made since
        // the previous call. The clear is needed because a moved-from vector has no promised
        // content.
        auto out = std::move(sent);
        sent.clear();
        return out;
    }

    state_t st = state_t::offline;
    bool greeted = true; // "welcome" came (once connected)
    std::string error;
    std::uint64_t errors = 0;
    std::vector<vessarine::net::character_entry> heroes;
    // True from the start, so an empty heroes list reads as an account without heroes. A test of
    // the waiting time has to set this to false.
    bool heroes_received = true; // the hero list has come
    std::vector<vessarine::net::boost> boosts;
    std::vector<std::string> sent;
};

class fake_steam : public vessarine::front_steam {
public:
    bool running() const override { return on; }
    void request_web_ticket(const std::string& identity) override
    {
        asked.push_back(identity);
        // The ticket state goes 0 (nothing asked), 1 (asked, no answer yet), 2 (answered), and
        // taking the ticket brings it back to 0.
        ticket_state = 1;
    }
    std::int32_t web_ticket_state() const override { return ticket_state; }
    std::string take_web_ticket() override
    {
        ticket_state = 0;
        return std::move(ticket);
    }
    std::string persona_name() const override { return "Ilse"; }

    void answer(std::string hex)
    {
        // Replaces whatever ticket was there and does not look at whether one was asked for, so a
        // test can answer at any moment.
        ticket = std::move(hex);
        ticket_state = 2;
    }

    bool on = true;
    std::int32_t ticket_state = 0;
    std::string ticket;
    std::vector<std::string> asked;
};

} // namespace front_test
