// What the front screen asks of the game-server client and of the Steam wrapper,
// behind two small interfaces: the game hands the screen adapters over its one client
// and its Steam wrapper (client_link, steam_link), and tests drive the screen's
// per-frame decisions with stand-ins that move through the connection states.
// Main thread only.
#pragma once

#include "game/net/client_records.h"
#include "game/net/connection_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

class steam;

namespace net {
class client;
}

class front_link {
public:
    virtual ~front_link() = default;
    virtual net::connection_state state() const = 0;
    // Whether the server greeted this connection ("welcome").
    virtual bool welcomed() const = 0;
    virtual std::string last_error() const = 0;
    // Grows by one with every error text the client sets.
    virtual std::uint64_t error_count() const = 0;
    virtual const std::vector<net::character_entry>& characters() const = 0;
    // Whether the account's hero list has come on this connection.
    virtual bool characters_received() const = 0;
    virtual std::vector<net::boost> boosts_owned() const = 0;
    virtual void connect(const std::string& host, int port) = 0;
    // Ends the connection (state "offline").
    virtual void stop() = 0;
    virtual void send_login(const std::string& name, const std::string& password) = 0;
    virtual void send_create_account(const std::string& name, const std::string& password) = 0;
    virtual void send_login_token(const std::string& token) = 0;
    virtual void send_create_character(const std::string& name, const std::string& side,
                                       const std::string& calling) = 0;
    virtual void send_enter_world(std::uint64_t hero_id) = 0;
    virtual void send_redeem_boost(const std::string& boost, std::uint64_t hero_id) = 0;
};

class client_link final : public front_link {
public:
    explicit client_link(net::client& client) : client_(client) {}
    net::connection_state state() const override;
    bool welcomed() const override;
    std::string last_error() const override;
    std::uint64_t error_count() const override;
    const std::vector<net::character_entry>& characters() const override;
    bool characters_received() const override;
    std::vector<net::boost> boosts_owned() const override;
    void connect(const std::string& host, int port) override;
    void stop() override;
    void send_login(const std::string& name, const std::string& password) override;
    void send_create_account(const std::string& name, const std::string& password) override;
    void send_login_token(const std::string& token) override;
    void send_create_character(const std::string& name, const std::string& side, const std::string& calling) override;
    void send_enter_world(std::uint64_t hero_id) override;
    void send_redeem_boost(const std::string& boost, std::uint64_t hero_id) override;

private:
    net::client& client_;
};

class front_steam {
public:
    virtual ~front_steam() = default;
    virtual bool running() const = 0;
    virtual void request_web_ticket(const std::string& identity) = 0;
    // 0 none, 1 waiting, 2 ready, 3 failed.
    virtual std::int32_t web_ticket_state() const = 0;
    virtual std::string take_web_ticket() = 0;
    virtual std::string persona_name() const = 0;
};

class steam_link final : public front_steam {
public:
    explicit steam_link(vessarine::steam& steam) : steam_(steam) {}
    bool running() const override;
    void request_web_ticket(const std::string& identity) override;
    std::int32_t web_ticket_state() const override;
    std::string take_web_ticket() override;
    std::string persona_name() const override;

private:
    vessarine::steam& steam_;
};

} // namespace vessarine
