// The store's purchase flows (Steam, the browser, Google Play), the browser's answer
// and the token refresh of each opening. All of it runs every frame, the window open
// or not, so a purchase finishes even when the player closed the store meanwhile.
#include "game/front/store_panel.h"

#include "game/main/ui/ui_outside_text.h"

#include "game/net/open_in_browser.h"
#include "game/net/play_billing.h"
#include "game/net/site_address.h"
#include "game/net/site_task.h"
#include "game/net/token_file.h"
#include "game/net/token_refresh.h"

#include <utility>

namespace vessarine {

namespace {

constexpr const char* thank_you = "Thank you! It is yours.";
constexpr const char* google_waits = "Google Play is waiting for the payment. It is yours as soon as it arrives.";

// A fresh token from a purchase: kept in the token file and given to the server.
void keep_token(const std::string& token, store_link& client)
{
    net::save_token(token);
    client.send_token_refresh(token);
}

} // namespace

bool store_panel::through_steam() const { return steam && steam->running(); }

bool store_panel::through_google_play() const { return play_billing::available(); }

std::string store_panel::purchase_address(const std::string& id, const std::string& subject) const
{
    // "." and ".." would be read as steps up the site's path, whatever their encoding.
    if (id.empty() || id == "." || id == "..")
        return {};
    const std::string address =
        site + "/store/buy/" + net::percent_encode(id) + "?account=" + net::percent_encode(subject);
    // The address carries the account; it goes only to a secure site.
    if (!net::is_browser_url(address))
        return {};
    return address;
}

void store_panel::press_buy(const offer& item, store_link& client)
{
    const std::string subject = net::token_subject(client.web_token());
    if (through_steam()) {
        buying = item.id;
        status = "Asking Steam...";
        steam_site.buy(client.web_token(), item.id, steam->game_language());
    } else if (through_google_play()) {
        buying = item.id;
        status = "Confirm the purchase with Google Play.";
        if (!play_billing::launch_purchase(item.id))
            buying.clear();
    } else {
        const std::string address = purchase_address(item.id, subject);
        if (address.empty()) {
            status = "The store cannot open this purchase in the browser.";
            return;
        }
        buying = item.id;
        status = "Finish in your browser.";
        browser.open(address, site);
    }
}

void store_panel::poll_steam_purchase(store_link& client)
{
    if (steam_order != 0) {
        // Every queued answer is taken; those for another order are dropped.
        while (const auto answer = steam->next_purchase_answer()) {
            if (steam_order == 0 || answer->order != steam_order)
                continue;
            steam_site.finish(client.web_token(), answer->order, answer->authorised);
            status = answer->authorised ? "Finishing the purchase..." : "Cancelled.";
            steam_order = 0;
        }
    }

    const auto answer = steam_site.take_answer();
    if (!answer)
        return;
    // A buy the website agreed to without naming the order would wait for Steam
    // forever, with every Buy button disabled: it counts as a failure.
    const bool no_order = answer->kind == net::steam_site::answer::buy && answer->agreed && answer->order == 0;
    if (!answer->agreed || no_order) {
        status = no_order ? "The website named no purchase." : ui::outside_line(answer->error);
        buying.clear();
        steam_order = 0;
        return;
    }
    if (answer->kind == net::steam_site::answer::buy) {
        steam_order = answer->order;
        status = "Confirm the purchase in the Steam overlay.";
        return;
    }
    if (!answer->token.empty())
        keep_token(answer->token, client);
    status = answer->completed ? thank_you : "Nothing was bought.";
    buying.clear();
}

void store_panel::poll_google_play_purchase(store_link& client)
{
    if (!catalogue_loaded)
        load_catalogue();
    const std::string subject = net::token_subject(client.web_token());
    if (!google_purchases_asked && !subject.empty()) {
        google_purchases_asked = true;
        play_billing::query_purchases();
    }
    if (!play_site.busy() && !subject.empty())
        if (const auto purchase = play_billing::next_purchase()) {
            const std::string id = offer_for_product(purchase->product);
            if (!id.empty()) {
                status = "Finishing the purchase...";
                play_site.finish(client.web_token(), id, purchase->token);
            }
        }
    const auto answer = play_site.take_answer();
    if (!answer)
        return;
    buying.clear();
    if (!answer->agreed) {
        status = ui::outside_line(answer->error);
        return;
    }
    if (!answer->token.empty())
        keep_token(answer->token, client);
    status = answer->completed ? thank_you : google_waits;
}

void store_panel::poll_browser(store_link& client)
{
    if (browser.state() == net::browser_sign_in::token_ready) {
        keep_token(browser.take_token(), client);
        status = thank_you;
        buying.clear();
    }
    if (browser.state() == net::browser_sign_in::failed && !buying.empty()) {
        status = browser.message();
        buying.clear();
    }
    // No browser came up: the page's address, to open by hand, replaces "Finish in your
    // browser."; the purchase still waits for it.
    if (browser.state() == net::browser_sign_in::waiting && !buying.empty())
        if (std::string message = browser.message(); !message.empty())
            status = std::move(message);
}

std::string store_panel::refresh_token_task(const std::string& site_url, const std::string& token)
{
    return net::refresh_token(site_url, token, net::token_refresh_timeout_ms);
}

void store_panel::step_token_refresh(store_link& client)
{
    if (!token_refresh_asked && !token_refresh.valid()) {
        std::string token = client.web_token();
        if (!token.empty()) {
            token_refresh_asked = true;
            token_refresh = net::start_site_task(
                [site_url = site, token = std::move(token)] { return refresh_token_task(site_url, token); },
                std::string());
        }
    }
    if (!token_refresh.valid() || net::site_task_busy(token_refresh))
        return;
    const std::string fresh = token_refresh.get();
    token_refresh = {};
    if (fresh.empty())
        return;
    // Only a player who asked to be remembered has a token file to keep up to date.
    if (!net::load_token().empty())
        net::save_token(fresh);
    client.send_token_refresh(fresh);
}

} // namespace vessarine
