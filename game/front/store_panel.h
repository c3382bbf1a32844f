// vessarine::store_panel: the "Store" window. It lists the skins and boosts of the
// skins catalogue, shows which of them the website has on sale (a document fetched
// each time the window opens), dresses the player's hero in the selected skin, wears
// owned skins and runs a purchase through Steam, Google Play (never available on this
// platform) or the website in the browser. Each opening also trades the web token for
// a fresh one and hands it to the game server.
//
// draw is called every frame in the world, open or not: the purchase flows and the
// browser's answer are followed while the window is closed too. The catalogue reading
// and the on-sale state live in store_catalogue.cpp, the purchase flows in
// store_purchases.cpp, the window in store_panel.cpp.
//
// Main thread only, no lock. The on-sale fetch and the token refresh run as tasks on
// threads of their own that touch only their own copies; the store polls them each
// frame without waiting. Destruction waits for a task still running, at most its
// time-out (5 s for the fetch, 6 s for the refresh). Text from the data files and the
// website is drawn unformatted and is never an ImGui id.
#pragma once

#include "game/front/outfit.h"
#include "game/front/store_link.h"
#include "game/net/browser_sign_in.h"
#include "game/net/play_site.h"
#include "game/net/steam_site.h"

#include <imgui.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine {

class character_preview;

namespace net {
class client;
}

inline constexpr std::int32_t on_sale_timeout_ms = 5000;
inline constexpr float store_picture_width = 260.0f; // pixels

// The texts of an optional JSON array member, duplicates collapsed, other elements
// skipped; nothing when the value is not an object holding the key as an array.
std::optional<std::set<std::string>> read_string_set(const nlohmann::json& value, const char* key);

class store_panel {
public:
    struct offer {
        std::string id; // names the product to the website, Steam and the server
        std::string name;
        std::string class_name; // a skin's class; empty: every class (always empty for a boost)
        std::string description;
        std::int32_t level = 0; // 0 marks a skin; a boost's target level
    };

    struct badge {
        std::string text;
        bool ember = false; // ember colour, else light gold
    };

    store_panel();
    ~store_panel();
    store_panel(const store_panel&) = delete;
    store_panel& operator=(const store_panel&) = delete;

    // ---- wiring ---------------------------------------------------------------------
    void set_data_root(const std::string& root) { data_root = root; }
    void set_site(const std::string& url);
    void set_steam(vessarine::steam* wrapper);
    void set_steam(store_steam* wrapper) { steam = wrapper; }
    void set_preview(character_preview* shown) { preview = shown; }
    // An empty side name stands for "humans".
    void set_wearer(const std::string& class_name, const std::string& side_name, const outfit& worn);

    // ---- per frame ------------------------------------------------------------------
    bool is_open() const { return open; }
    void toggle();
    // The lowest the window may reach, in screen pixels: the world keeps the bar's strip
    // under it. No limit until set.
    void set_room_bottom(float bottom) { room_bottom_ = bottom; }
    // One frame; the display size is not used (the window is placed on the main
    // viewport, raised where it would reach below the room's bottom).
    void draw(ImVec2 display_size, net::client& client);
    void draw(ImVec2 display_size, store_link& client);
    void draw_picture(float width);

    // ---- the catalogue and the on-sale list -------------------------------------------
    // Reads <data root>/skins/catalog.json into offers, once in the store's life.
    void load_catalogue();
    // Starts the fetch of the on-sale document unless one is still held.
    void ask_what_is_on_sale();
    static std::optional<std::string> on_sale_task(const std::string& url);
    // Takes a finished fetch (never waits) and applies its document.
    void take_on_sale_answer();
    // Applies one fetched body (nothing: the fetch failed).
    void apply_on_sale(const std::optional<std::string>& body);
    bool is_listed(const offer& item) const;
    bool is_on_sale(const std::string& id) const;
    std::string offer_for_product(const std::string& product) const;
    // Picks a skin while none is selected.
    void settle_selection();

    // ---- purchases ------------------------------------------------------------------
    bool through_steam() const;
    bool through_google_play() const;
    void press_buy(const offer& item, store_link& client);
    void poll_steam_purchase(store_link& client);
    void poll_google_play_purchase(store_link& client);
    // The browser's answer: a token that came, or the listener giving up.
    void poll_browser(store_link& client);
    // The token refresh of this opening: starts it, or takes its result.
    void step_token_refresh(store_link& client);
    static std::string refresh_token_task(const std::string& site_url, const std::string& token);
    // The address the browser purchase opens (before the listener adds its port and state).
    std::string purchase_address(const std::string& id, const std::string& subject) const;

    // ---- state (read by tests and the drawing) ------------------------------------
    std::string data_root;
    std::string site;
    std::vector<offer> offers;
    bool catalogue_loaded = false;
    bool open = false;
    std::string buying;
    net::browser_sign_in browser;
    store_steam* steam = nullptr; // not owned
    net::steam_site steam_site;
    std::uint64_t steam_order = 0;
    net::play_site play_site;
    bool google_purchases_asked = false;
    std::string status;
    character_preview* preview = nullptr; // not owned
    std::string wearer_class;
    std::string wearer_side = "humans";
    outfit wearer_outfit;
    std::string selected;
    std::future<std::optional<std::string>> on_sale_request;
    std::optional<std::set<std::string>> products;
    std::future<std::string> token_refresh;
    bool token_refresh_asked = false;
    std::optional<std::set<std::string>> listed;
    std::map<std::string, std::string> waiting;
    std::map<std::string, badge> badges;

private:
    void draw_row(const offer& item, store_link& client, const std::string& subject,
                  const std::vector<std::string>& owned, const std::string& worn, const std::vector<net::boost>& boosts,
                  const std::string& hero_class);

    std::unique_ptr<store_steam> own_steam_;
    float room_bottom_ = 1e9f; // pixels
};

// The offers of a catalogue document: every boost, then every skin, in file order;
// empty when the document breaks any of the store's rules.
std::vector<store_panel::offer> read_store_offers(std::string_view text);

} // namespace vessarine
