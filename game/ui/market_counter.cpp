/*
 * Runs a trader's window and turns clicks into one pending request, which the owner collects with
 * take_request and passes to send_counter_request. Each frame draws the stock and the bag's
 * sellable slots, then drops stale ticks, then totals the rest, then draws the trade dialog. The
 * dialog is driven by step_: 0 is closed, 1 asks for a count, 2 asks for confirmation. Nothing
 * here changes the bag or the coins; they are read afresh from the bag each frame.
 */
#include "game/ui/market_counter.h"

#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_rules.h"
#include "game/items/item_tooltip.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/hud_layout.h"
#include "game/net/client.h"
#include "game/ui/icon_cache.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vessarine {

namespace {

const ImVec4 too_dear_colour{0.85f, 0.45f, 0.35f, 1.0f};
const ImVec4 requirement_colour{0.90f, 0.40f, 0.32f, 1.0f};

// Coin totals saturate instead of overflowing (a saturated shelf price times a count).
std::int64_t times(std::int64_t price, std::int64_t count)
{
    std::int64_t out = 0;
    return __builtin_mul_overflow(price, count, &out) ? std::numeric_limits<std::int64_t>::max() : out;
}

std::int64_t plus(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    return __builtin_add_overflow(a, b, &out) ? std::numeric_limits<std::int64_t>::max() : out;
}

void show_requirement(const item_def& item, const bag& b)
{
    const std::string text = requirement_text(item, b);
    if (text.empty())
        return;
    ImGui::SameLine();
    ImGui::TextColored(requirement_colour, "%s", text.c_str());
}

} // namespace

// The most that the count step may offer: what the coins pay for, up to the cap, and never below
// 1. With 95 coins and a price of 10 a stacking item gives 9, if the cap allows it. A price under
// 1 returns early, which also keeps zero out of the division. When not even one is affordable the
// answer is still 1, and the confirm step's own coin check disables the button.
std::int32_t largest_purchase(std::int64_t coins, std::int64_t price, const item_def& item)
{
    if (price < 1)
        return 1;
    const std::int64_t cap = item.stack_max > 1 ? market_counter::stack_buy_limit : 1;
    const std::int64_t affordable = coins / price;
    if (affordable < 1)
        return 1;
    return static_cast<std::int32_t>(affordable < cap ? affordable : cap);
}

// Ends with SameLine, so whatever the caller draws next stands beside the icon. A missing cache or
// an icon id of 0 leaves a blank of the same size, which keeps the rows aligned.
void draw_item_icon(icon_cache* icons, const std::string& item_id)
{
    const std::uint32_t icon = icons != nullptr ? icons->item_icon_id(item_id) : 0;
    if (icon != 0)
        ImGui::Image(texture_of(icon), ImVec2(28, 28), ImVec2(0, 0), ImVec2(1, 1));
    else
        ImGui::Dummy(ImVec2(28, 28));
    ImGui::SameLine();
}

// Empty when the wearer meets everything or the item is not something worn. A wrong class ends the
// check at once; otherwise only the attributes that fall short are listed, as in "needs 12
// strength, 8 dexterity". The text is for display and blocks no trade.
std::string requirement_text(const item_def& item, const bag& b)
{
    if (worn_slot_of_kind(item.kind) == worn_slot::none)
        return {};
    if (!class_may_use_item(b.wearer_class(), item))
        return "not for a " + b.wearer_class();
    std::string out;
    const attributes& own = b.wearer_attributes();
    for (attribute a : {attribute::health, attribute::strength, attribute::dexterity, attribute::intelligence}) {
        if (own.get(a) >= item.requires_.get(a))
            continue;
        out += out.empty() ? "needs " : ", ";
        out += std::to_string(item.requires_.get(a)) + " " + attribute_name(a);
    }
    return out;
}

// Sends one message for each line. Kind 1 buys and carries no level, since the stock is priced and
// shown at level 0; kind 2 sells and names the level. Another kind sends nothing.
void send_counter_request(net::client& connection, const counter_request& request)
{
    for (const counter_line& line : request.lines) {
        // Must come before the cast: -1 as an unsigned count would be 4294967295.
        if (line.count <= 0)
            continue;
        const auto count = static_cast<std::uint32_t>(line.count);
        if (request.kind == 1)
            connection.send_trader_buy(request.trader, line.item, count);
        else if (request.kind == 2)
            connection.send_trader_sell(request.trader, line.item, line.level, count);
    }
}

