/*
 * Draws the market window and turns its buttons into messages on the net client, whose single page
 * of offers both list tabs share. own_page and asked record which page was last requested and
 * whether that request still counts; draw compares them with the tab in front to decide whether to
 * ask again. A list appears only once the client reports holding the matching kind of page. The
 * sell tab remembers a bag slot by index between frames, so it checks that slot on every draw
 * before reading it.
 */
#include "game/ui/marketplace_panel.h"

#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_tooltip.h"
#include "game/items/traders.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/net/client.h"
#include "game/ui/hud_layout.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vessarine {

namespace {

// Appends the amount only from two up: a count of 1 gives the bare name, a count of 20 the name
// followed by x20.
void offer_name_cell(const net::market_offer& offer)
{
    const std::string name = offer_display_name(offer.item, offer.item_level);
    const glm::vec3 c = item_glow_colour(offer.item, offer.item_level);
    const ImVec4 colour(c.r, c.g, c.b, 1.0f);
    if (offer.count < 2)
        ImGui::TextColored(colour, "%s", name.c_str());
    else
        ImGui::TextColored(colour, "%s x%d", name.c_str(), static_cast<int>(offer.count));
    show_item_tooltip(offer.item, offer.item_level, nullptr, false);
}

constexpr ImGuiTableFlags list_flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersInnerV;

} // namespace

// Builds a throwaway slot holding one piece, because item_display_name takes a bag slot rather
// than an id and a level.
std::string offer_display_name(const std::string& item_id, std::uint8_t level)
{
    return item_display_name(bag_slot{item_id, 1, level, 0});
}

// Multiplies the unit price by the count and clamps the result. At 10 each, 5 pieces give 50. At
// 3,000,000 each, 1,000 pieces are over the limit, since 2147483647 / 1000 is 2147483, and
// INT32_MAX comes back. A count of zero or less skips the division and ends at 1.
std::int32_t suggested_market_price(const std::string& item_id, std::uint8_t level, std::int32_t count)
{
    const trader* merchant = find_trader("merchant");
    const item_def* def = find_item_def(item_id);
    const std::int64_t each = (merchant != nullptr && def != nullptr) ? merchant->sell_price(*def, level) : 10;
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    // each is at most the shelf price, which saturates; dividing first keeps the
    // product from overflowing 64 bits.
    if (count > 0 && each > top / count)
        return static_cast<std::int32_t>(top);
    const std::int64_t total = each * count;
    return static_cast<std::int32_t>(total < 1 ? 1 : total);
}

// Forgets the earlier request only on a real change, so passing the same value again causes no
// further browse message.
void marketplace_panel::set_open(bool value)
{
    if (value != open)
        asked = false;
    open = value;
}

void marketplace_panel::toggle()
{
    open = !open;
    asked = false;
}

