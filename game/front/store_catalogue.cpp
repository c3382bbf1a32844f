// The store's offer list and its on-sale state: the few keys of skins/catalog.json
// that the store reads, the website's on-sale document, and the rule that decides
// which offers are shown and which can be bought.
#include "game/front/store_panel.h"

#include "game/data/asset_source.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/net/http.h"
#include "game/net/play_billing.h"
#include "game/net/site_task.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

namespace vessarine {

namespace {

using json = nlohmann::json;

// A text member: missing reads empty; present and not a text breaks the reading.
bool read_text(const json& entry, const char* key, std::string& out)
{
    const auto found = entry.find(key);
    if (found == entry.end())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

// A boost's level: an integer keeps its low 32 bits, a fraction is cut toward zero
// first (and then wraps the same way), true and false are 1 and 0.
bool read_level(const json& entry, std::int32_t& out)
{
    const auto found = entry.find("level");
    if (found == entry.end())
        return true;
    if (found->is_boolean()) {
        out = found->get<bool>() ? 1 : 0;
    } else if (found->is_number_unsigned()) {
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(found->get<std::uint64_t>()));
    } else if (found->is_number_integer()) {
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(found->get<std::int64_t>()));
    } else if (found->is_number_float()) {
        // fmod keeps the cut value exact and inside 32 bits, so the cast is defined
        // for any magnitude the file may hold.
        double wrapped = std::fmod(std::trunc(found->get<double>()), 4294967296.0);
        if (wrapped < 0)
            wrapped += 4294967296.0;
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
    } else {
        return false;
    }
    return true;
}

bool read_offer(const json& entry, bool boost, store_panel::offer& out)
{
    if (!entry.is_object())
        return false;
    if (!read_text(entry, "id", out.id) || !read_text(entry, "name", out.name) ||
        !read_text(entry, "description", out.description))
        return false;
    if (boost)
        return read_level(entry, out.level);
    return read_text(entry, "class", out.class_name);
}

bool read_offers(const json& list, bool boost, std::vector<store_panel::offer>& out)
{
    if (!list.is_array())
        return false;
    for (const json& entry : list) {
        store_panel::offer item;
        if (!read_offer(entry, boost, item))
            return false;
        out.push_back(std::move(item));
    }
    return true;
}

} // namespace

std::vector<store_panel::offer> read_store_offers(std::string_view text)
{
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_object())
        return {};
    const auto skins = document.find("skins");
    if (skins == document.end())
        return {};
    std::vector<store_panel::offer> offers;
    // Boosts come first, wherever they stand in the file.
    if (const auto boosts = document.find("boosts"); boosts != document.end() && !read_offers(*boosts, true, offers))
        return {};
    if (!read_offers(*skins, false, offers))
        return {};
    return offers;
}

std::optional<std::set<std::string>> read_string_set(const nlohmann::json& value, const char* key)
{
    if (!value.is_object())
        return std::nullopt;
    const auto found = value.find(key);
    if (found == value.end() || !found->is_array())
        return std::nullopt;
    std::set<std::string> texts;
    for (const json& element : *found)
        if (element.is_string())
            texts.insert(element.get<std::string>());
    return texts;
}

void store_panel::load_catalogue()
{
    catalogue_loaded = true;
    const std::optional<std::string> text = read_data_file(data_root + "/skins/catalog.json");
    if (!text)
        return;
    offers = read_store_offers(*text);
}

void store_panel::ask_what_is_on_sale()
{
    if (on_sale_request.valid())
        return; // a fetch is held: running, or finished and not yet applied
    on_sale_request = net::start_site_task([url = site + "/store/on-sale.json"] { return on_sale_task(url); },
                                           std::optional<std::string>());
}

std::optional<std::string> store_panel::on_sale_task(const std::string& url)
{
    return net::http_get(url, on_sale_timeout_ms);
}

void store_panel::take_on_sale_answer()
{
    if (!on_sale_request.valid() || net::site_task_busy(on_sale_request))
        return;
    const std::optional<std::string> body = on_sale_request.get();
    on_sale_request = {};
    apply_on_sale(body);
}

void store_panel::apply_on_sale(const std::optional<std::string>& body)
{
    if (!body)
        return;
    const json document = json::parse(*body, nullptr, false);
    std::optional<std::set<std::string>> on_sale = read_string_set(document, "products");
    if (!on_sale)
        return;
    products = std::move(on_sale);
    listed = read_string_set(document, "listed");

    waiting.clear();
    if (const auto notes = document.find("waiting"); notes != document.end() && notes->is_object())
        for (const auto& [id, note] : notes->items())
            if (note.is_string())
                waiting[id] = ui::outside_line(note.get<std::string>()); // the website's words, one line

    badges.clear();
    if (const auto marks = document.find("badges"); marks != document.end() && marks->is_object())
        for (const auto& [id, mark] : marks->items()) {
            if (!mark.is_object())
                continue;
            const auto text = mark.find("text");
            if (text == mark.end() || !text->is_string())
                continue;
            const auto tone = mark.find("tone");
            // A word or two on the title's line: cleaned and held to a name's length.
            badges[id] = badge{ui::outside_line(text->get<std::string>(), ui::name_characters),
                               tone != mark.end() && *tone == "ember"};
        }

    if (!selected.empty()) {
        offer chosen;
        chosen.id = selected;
        if (!is_listed(chosen))
            selected.clear();
    }
}

bool store_panel::is_listed(const offer& item) const
{
    if (listed)
        return listed->contains(item.id);
    if (products)
        return products->contains(item.id);
    return true;
}

bool store_panel::is_on_sale(const std::string& id) const { return !products || products->contains(id); }

std::string store_panel::offer_for_product(const std::string& product) const
{
    for (const offer& item : offers)
        if (play_billing::product_id(item.id) == product)
            return item.id;
    return {};
}

void store_panel::settle_selection()
{
    if (!selected.empty() || offers.empty())
        return;
    const offer* last_for_wearer = nullptr;
    const offer* first_listed = nullptr;
    for (const offer& item : offers) {
        if (item.level != 0 || !is_listed(item))
            continue;
        if (!first_listed)
            first_listed = &item;
        if (item.class_name.empty() || item.class_name == wearer_class)
            last_for_wearer = &item;
    }
    if (last_for_wearer)
        selected = last_for_wearer->id;
    else if (first_listed)
        selected = first_listed->id;
}

} // namespace vessarine