void market_counter::open(const trader* who)
{
    serving = who;
    window_open = who != nullptr;
}

void market_counter::close()
{
    window_open = false;
    serving = nullptr;
    reset_dialog();
    ticked_.clear();
}

// Asking for the trader already being served shuts the window; asking for another one switches to
// them without closing it.
void market_counter::toggle(const trader* who)
{
    if (window_open && serving == who)
        close();
    else
        open(who);
}

void market_counter::reset_dialog()
{
    step_ = 0;
    buying_ = true;
    item_.clear();
    level_ = 0;
    count_ = 1;
    max_count_ = 1;
}

// Only sets the dialog's state; draw_trade_dialog opens the popup later in the frame, outside the
// row's pushed id. item_id must not refer to item_, because the reset clears that before it is
// copied.
void market_counter::begin_trade(bool buy, const std::string& item_id, std::uint8_t item_level, std::int32_t largest)
{
    reset_dialog();
    buying_ = buy;
    item_ = item_id;
    level_ = item_level;
    count_ = 1;
    max_count_ = largest < 1 ? 1 : largest;
    const item_def* def = find_item_def(item_id);
    // A count is asked for only when there is a choice: a stack of 5 goes to step 1, while a
    // single piece or an item that does not stack goes straight to confirmation.
    step_ = (def != nullptr && def->stack_max > 1 && largest > 1) ? 1 : 2;
}

// The member is assigned anew because a moved-from request has no promised content; a second call
// therefore gives an empty request. There is room for one only, so a later click replaces a
// request not yet taken.
counter_request market_counter::take_request()
{
    counter_request out = std::move(request);
    request = counter_request{};
    return out;
}

// Reads serving unchecked, so it may be called only while a trader is set. A true result also
// promises that the item's definition exists, and the callers that dereference find_item_def for
// such a slot rely on that.
bool market_counter::qualifies(const bag_slot& slot) const
{
    if (!slot.filled())
        return false;
    const item_def* def = find_item_def(slot.id);
    return def != nullptr && serving->takes(*def) && !slot.is_bound();
}

