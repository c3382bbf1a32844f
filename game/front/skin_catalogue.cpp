// Reading skins/catalog.json strictly: a value of the wrong JSON type anywhere the file
// format fixes one makes the whole document unreadable (nothing is half-loaded), while
// a few shapes are only skipped (a vec3 that is not three long, a "models", "humans" or
// "smorcs" that is not an object, a skin without an id).
#include "game/front/skin_catalogue.h"

#include "engine/console.h"
#include "game/data/asset_path.h"
#include "game/data/asset_source.h"
#include "game/data/json_keys.h"
#include "game/front/detail/skin_catalogue_store.h"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>
#include <utility>

namespace vessarine::skin_catalogue {

namespace {

using nlohmann::json;

// The sides that can have effects of their own and for which read_document builds worn copies. The
// keys of a skin's "models" object are not checked against this list.
constexpr std::array<const char*, 2> side_names = {"humans", "smorcs"};

// Thrown for a value of the wrong type and caught in read as a std::exception, together with the
// JSON parser's own errors, so both end in the same error text.
struct unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string where(const char* key) { return std::string("\"") + key + "\""; }

// The readers below take a null pointer to mean that the key is absent and then keep the field's
// default.
const json* member(const json& object, const char* key) { return json_keys::member(object, key); }

// An object where the format asks for one; absent gives null.
const json* object_member(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (value && !value->is_object())
        throw unreadable(where(key) + " is not an object");
    return value;
}

// A list of entries; absent gives null.
const json* array_member(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (value && !value->is_array())
        throw unreadable(where(key) + " is not an array");
    return value;
}

void read_text(const json& object, const char* key, std::string& field)
{
    const json* value = member(object, key);
    if (!value)
        return;
    // Absent and wrongly typed are different cases: the first keeps the default, the second
    // refuses the whole document.
    if (!value->is_string())
        throw unreadable(where(key) + " is not a string");
    field = value->get<std::string>();
}

// A number, or a boolean taken as 0 or 1.
double number_of(const json& value, const char* key)
{
    // Tested before is_number, because a JSON boolean does not count as a number in this library.
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (!value.is_number())
        throw unreadable(where(key) + " is not a number");
    return value.get<double>();
}

void read_float(const json& object, const char* key, float& field)
{
    if (const json* value = member(object, key))
        field = json_keys::to_float(number_of(*value, key));
}

void read_count(const json& object, const char* key, std::int32_t& field)
{
    const json* value = member(object, key);
    if (!value)
        return;
    // The result is dropped; the call is here for the exception it throws on a wrong type, with
    // the same rule as read_float.
    number_of(*value, key); // the type check
    field = value->is_boolean() ? (value->get<bool>() ? 1 : 0) : json_keys::to_int32(json_keys::whole_of(*value));
}

void read_flag(const json& object, const char* key, bool& field)
{
    const json* value = member(object, key);
    if (!value)
        return;
    // Stricter than the number readers: they take true as 1, but a flag given as 1 is an error.
    if (!value->is_boolean())
        throw unreadable(where(key) + " is not a boolean");
    field = value->get<bool>();
}

// Three numbers; any other shape keeps the field, but three values that are not all
// numbers are an error.
void read_vec3(const json& object, const char* key, glm::vec3& field)
{
    const json* value = member(object, key);
    if (!value || !value->is_array() || value->size() != 3)
        return;
    // All three elements are checked before the field is touched. Booleans do not pass here,
    // unlike in number_of: [1, 0] is ignored for its length, while [1, 0, true] refuses the
    // document.
    for (const json& element : *value)
        if (!element.is_number())
            throw unreadable(where(key) + " holds a value that is not a number");
    field = glm::vec3(json_keys::to_float((*value)[0].get<double>()), json_keys::to_float((*value)[1].get<double>()),
                      json_keys::to_float((*value)[2].get<double>()));
}

// Reads one effect whose particles, model and light are each optional. The struct's defaults mean
// that a part is off, so the presence of its object is what switches it on.
skin_effect read_effect(const json& entry)
{
    if (!entry.is_object())
        throw unreadable("an effect is not an object");
    skin_effect effect;
    read_text(entry, "bone", effect.bone);
    read_vec3(entry, "offset", effect.offset);
    if (const json* particles = object_member(entry, "particles")) {
        // An empty style means no particles, so the default name is set only once the object
        // exists. "particles": {} therefore gives flames with the default values, and an explicit
        // empty "style" turns them off again.
        effect.style = "flame";
        read_text(*particles, "style", effect.style);
        read_vec3(*particles, "born", effect.born);
        read_vec3(*particles, "dying", effect.dying);
        read_float(*particles, "lifetime", effect.lifetime);
        read_float(*particles, "speed", effect.speed);
        read_float(*particles, "size", effect.size);
        read_float(*particles, "radius", effect.radius);
        read_count(*particles, "count", effect.count);
        read_float(*particles, "intensity", effect.intensity);
    }
    if (const json* model = object_member(entry, "model")) {
        read_text(*model, "path", effect.model_path);
        read_float(*model, "scale", effect.model_scale);
        read_float(*model, "spin", effect.model_spin);
        read_float(*model, "bob", effect.model_bob);
        if (member(*model, "tint")) {
            effect.has_tint = true; // a malformed tint still replaces the materials, in white
            read_vec3(*model, "tint", effect.tint);
        }
    }
    if (const json* light = object_member(entry, "light")) {
        read_vec3(*light, "colour", effect.light_colour);
        // The struct's range of 0 means no light, so a light object without a range needs a
        // working one. An explicit "range": 0 still gives no light.
        effect.light_range = 3.0f;
        read_float(*light, "range", effect.light_range);
        read_float(*light, "intensity", effect.light_intensity);
        read_float(*light, "pulse", effect.light_pulse);
        read_float(*light, "period", effect.light_period);
    }
    // The check has to see the path as the file gives it, relative to the data folder;
    // prefix_model_path puts the folder in front later.
    if (!effect.model_path.empty() && !is_safe_asset_path(effect.model_path)) {
        // The model is read from the data folder only; the rest of the effect stays.
        zorl::console_red({"vessarine-vevoze: a skin effect model is not a relative path inside the data folder:",
                           effect.model_path});
        effect.model_path.clear();
    }
    return effect;
}

// Appends to out instead of replacing it, which lets several entries with the same id add to one
// side list.
void read_effects(const json& holder, std::vector<skin_effect>& out)
{
    if (const json* effects = array_member(holder, "effects"))
        for (const json& entry : *effects)
            out.push_back(read_effect(entry));
}

void prefix_model_path(skin_effect& effect, const std::string& assets_folder)
{
    // An empty path stays empty, since a folder with a slash would look like a model to load.
    // Calling this twice on one effect would double the folder: "wisp.glb" becomes
    // "assets/wisp.glb", then "assets/assets/wisp.glb".
    if (!effect.model_path.empty())
        effect.model_path = assets_folder + "/" + effect.model_path;
}

// Gives keys such as "frost/smorcs". find_for_side builds the same form by itself, so the two have
// to change together.
std::string side_key(const std::string& id, const char* side) { return id + "/" + side; }

// Works in two passes: the first reads every entry and collects side effects apart, the second
// adds the assets folder to model paths and builds one worn copy per skin and side. It may throw
// with out half filled; read cleans up after it.
void read_document(std::string_view text, const std::string& assets_folder, tables& out)
{
    // The last two arguments ask for exceptions and refuse comments, so malformed text ends up in
    // the catch of read.
    const json document = json::parse(text.begin(), text.end(), nullptr, true, false);
    if (!document.is_object())
        throw unreadable("the document is not an object");
    // Side effects in file order under their side key, across entries of the same id.
    std::map<std::string, std::vector<skin_effect>> side_effects;
    if (const json* skins = array_member(document, "skins")) {
        for (const json& entry : *skins) {
            if (!entry.is_object())
                throw unreadable("a skin is not an object");
            skin record;
            // The id comes first because the side lists further down are filed under it.
            read_text(entry, "id", record.id);
            read_text(entry, "name", record.name);
            read_text(entry, "description", record.description);
            read_text(entry, "class", record.class_name);
            if (const json* ambience = object_member(entry, "ambience")) {
                if (const json* sheen = object_member(*ambience, "sheen")) {
                    read_float(*sheen, "amount", record.sheen_amount);
                    read_vec3(*sheen, "colour", record.sheen_colour);
                }
                read_flag(*ambience, "weapon_light", record.weapon_light);
                read_effects(*ambience, record.effects);
                for (const char* side : side_names) {
                    const json* own = member(*ambience, side);
                    // A side that is not an object is skipped, but a wrongly typed "effects"
                    // inside it still throws. The index operator creates the list the first time a
                    // key is used.
                    if (own && own->is_object())
                        read_effects(*own, side_effects[side_key(record.id, side)]);
                }
            }
            if (const json* models = member(entry, "models"); models && models->is_object()) {
                for (const auto& [side, path] : models->items()) {
                    // A path of the wrong type refuses the document, whereas an empty or rejected
                    // path costs the skin only that side's body.
                    if (!path.is_string())
                        throw unreadable("a body model path is not a string");
                    const std::string body = path.get<std::string>();
                    if (body.empty())
                        continue; // the same as no entry
                    if (!is_safe_asset_path(body)) {
                        zorl::console_red(
                            {"vessarine-vevoze: a skin body model is not a relative path inside the data folder:",
                             body});
                        continue;
                    }
                    record.models[side] = body;
                }
            }
            // An entry without an id is dropped only after it has been read in full, so a wrong
            // type inside it still refuses the document. Its side effects lie under a key such as
            // "/humans", which no kept skin looks up.
            if (!record.id.empty())
                out.skins.push_back(std::move(record));
        }
    }
    // This has to run before the worn copies are made: they copy record.effects with the folder
    // already in front and prefix only the side effects they add.
    for (skin& record : out.skins)
        for (skin_effect& effect : record.effects)
            prefix_model_path(effect, assets_folder);
    // The side lists are shared by every entry of one id: each copy is prefixed, never
    // the list itself, so a path gets the folder once however many entries share it.
    for (const skin& record : out.skins) {
        // Both sides get a copy even when the skin has no effects of their own for them, so a
        // lookup by a known side finds one. The general effects come first in it and the side's
        // follow.
        for (const char* side : side_names) {
            const std::string key = side_key(record.id, side);
            skin worn = record;
            if (const auto found = side_effects.find(key); found != side_effects.end()) {
                for (skin_effect effect : found->second) {
                    prefix_model_path(effect, assets_folder);
                    worn.effects.push_back(std::move(effect));
                }
            }
            // When an id occurs more than once, the copy built from its last entry is the one that
            // stays.
            out.sides.insert_or_assign(key, std::move(worn));
        }
    }
}

} // namespace

detail::catalogue& detail::the_catalogue()
{
    static catalogue instance;
    return instance;
}

// Fills out completely or leaves it empty. error is written only on failure, so its content means
// nothing when the result is true.
bool read(std::string_view text, const std::string& assets_folder, tables& out, std::string& error)
{
    out = {};
    try {
        read_document(text, assets_folder, out);
        return true;
    } catch (const std::exception& failure) {
        // Entries read before the exception are thrown away, so callers never see part of a
        // catalogue.
        out = {};
        error = failure.what();
        return false;
    }
}

const std::vector<skin>& load(const std::string& assets_folder)
{
    detail::catalogue& state = detail::the_catalogue();
    // The file is read once per run. Later calls return the same list, whatever folder they pass.
    if (state.loaded)
        return state.contents.skins;
    // Set first: a catalogue that fails to load stays empty for the run.
    state.loaded = true;
    const std::optional<std::string> text = read_data_file(assets_folder + "/skins/catalog.json");
    if (!text)
        return state.contents.skins;
    std::string error;
    if (!read(*text, assets_folder, state.contents, error))
        zorl::console_red({"vessarine-vevoze: the skin catalogue cannot be read:", error});
    return state.contents.skins;
}

// Searches what load has stored and does not start a load itself, so before that call every id is
// unknown. The first entry with the id is returned.
const skin* find(const std::string& id)
{
    if (id.empty())
        return nullptr;
    for (const skin& record : detail::the_catalogue().contents.skins)
        if (record.id == id)
            return &record;
    return nullptr;
}

const skin* find_for_class(const std::string& id, const std::string& class_name)
{
    const skin* found = find(id);
    // A skin without a class name fits every class. One made for another class gives null, exactly
    // like an unknown id.
    if (!found || (!found->class_name.empty() && found->class_name != class_name))
        return nullptr;
    return found;
}

// The path comes back relative to the data folder, as the catalogue gives it; only the effects'
// model paths get the folder in front. The result is empty for an unknown skin, a wrong class or a
// side without a body.
std::string body_model(const std::string& id, const std::string& class_name, const std::string& side_name)
{
    const skin* found = find_for_class(id, class_name);
    if (!found)
        return {};
    const auto entry = found->models.find(side_name);
    return entry == found->models.end() ? std::string() : entry->second;
}

// Returns the copy that carries the general effects and the side's own. The class is checked on
// the base record first, since the side table is keyed by id and side alone.
const skin* find_for_side(const std::string& id, const std::string& class_name, const std::string& side_name)
{
    const skin* found = find_for_class(id, class_name);
    if (!found)
        return nullptr;
    const auto& sides = detail::the_catalogue().contents.sides;
    const auto worn = sides.find(id + "/" + side_name);
    // A side name outside side_names has no copy, so the base record with just the general effects
    // serves instead.
    return worn == sides.end() ? found : &worn->second;
}

} // namespace vessarine::skin_catalogue
