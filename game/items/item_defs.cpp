#include "game/items/item_defs.h"

#include "engine/console.h"
#include "game/data/asset_source.h"
#include "game/data/json_keys.h"
#include "game/data/lower_ascii.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <unordered_map>

namespace vessarine {

namespace keys = json_keys;
using nlohmann::json;

namespace {

// A flag key of another JSON type: the whole element is left out, since guessing
// "bound" or "retired" wrongly would change what the player may do with the item.
struct bad_flag {
    const char* key;
    std::string type;
};

bool flag(const json& object, const char* key, bool fallback)
{
    const json* value = keys::member(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        throw bad_flag{key, value->type_name()};
    return value->get<bool>();
}

bool is_vec3(const json& value)
{
    return value.is_array() && value.size() == 3 && value[0].is_number() && value[1].is_number() &&
        value[2].is_number();
}

glm::vec3 vec3_of(const json& value)
{
    return {keys::to_float(value[0].get<double>()), keys::to_float(value[1].get<double>()),
            keys::to_float(value[2].get<double>())};
}

std::string underscores_to_spaces(std::string text)
{
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

item_drink drink_of(const json& object, const std::string& id)
{
    item_drink drink;
    drink.health = keys::to_float(std::clamp(keys::number(object, "health", 0), 0.0, 1.0));
    drink.mana = keys::to_float(std::clamp(keys::number(object, "mana", 0), 0.0, 1.0));
    const std::string status = keys::text(object, "status", "");
    if (status.empty())
        return drink;
    if (parse_status_kind(status, drink.status)) {
        drink.has_status = true;
        drink.magnitude = keys::to_float(keys::number(object, "magnitude", 0));
        drink.seconds = keys::to_float(keys::number(object, "seconds", 0));
    } else {
        std::cerr << "items: " << id << " leaves " << status << " behind, which is not an effect the game has\n";
    }
    return drink;
}

item_hold hold_of(const json& object)
{
    item_hold hold;
    if (const json* offset = keys::member(object, "offset"); offset && is_vec3(*offset))
        hold.offset = vec3_of(*offset);
    if (const json* rotation = keys::member(object, "rotation"); rotation && is_vec3(*rotation)) {
        hold.rotation = vec3_of(*rotation);
    }
    hold.scale = keys::to_float(keys::number(object, "scale", 1));
    hold.tip = keys::to_float(keys::number(object, "tip", 0));
    if (const json* body = keys::member(object, "body"); body && body->is_array()) {
        for (const json& point : *body) {
            if (is_vec3(point))
                hold.body.push_back(vec3_of(point));
        }
    }
    return hold;
}

std::int64_t whole_key(const json& object, const char* key, std::int64_t fallback)
{
    const json* value = keys::member(object, key);
    return value && value->is_number() ? keys::whole_of(*value) : fallback;
}

item_def item_of(const json& element, const std::string& id)
{
    item_def item;
    item.id = id;
    item.name = keys::text(element, "name", underscores_to_spaces(id));
    item.model = keys::text(element, "model", "");
    item.icon = keys::text(element, "icon", "");
    item.kind = item_kind_from_string(keys::text(element, "type", "misc"));
    item.rarity = rarity_from_string(keys::text(element, "rarity", "common"));
    item.look = keys::text(element, "look", "");
    item.defence = keys::to_int32(std::max<std::int64_t>(whole_key(element, "defence", 0), 0));
    item.element = element_from_string(keys::text(element, "element", "none"));
    item.two_handed = flag(element, "two_handed", false);
    item.value = whole_key(element, "value", 10);
    item.stack_max = keys::to_int32(std::max<std::int64_t>(whole_key(element, "stack_max", 1), 1));
    if (const json* drink = keys::member(element, "drink"); drink && drink->is_object())
        item.drink = drink_of(*drink, id);
    if (const json* needs = keys::member(element, "requires"))
        item.requires_ = attributes_from_json(*needs);
    if (const json* grants = keys::member(element, "grants"))
        item.grants = attributes_from_json(*grants);
    if (const json* hold = keys::member(element, "hold"); hold && hold->is_object())
        item.hold = hold_of(*hold);
    const bool worn = worn_slot_of_kind(item.kind) != worn_slot::none;
    item.upgradeable = flag(element, "upgradeable", worn && item.stack_max == 1);
    item.bound = flag(element, "bound", false);
    item.junk = flag(element, "junk", false);
    item.retired = flag(element, "retired", false);
    if (const json* classes = keys::member(element, "classes"); classes && classes->is_array()) {
        for (const json& name : *classes) {
            if (name.is_string())
                item.classes.push_back(name.get<std::string>());
        }
    }
    return item;
}

} // namespace

std::vector<item_def>& item_defs()
{
    static std::vector<item_def> table;
    return table;
}

namespace {

// Where each id first stands in the table, for the lookups every frame makes. Callers
// may edit the table directly, so the index is only a guess that a lookup checks: it
// is rebuilt when the table's storage or size has changed, and a hit is used only
// when the record there still has that id; anything else falls back to the scan.
struct id_index {
    const item_def* data = nullptr;
    std::size_t size = 0;
    std::unordered_map<std::string, std::size_t> first;
};

id_index& item_index()
{
    static id_index index;
    return index;
}

void rebuild_index(id_index& index, const std::vector<item_def>& table)
{
    index.first.clear();
    for (std::size_t i = 0; i < table.size(); ++i)
        index.first.try_emplace(table[i].id, i);
    index.data = table.data();
    index.size = table.size();
}

void forget_index()
{
    id_index& index = item_index();
    index.data = nullptr;
    index.size = 0;
    index.first.clear();
}

} // namespace

const item_def* find_item_def(const std::string& id)
{
    const std::vector<item_def>& table = item_defs();
    id_index& index = item_index();
    if (index.data != table.data() || index.size != table.size())
        rebuild_index(index, table);
    if (const auto hit = index.first.find(id); hit != index.first.end()) {
        if (hit->second < table.size() && table[hit->second].id == id)
            return &table[hit->second];
    }
    for (const item_def& item : table) {
        if (item.id == id) {
            // Edited in place since the index was made.
            rebuild_index(index, table);
            return &item;
        }
    }
    return nullptr;
}

const item_def& item_def_or_empty(const std::string& id)
{
    static const item_def none;
    const item_def* found = find_item_def(id);
    return found ? *found : none;
}

attributes attributes_from_json(const json& value)
{
    attributes result;
    if (!value.is_object())
        return result;
    for (const auto& [key, member] : value.items()) {
        bool known = false;
        const attribute which = parse_attribute(key, known);
        if (!known || !member.is_number())
            continue;
        result.set(which, keys::to_int32(keys::whole_of(member)));
    }
    return result;
}

void parse_item_defs(const json& list, std::vector<item_def>& out)
{
    if (!list.is_array())
        return;
    for (const json& element : list) {
        const std::string id = keys::text(element, "id", "");
        if (id.empty())
            continue;
        try {
            out.push_back(item_of(element, id));
        } catch (const bad_flag& bad) {
            zorl::console_red({"vessarine-vevoze: items.json", "item " + id,
                               std::string(bad.key) + " must be true or false, but is " + bad.type, "left out"});
        }
    }
}

void items_from_models(const std::filesystem::path& data_folder)
{
    const std::filesystem::path folder = data_folder / "items";
    for (const std::string& listed : list_assets(folder.generic_string())) {
        const std::filesystem::path file(listed);
        if (file.extension() != ".glb" || file.parent_path().lexically_relative(folder) != ".")
            continue;
        const std::string stem = file.stem().string();
        item_def item;
        item.id = lower_ascii(stem);
        item.name = underscores_to_spaces(stem);
        item.model = "items/" + file.filename().string();
        if (asset_exists((folder / "icons" / (stem + ".png")).generic_string()))
            item.icon = "items/icons/" + stem + ".png";
        item.upgradeable = false;
        item_defs().push_back(std::move(item));
    }
}

bool item_display_before(const item_def& a, const item_def& b)
{
    const auto slot_a = static_cast<std::uint8_t>(worn_slot_of_kind(a.kind));
    const auto slot_b = static_cast<std::uint8_t>(worn_slot_of_kind(b.kind));
    if (slot_a != slot_b)
        return slot_a < slot_b;
    if (a.rarity != b.rarity)
        return a.rarity > b.rarity;
    return a.name < b.name;
}

void sort_item_defs()
{
    forget_index();
    std::sort(item_defs().begin(), item_defs().end(), item_display_before);
}

void load_item_defs(const std::filesystem::path& data_folder)
{
    std::vector<item_def>& table = item_defs();
    table.clear();
    forget_index();
    if (const auto document = read_data_file((data_folder / "items/items.json").string())) {
        const json root = json::parse(*document, nullptr, false);
        const json* list = nullptr;
        if (root.is_array()) {
            list = &root;
        } else if (const json* items = keys::member(root, "items"); items && items->is_array()) {
            list = items;
        }
        if (list)
            parse_item_defs(*list, table);
    }
    if (table.empty())
        items_from_models(data_folder);
    sort_item_defs();
}

std::string item_icon_path(const std::string& data_folder, const item_def& item)
{
    const std::filesystem::path icon(item.icon.empty() ? std::string("items/icons/_placeholder.png") : item.icon);
    const std::string small = (icon.parent_path() / "small" / icon.filename()).generic_string();
    if (asset_exists((std::filesystem::path(data_folder) / small).generic_string()))
        return data_folder + "/" + small;
    return data_folder + "/" + icon.generic_string();
}

} // namespace vessarine