void market_counter::draw(const bag& b, icon_cache* icons)
{
    if (!window_open || serving == nullptr)
        return;

    // In the screen's middle, raised (and no taller than the room) where it would reach
    // the bar.
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    const glm::vec2 screen(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
    const float height = std::min(460.0f, hud::window_room(screen).max.y);
    ImGui::SetNextWindowPos(ImVec2(centre.x, hud::fit_middle(screen, centre.y, height)), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(780, height), ImGuiCond_Appearing);
    // The trader's name is fixed by the game, but it is kept out of the id all the
    // same: the window is the counter whoever serves.
    std::string& title = title_;
    // ImGui takes the id from "###" onwards, so the window keeps its position and size when the
    // name before it changes.
    title.assign(serving->name).append("###counter");
    bool still_open = true;
    const bool shown = ui::begin_window(title.c_str(), &still_open, ImGuiWindowFlags_NoMove);
    if (!shown) {
        ImGui::End();
        return;
    }
    if (!still_open) {
        // This sets serving to null, so the frame has to end here, before the code below reads the
        // trader.
        close();
        ImGui::End();
        return;
    }

    if (!serving->greeting.empty()) {
        ImGui::TextWrapped("%s", ui::outside_text(serving->greeting, ui::line_characters).c_str());
        ImGui::Separator();
    }
    ImGui::Text("%lld coins", static_cast<long long>(b.coins()));
    ImGui::SameLine();
    ImGui::TextDisabled("%s", "-- click something to buy or sell it");
    ImGui::Separator();

    if (ImGui::BeginTable("##counter", 2, ImGuiTableFlags_BordersInnerV)) {
        ImGui::TableSetupColumn("for sale");
        ImGui::TableSetupColumn("yours");
        ImGui::TableHeadersRow();
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        draw_for_sale(b, icons);
        ImGui::TableSetColumnIndex(1);
        draw_yours(b, icons);
        ImGui::EndTable();
    }

    // Ticks are slot indices kept across frames, while the bag may change between them. Pruning
    // has to come before the total and the sale, which index the slots and dereference their
    // definitions without checking again.
    for (auto it = ticked_.begin(); it != ticked_.end();) {
        if (*it >= b.slots().size() || !qualifies(b.slots()[*it]))
            it = ticked_.erase(it);
        else
            ++it;
    }
    std::int64_t total = 0;
    for (std::uint64_t i : ticked_) {
        const bag_slot& slot = b.slots()[i];
        // Two ticked stacks, 5 at 12 coins and 3 at 10, add up to 90. Both helpers stop at the
        // largest 64-bit value, so an extreme price cannot wrap the total round to a negative one.
        total = plus(total, times(serving->sell_price(*find_item_def(slot.id), slot.level), slot.count));
    }

    ImGui::Separator();
    char label[96];
    // The part after "###" alone makes the button's id. Without it, a change in the count or total
    // while the mouse is held would give a new button and lose the click.
    std::snprintf(label, sizeof label, "sell %d ticked stacks -- %lld###sell_ticked", static_cast<int>(ticked_.size()),
                  static_cast<long long>(total));
    // Remembered before the button, because a press empties ticked_ and the EndDisabled below must
    // match what was begun.
    const bool none_ticked = ticked_.empty();
    if (none_ticked)
        ImGui::BeginDisabled();
    if (ImGui::Button(label)) {
        request = counter_request{2, serving->id, {}};
        // One line for each slot, always the whole stack; two stacks of the same item stay two
        // lines. The ticks are cleared afterwards so that a second press does not ask for the same
        // stacks again.
        for (std::uint64_t i : ticked_) {
            const bag_slot& slot = b.slots()[i];
            request.lines.push_back(counter_line{slot.id, slot.level, slot.count});
        }
        ticked_.clear();
    }
    if (none_ticked)
        ImGui::EndDisabled();

    ImGui::Separator();
    // Adding 0.5 before the cast rounds to the nearest whole percent, so a product just under 30
    // still prints as 30.
    ImGui::TextDisabled("Sold is gone, at %d%% under the shelf price -- their cut.",
                        static_cast<int>(serving->cut * 100 + 0.5f));

    draw_trade_dialog(b, icons);
    ImGui::End();
}

// An id without a definition is skipped, but the row number still counts it, so the other rows
// keep their ImGui ids. A row is disabled when even one piece costs more than the coins held.
void market_counter::draw_for_sale(const bag& b, icon_cache* icons)
{
    for (std::size_t row = 0; row < serving->stock.size(); ++row) {
        const std::string& id = serving->stock[row];
        const item_def* def = find_item_def(id);
        if (def == nullptr)
            continue;
        const std::int64_t price = serving->buy_price(*def, 0);
        const std::int64_t coins = b.coins();
        ImGui::PushID(static_cast<int>(row)); // ids from data are never ImGui ids
        draw_item_icon(icons, id);
        ImGui::PushStyleColor(ImGuiCol_Text, item_colour(id, 0));
        const bool too_dear = price > coins;
        if (too_dear)
            ImGui::BeginDisabled();
        const bool selected = step_ != 0 && buying_ && item_ == id;
        // Leaves 90 pixels for the price. The width is held at 1 or more below because ImGui reads
        // a width of 0 as "fill the rest of the line".
        const float width = ImGui::GetContentRegionAvail().x - 90;
        // The row's label is empty; the name from data is painted over it.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        if (ImGui::Selectable("##row", selected, 0, ImVec2(width > 1 ? width : 1, 0)))
            begin_trade(true, id, 0, largest_purchase(coins, price, *def));
        ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), def->name.c_str());
        if (too_dear)
            ImGui::EndDisabled();
        ImGui::PopStyleColor();
        show_item_tooltip(id, 0, &b.wearer_attributes(), false);
        ImGui::SameLine();
        if (too_dear)
            ImGui::TextColored(too_dear_colour, "%lld each", static_cast<long long>(price));
        else
            ImGui::TextDisabled("%lld each", static_cast<long long>(price));
        show_requirement(*def, b);
        ImGui::PopID();
    }
}

