// What the store and the appearance panel ask of the game-server client and of the
// Steam wrapper, behind two small interfaces: the game hands the panels adapters over
// its one client and its Steam wrapper (client_store_link, steam_store_link), and
// tests drive them with stand-ins whose state they set. Main thread only.
#pragma once

#include "game/net/client_records.h"
#include "game/net/steam.h"

#include <optional>
#include <string>
#include <vector>

namespace vessarine {

namespace net {
class client;
}

class store_link {
public:
    virtual ~store_link() = default;
    // The web token last sent to the server; empty when none.
    virtual std::string web_token() const = 0;
    // The account's skins in the server's order, and the one the hero wears.
    virtual std::vector<std::string> skins_owned() const = 0;
    virtual std::string skin_worn() const = 0;
    virtual std::vector<net::boost> boosts_owned() const = 0;
    // The class name of the player's own hero.
    virtual std::string hero_class() const = 0;
    virtual void send_wear_skin(const std::string& skin_id) = 0; // empty takes it off
    virtual void send_token_refresh(const std::string& token) = 0;
};

class client_store_link final : public store_link {
public:
    explicit client_store_link(net::client& client) : client_(client) {}
    std::string web_token() const override;
    std::vector<std::string> skins_owned() const override;
    std::string skin_worn() const override;
    std::vector<net::boost> boosts_owned() const override;
    std::string hero_class() const override;
    void send_wear_skin(const std::string& skin_id) override;
    void send_token_refresh(const std::string& token) override;

private:
    net::client& client_;
};

class store_steam {
public:
    virtual ~store_steam() = default;
    virtual bool running() const = 0;
    virtual std::string game_language() const = 0;
    // The oldest of Steam's answers to in-game purchases; nothing when none is queued.
    virtual std::optional<steam::purchase_answer> next_purchase_answer() = 0;
};

class steam_store_link final : public store_steam {
public:
    explicit steam_store_link(steam& wrapper) : steam_(wrapper) {}
    bool running() const override { return steam_.running(); }
    std::string game_language() const override { return steam_.game_language(); }
    std::optional<steam::purchase_answer> next_purchase_answer() override { return steam_.next_purchase_answer(); }

private:
    steam& steam_;
};

} // namespace vessarine
