// The store window: the list of offers with their badges and actions, the sign-in
// notice, the status line and the picture of the selected skin on the hero.
#include "game/front/store_panel.h"

#include "game/front/character_preview.h"
#include "game/main/settings.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/net/play_billing.h"
#include "game/net/site_address.h"
#include "game/net/site_task.h"
#include "game/net/token_file.h"

#include <algorithm>

namespace vessarine {

namespace {

constexpr float action_width = 100.0f; // pixels: the Buy, Wear and Take off buttons
const ImVec4 owned_colour(0.45f, 0.85f, 0.5f, 1.0f);

bool owns(const std::vector<std::string>& owned, const std::string& id)
{
    return std::find(owned.begin(), owned.end(), id) != owned.end();
}

// Text in a colour, wrapped at the window's edge.
void wrapped_coloured(const std::string& text, ImU32 colour)
{
    ImGui::PushTextWrapPos(0.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

} // namespace

store_panel::store_panel() : site(default_site_url)
{
    steam_site.set_site(site);
    play_site.set_site(site);
}

store_panel::~store_panel()
{
    // The fetch and the refresh hold only their own copies; they are waited for,
    // at most their time-outs, before the store goes.
    net::finish_site_task(on_sale_request);
    net::finish_site_task(token_refresh);
}

void store_panel::set_site(const std::string& url)
{
    site = url;
    steam_site.set_site(url);
    play_site.set_site(url);
    // purchase_address puts "/store/buy/" straight after this text, so the store keeps the trimmed
    // form.
    site = net::trim_site(site);
}

// The adapter holds the wrapper by reference, so the wrapper must outlive its use here. Null
// leaves steam null, which through_steam takes as no Steam. The type carries its namespace because
// the member steam hides it inside the class.
void store_panel::set_steam(vessarine::steam* wrapper)
{
    own_steam_ = wrapper ? std::make_unique<steam_store_link>(*wrapper) : nullptr;
    steam = own_steam_.get();
}

void store_panel::set_wearer(const std::string& class_name, const std::string& side_name, const outfit& worn)
{
    wearer_class = class_name;
    wearer_side = side_name.empty() ? "humans" : side_name;
    wearer_outfit = worn;
}

// Closing only clears the flag: a purchase or task under way goes on, and draw keeps polling the
// purchases.
void store_panel::toggle()
{
    open = !open;
    if (!open)
        return;
    ask_what_is_on_sale();
    // Allows one more token refresh. step_token_refresh starts it from draw, once no earlier one
    // is held and the client has a web token.
    token_refresh_asked = false;
    // The product query is built from the offers, so the catalogue has to be read first. draw_row
    // keeps Buy disabled while an offer has no Google price.
    if (play_billing::available()) {
        if (!catalogue_loaded)
            load_catalogue();
        std::vector<std::string> ids;
        for (const offer& item : offers)
            ids.push_back(item.id);
        play_billing::query_products(ids);
        play_billing::query_purchases();
    }
}

// The adapter lives for this one call, so nothing in the store may keep a reference to it between
// frames.
void store_panel::draw(ImVec2 display_size, net::client& client)
{
    client_store_link link(client);
    draw(display_size, link);
}

void store_panel::draw(ImVec2, store_link& client)
{
    // poll_steam_purchase uses steam without a null check, so it may run only while through_steam
    // holds.
    if (through_steam())
        poll_steam_purchase(client);
    if (play_billing::available())
        poll_google_play_purchase(client);
    poll_browser(client);
    if (!open)
        return;
    if (!catalogue_loaded)
        load_catalogue();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float height = std::min(460.0f, room_bottom_);
    // The middle sits at 45% of the work area unless the lower edge would then pass room_bottom_.
    // With a work area from 0 to 1080 and a room bottom of 700, it is min(486, 700 - 230) = 470,
    // so the 460-pixel window ends exactly at 700.
    const float middle = std::min(viewport->WorkPos.y + 0.45f * viewport->WorkSize.y, room_bottom_ - 0.5f * height);
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + 0.5f * viewport->WorkSize.x, middle), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(preview ? 780.0f : 520.0f, height), ImGuiCond_Appearing);
    bool still_open = true;
    if (!ui::begin_window("Store", &still_open, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        // The close button's answer is kept on this path too, or a click on it would be lost when
        // the contents are not drawn.
        open = still_open;
        return;
    }

    const std::string subject = net::token_subject(client.web_token());
    const std::vector<std::string> owned = client.skins_owned();
    const std::string worn = client.skin_worn();
    const std::vector<net::boost> boosts = client.boosts_owned();
    const std::string hero_class = client.hero_class();

    // These steps come before the rows, so a fetched document already counts in this frame. They
    // run only while the window is drawn; a result that arrives after closing stays in its future
    // until the next opening.
    step_token_refresh(client);
    take_on_sale_answer();
    settle_selection();

    // The list leaves 260 pixels for the picture and 8 for the gap. This child is ended under the
    // same preview check below, which keeps ImGui's begin and end calls paired.
    if (preview)
        ImGui::BeginChild("##list", ImVec2(ImGui::GetContentRegionAvail().x - store_picture_width - 8, 0));
    ImGui::TextDisabled("Skins change how you look and nothing else. A boost takes one character up.");
    ImGui::Separator();
    if (offers.empty())
        ImGui::TextWrapped("Nothing for sale yet.");
    for (std::size_t i = 0; i < offers.size(); ++i) {
        if (!is_listed(offers[i]))
            continue;
        ImGui::PushID(static_cast<int>(i)); // offer ids come from data: never an ImGui id
        draw_row(offers[i], client, subject, owned, worn, boosts, hero_class);
        ImGui::PopID();
    }
    if (subject.empty())
        ImGui::TextWrapped("%s",
                           through_steam() ? "The store needs you signed in through Steam."
                                           : "The store needs you signed in through the website.");
    // Only a browser purchase can be dropped from here. The button is tested last, so it is drawn
    // only when the other conditions hold.
    if (!buying.empty() && !through_steam() && !through_google_play() && ImGui::SmallButton("cancel")) {
        browser.stop();
        buying.clear();
        status.clear();
    }
    if (!status.empty())
        ImGui::TextWrapped("%s", status.c_str());
    if (preview) {
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild("##picture", ImVec2(store_picture_width, 0));
        draw_picture(store_picture_width);
        ImGui::EndChild();
    }
    ImGui::End();
    open = still_open;
}

void store_panel::draw_row(const offer& item, store_link& client, const std::string& subject,
                           const std::vector<std::string>& owned, const std::string& worn,
                           const std::vector<net::boost>& boosts, const std::string& hero_class)
{
    const bool skin = item.level == 0;
    if (skin) {
        // The name comes from data: the Selectable's label is empty and the name is
        // painted over it.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = ImGui::CalcTextSize(item.name.c_str(), nullptr, true);
        // ImGui reads a width of 0 as the whole remaining row, so an empty name gets 1 pixel
        // instead. The label can repeat in every row because draw has pushed the row's index.
        if (ImGui::Selectable("##title", selected == item.id, 0, ImVec2(std::max(size.x, 1.0f), 0)))
            selected = item.id;
        ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), item.name.c_str());
    } else {
        ImGui::TextUnformatted(item.name.c_str());
    }
    if (!item.class_name.empty()) {
        ImGui::SameLine();
        ImGui::TextDisabled("(%s)", item.class_name.c_str());
    }
    if (const auto mark = badges.find(item.id); mark != badges.end() && !mark->second.text.empty()) {
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, mark->second.ember ? ui::ember(1.0f) : ui::light_gold(1.0f));
        ImGui::TextUnformatted(mark->second.text.c_str());
        ImGui::PopStyleColor();
    }

    const float avail = ImGui::GetContentRegionAvail().x;
    // The text stops 110 pixels short of the right side, for the 100-pixel button and a gap of 10:
    // with 500 available it wraps after 390. The floor of 1 keeps the wrap width positive in a
    // very narrow window.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(avail - 110.0f, 1.0f));
    ImGui::TextDisabled("%s", item.description.c_str());
    if (item.level > 0) {
        const auto spare = std::count_if(boosts.begin(), boosts.end(), [&](const net::boost& b) {
            return static_cast<std::int64_t>(b.target_level) == item.level;
        });
        if (spare > 0)
            ImGui::TextColored(owned_colour, "%d waiting to be spent", static_cast<int>(spare));
    }
    ImGui::PopTextWrapPos();

    ImGui::SameLine(std::max(avail - action_width, 0.0f));
    // The order of these cases matters: an owned skin comes first, so it can be worn even when it
    // is no longer on sale. A boost never counts as owned and can be bought again while some are
    // waiting.
    if (skin && owns(owned, item.id)) {
        // An unknown hero class, or a skin for another class, gets the plain mark without a
        // button. A skin without a class suits any known hero.
        if (hero_class.empty() || (!item.class_name.empty() && item.class_name != hero_class)) {
            ImGui::TextColored(owned_colour, "owned");
        } else if (worn == item.id) {
            if (ImGui::Button("Take off", ImVec2(action_width, 0)))
                client.send_wear_skin("");
        } else if (ImGui::Button("Wear", ImVec2(action_width, 0))) {
            client.send_wear_skin(item.id);
        }
    } else if (!is_on_sale(item.id)) {
        ImGui::BeginDisabled();
        ImGui::Button("Buy", ImVec2(action_width, 0));
        ImGui::EndDisabled();
        const auto note = waiting.find(item.id);
        wrapped_coloured(note != waiting.end() ? note->second : std::string("coming soon"), ui::ember(1.0f));
    } else if (buying == item.id) {
        ImGui::TextDisabled("%s",
                            through_steam()             ? "with Steam..."
                                : through_google_play() ? "with Google Play..."
                                                        : "in browser...");
    } else {
        const std::string price = through_google_play() ? play_billing::price(item.id) : std::string();
        // Worked out once because press_buy may set buying: testing again after the button could
        // call EndDisabled without its BeginDisabled.
        const bool disabled = subject.empty() || !buying.empty() || (through_google_play() && price.empty());
        if (disabled)
            ImGui::BeginDisabled();
        if (ImGui::Button("Buy", ImVec2(action_width, 0)))
            press_buy(item, client);
        if (disabled)
            ImGui::EndDisabled();
        if (!price.empty())
            ImGui::TextDisabled("%s", price.c_str());
        else if (through_google_play())
            ImGui::TextDisabled("not available");
    }
    ImGui::Separator();
}