// Lists only the slots that pass qualifies. Ticking gathers whole stacks for the button under the
// table, while "sell" opens the dialog for this slot alone, with its count as the upper limit.
void market_counter::draw_yours(const bag& b, icon_cache* icons)
{
    bool any = false;
    for (std::size_t i = 0; i < b.slots().size(); ++i) {
        const bag_slot& slot = b.slots()[i];
        if (!qualifies(slot))
            continue;
        any = true;
        const item_def& def = *find_item_def(slot.id);
        const std::int64_t price = serving->sell_price(def, slot.level);
        ImGui::PushID(static_cast<int>(i));
        // The checkbox edits a local copy; the set is touched only when the box is clicked.
        bool ticked = ticked_.count(i) != 0;
        if (ImGui::Checkbox("##pick", &ticked)) {
            if (ticked)
                ticked_.insert(i);
            else
                ticked_.erase(i);
        }
        ImGui::SameLine();
        draw_item_icon(icons, slot.id);
        if (ImGui::Button("sell"))
            begin_trade(false, slot.id, slot.level, slot.count);
        ImGui::SameLine();
        const std::string name = item_display_name(slot);
        ImGui::TextColored(item_colour(slot.id, slot.level), "%s", name.c_str());
        show_item_tooltip(slot.id, slot.level, &b.wearer_attributes(), slot.bound != 0);
        ImGui::SameLine();
        ImGui::TextDisabled("x%d  %lld each", static_cast<int>(slot.count), static_cast<long long>(price));
        show_requirement(def, b);
        ImGui::PopID();
    }
    if (!any)
        ImGui::TextDisabled("%s", "nothing they would take");
}

// step_ decides whether the dialog is up, and the popup follows it: while step_ is not 0, a popup
// that is not open is opened again. It must be called inside the counter's window, to which the
// popup's id belongs.
void market_counter::draw_trade_dialog(const bag& b, icon_cache* icons)
{
    if (step_ == 0)
        return;
    const item_def* def = find_item_def(item_);
    if (def == nullptr) {
        reset_dialog();
        return;
    }
    if (!ImGui::IsPopupOpen("##trade"))
        ImGui::OpenPopup("##trade");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("##trade", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize))
        return;

    const std::int64_t price = buying_ ? serving->buy_price(*def, 0) : serving->sell_price(*def, level_);
    // A made-up slot with one unbound piece, so that the name is built by the same function as in
    // the bag's rows.
    const std::string name = item_display_name(bag_slot{item_, 1, level_, 0});
    draw_item_icon(icons, item_);
    ImGui::BeginGroup();
    ImGui::TextColored(item_colour(item_, level_), "%s", name.c_str());
    ImGui::TextDisabled("%lld coins each", static_cast<long long>(price));
    ImGui::EndGroup();
    ImGui::Separator();

    bool done = false;
    if (step_ == 1) {
        ImGui::TextUnformatted(buying_ ? "How many to buy?" : "How many to sell?");
        ImGui::SetNextItemWidth(160);
        int value = count_;
        ImGui::InputInt("##count", &value, 1, 10);
        // Typed values are pulled into range at once: with a maximum of 12, 999 becomes 12 and 0
        // becomes 1.
        count_ = value < 1 ? 1 : (value > max_count_ ? max_count_ : value);
        // The amounts rise, so the first one too large ends the row: a maximum of 12 shows 5 and
        // 10.
        for (int quick : {5, 10, 20, 50}) {
            if (quick > max_count_)
                break;
            ImGui::SameLine();
            char label[8];
            std::snprintf(label, sizeof label, "%d", quick);
            if (ImGui::SmallButton(label))
                count_ = quick;
        }
        ImGui::Text("%lld coins in all", static_cast<long long>(times(price, count_)));
        if (ui::button("Next", ui::button_style::primary, 140))
            step_ = 2;
        ImGui::SameLine();
        if (ui::button("Cancel", ui::button_style::secondary, 140))
            done = true;
    } else {
        const std::int64_t total = times(price, count_);
        // Checked again on the full total, since the coins may have changed after the maximum was
        // worked out when the dialog began. Selling needs no coins.
        const bool affordable = !buying_ || b.coins() >= total;
        ImGui::Text("%s %d x %s for %lld coins?", buying_ ? "Buy" : "Sell", static_cast<int>(count_), name.c_str(),
                    static_cast<long long>(total));
        if (buying_)
            ImGui::TextDisabled("You have %lld; you would have %lld.", static_cast<long long>(b.coins()),
                                static_cast<long long>(b.coins() - total));
        if (!affordable)
            ImGui::BeginDisabled();
        if (ui::button(buying_ ? "Buy" : "Sell", ui::button_style::primary, 140)) {
            request = counter_request{buying_ ? 1 : 2, serving->id, {counter_line{item_, level_, count_}}};
            done = true;
        }
        if (!affordable)
            ImGui::EndDisabled();
        ImGui::SameLine();
        if (ui::button("Cancel", ui::button_style::secondary, 140))
            done = true;
    }
    if (done) {
        // Both steps are needed: with step_ left above 0, the next frame would open the popup
        // again.
        reset_dialog();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace vessarine