// Takes a waiting result, draws the tab in front and finally adopts the close button's answer.
// Browse requests go out from inside the tabs, so a closed window sends none.
void marketplace_panel::draw(float screen_width, const bag& b, net::client& connection)
{
    if (!open)
        return;
    // An empty result means no news: the last message stays on show until another one replaces it.
    if (std::string result = connection.take_market_result(); !result.empty())
        last_result = std::move(result);

    // No lower than the room above the bar.
    const float room = hud::window_room(glm::vec2(screen_width, ImGui::GetIO().DisplaySize.y)).max.y;
    ImGui::SetNextWindowPos(ImVec2((screen_width - 620) * 0.5f, 70));
    // The top edge is fixed at 70, so the height gives way: a lower limit of 500 leaves 430, and
    // one of 540 or more allows the full 470.
    ImGui::SetNextWindowSize(ImVec2(620, std::min(470.0f, room - 70)));
    bool still_open = open;
    if (ui::begin_window("Marketplace", &still_open,
                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse)) {
        ImGui::Text("%lld coins", static_cast<long long>(b.coins()));
        if (!last_result.empty()) {
            ImGui::SameLine();
            ImGui::TextDisabled("     %s", last_result.c_str());
        }
        ImGui::Separator();
        if (ImGui::BeginTabBar("market")) {
            if (ImGui::BeginTabItem("for sale")) {
                // Both flags are set along with the message; otherwise it would go out again on
                // every frame the tab stays in front.
                if (own_page || !asked) {
                    connection.send_market_browse(0);
                    own_page = false;
                    asked = true;
                }
                draw_for_sale(connection);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("yours")) {
                if (!own_page || !asked) {
                    connection.send_market_browse(1);
                    own_page = true;
                    asked = true;
                }
                draw_yours(connection);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("sell")) {
                draw_sell(b, connection);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();
    // The window's own close button does not go through set_open, so the request flag is cleared
    // here too. Without this, reopening on the same tab would show the old page without asking.
    if (still_open != open)
        asked = false;
    open = still_open;
}

void marketplace_panel::draw_for_sale(net::client& connection)
{
    // The request may have gone out in this very frame, so the client can still hold the other
    // tab's page. Its kind is checked before its offers are read, or the player's own offers would
    // be listed here.
    if (connection.market_page_is_own()) {
        ImGui::TextDisabled("%s", "asking...");
        return;
    }
    const auto& offers = connection.market_offers();
    if (offers.empty()) {
        ImGui::TextDisabled("%s", "nobody is selling anything.");
        return;
    }
    // ImGui allows EndTable only after a BeginTable that returned true, hence the early return.
    if (!ImGui::BeginTable("for sale", 4, list_flags, ImVec2(0, 300)))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("thing", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("seller", ImGuiTableColumnFlags_WidthFixed, 110);
    ImGui::TableSetupColumn("coins", ImGuiTableColumnFlags_WidthFixed, 70);
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 60);
    ImGui::TableHeadersRow();
    for (const net::market_offer& offer : offers) {
        ImGui::TableNextRow();
        // The buy buttons share one label, so each row needs an id scope of its own. ImGui takes
        // an int here, which is why only the low 32 bits of the offer's id are used.
        ImGui::PushID(static_cast<int>(offer.id & 0xffffffffu));
        ImGui::TableSetColumnIndex(0);
        offer_name_cell(offer);
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(ui::outside_text(offer.seller).c_str());
        ImGui::TableSetColumnIndex(2);
        ImGui::Text("%llu", static_cast<unsigned long long>(offer.price));
        ImGui::TableSetColumnIndex(3);
        if (offer.own)
            ImGui::TextDisabled("%s", "yours");
        else if (ImGui::SmallButton("buy"))
            connection.send_market_buy(offer.id);
        ImGui::PopID();
    }
    ImGui::EndTable();
}

// The counterpart of draw_for_sale, waiting for the opposite kind of page. A sold offer stays in
// the list but loses the button that would withdraw it.
void marketplace_panel::draw_yours(net::client& connection)
{
    if (!connection.market_page_is_own()) {
        ImGui::TextDisabled("%s", "asking...");
        return;
    }
    const auto& offers = connection.market_offers();
    if (offers.empty()) {
        ImGui::TextDisabled("%s", "you have nothing up.");
        return;
    }
    if (!ImGui::BeginTable("mine", 4, list_flags, ImVec2(0, 300)))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("thing", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("coins", ImGuiTableColumnFlags_WidthFixed, 70);
    ImGui::TableSetupColumn("state", ImGuiTableColumnFlags_WidthFixed, 70);
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 80);
    ImGui::TableHeadersRow();
    for (const net::market_offer& offer : offers) {
        ImGui::TableNextRow();
        ImGui::PushID(static_cast<int>(offer.id & 0xffffffffu));
        ImGui::TableSetColumnIndex(0);
        offer_name_cell(offer);
        ImGui::TableSetColumnIndex(1);
        ImGui::Text("%llu", static_cast<unsigned long long>(offer.price));
        ImGui::TableSetColumnIndex(2);
        ImGui::TextUnformatted(offer.sold ? "sold" : "up");
        ImGui::TableSetColumnIndex(3);
        if (offer.sold)
            ImGui::TextDisabled("%s", "paid");
        else if (ImGui::SmallButton("take back"))
            connection.send_market_withdraw(offer.id);
        ImGui::PopID();
    }
    ImGui::EndTable();
}

void marketplace_panel::draw_sell(const bag& b, net::client& connection)
{
    ImGui::TextDisabled("%s", "pick something out of your bag");
    // The range test comes first, so the bag is not asked for slot -1 or for one past the end.
    const auto holds = [&](int index) {
        return index >= 0 && index < static_cast<int>(bag::slot_count) && b.slot(static_cast<unsigned>(index)).filled();
    };
    std::string preview = "nothing";
    if (holds(picked)) {
        const bag_slot& slot = b.slot(static_cast<unsigned>(picked));
        preview = offer_display_name(slot.id, slot.level);
    }
    // The preview is an item name from data: the combo's label is fixed, its
    // preview text is drawn as given (ImGui does not format it).
    if (ImGui::BeginCombo("thing", preview.c_str())) {
        for (unsigned i = 0; i < bag::slot_count; ++i) {
            const bag_slot& slot = b.slot(i);
            // Empty slots and bound items are left out, so neither can be picked from this list.
            if (!slot.filled() || slot.is_bound())
                continue;
            ImGui::PushID(static_cast<int>(i));
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "x%d", static_cast<int>(slot.count));
            if (draw_item_label(slot.id, slot.level, static_cast<int>(i) == picked, suffix, nullptr)) {
                picked = static_cast<int>(i);
                // A new pick starts with the whole stack at the price suggested for that many.
                // Moving the amount slider afterwards leaves the price alone, as it is for the
                // whole offer.
                how_many = slot.count;
                price = suggested_market_price(slot.id, slot.level, slot.count);
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (picked < 0)
        return;
    // The slot may have been emptied since it was picked. Dropping the index puts the form back to
    // its unpicked state before the slot is read below.
    if (!holds(picked)) {
        picked = -1;
        return;
    }
    const bag_slot& slot = b.slot(static_cast<unsigned>(picked));
    int amount = how_many;
    ImGui::SliderInt("how many", &amount, 1, slot.count, "%d");
    // Clamped again because the stack can shrink between frames and ImGui sliders accept typed
    // values outside their range: 50 chosen from a stack that now holds 20 becomes 20.
    how_many = amount < 1 ? 1 : (amount > slot.count ? slot.count : amount);
    int asking = price;
    ImGui::InputInt("for", &asking, 1, 100);
    // Kept at 1 or more, so the cast to an unsigned type on sending cannot turn a negative entry
    // into a huge price.
    price = asking < 1 ? 1 : asking;
    ImGui::Separator();
    if (ImGui::Button("put it up", ImVec2(140, 0))) {
        connection.send_market_sell(slot.id, slot.level, static_cast<std::uint32_t>(how_many),
                                    static_cast<std::uint64_t>(price));
        // Clearing the pick hides the form until something is picked again. The flags now count
        // the own page as asked for, so entering "yours" next sends no browse message, while
        // entering "for sale" does.
        picked = -1;
        own_page = true;
        asked = true;
    }
}

} // namespace vessarine