void store_panel::draw_picture(float width)
{
    const offer* chosen = nullptr;
    for (const offer& item : offers)
        if (item.level == 0 && item.id == selected)
            chosen = &item; // the last one of that id
    const bool on_you =
        chosen && !wearer_class.empty() && (chosen->class_name.empty() || chosen->class_name == wearer_class);

    std::string class_shown = wearer_class;
    outfit shown = wearer_outfit;
    // The wearer's own outfit is kept only when the skin suits their class. A skin of another
    // class is shown on that class, over a default outfit.
    if (chosen && on_you) {
        shown.skin = chosen->id;
    } else if (chosen) {
        class_shown = chosen->class_name.empty() ? wearer_class : chosen->class_name;
        shown = outfit{};
        shown.skin = chosen->id;
    }
    // Still empty when the wearer's class is unknown and the selected skin, if there is one, names
    // no class either.
    if (class_shown.empty())
        class_shown = "warrior";

    if (preview) {
        preview->set_look(class_shown, wearer_side, shown);
        // 46 pixels stay free for the name and the hint below; the floor of 1 keeps the height
        // positive.
        preview->draw(glm::vec2(width, std::max(ImGui::GetContentRegionAvail().y - 46.0f, 1.0f)));
    }
    if (chosen) {
        ui::centred_text(chosen->name.c_str(), ui::fonts().button, ui::gold(1.0f));
        if (on_you)
            ImGui::TextDisabled("on you -- drag to turn");
        else
            ImGui::TextDisabled("on a %s -- drag to turn", class_shown.c_str());
    } else {
        ImGui::TextDisabled("pick a skin to see it on you");
    }
}

} // namespace vessarine
