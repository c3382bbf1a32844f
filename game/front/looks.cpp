/*
 * Turns the JSON table of class looks into class_look records and back, and works out which body,
 * grips and clips a character gets. load fetches the text and hands it to load_text, which builds
 * one record per class through read_look; save goes the opposite way through save_text and
 * write_look. They all share the one vector behind all(), so setup_for finds a look only once that
 * table has been filled, and clearing or growing it invalidates the pointers find has given out.
 * Wrongly typed values inside a document are tolerated rather than failing the load.
 */
#include "game/front/looks.h"

#include "engine/console.h"
#include "engine/files.h"
#include "game/data/asset_source.h"
#include "game/items/item_defs.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace vessarine {

namespace {

using json = nlohmann::json;

const char* const note_text =
    "Which body each class is drawn in, per side and per tier of armour, and what its clips are called. Written by "
    "vessarine-classes.";

// The position in this list is the slot in class_look::clips, and both reading and writing go
// through it, so it has to keep the order of that array's defaults: slot 4 is "hit" here and
// "RecieveHit" there.
constexpr std::array<const char*, 8> clip_keys = {"idle", "walk", "run", "death", "hit", "casting", "rest", "stunned"};
// The position is the tier index of the models arrays. body_model indexes those arrays with the
// enum value itself, so each rarity has to stand at the position equal to its value.
constexpr std::array<rarity, 4> tiers = {rarity::common, rarity::rare, rarity::epic, rarity::legendary};

std::string looks_path(const std::string& folder) { return folder + "/characters/looks.json"; }

// Numbers read as 32-bit floats (clamped to the float range, since a double beyond it has
// no float), true and false as 1 and 0; anything else keeps the value.
void read_float(const json& value, float& out)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        const double limit = std::numeric_limits<float>::max();
        out = static_cast<float>(number > limit ? limit : number < -limit ? -limit : number);
    } else if (value.is_boolean()) {
        out = value.get<bool>() ? 1.0f : 0.0f;
    }
}

void read_number(const json& object, const char* key, float& out)
{
    // An absent key leaves out untouched, so the caller's starting value acts as the default.
    if (const auto it = object.find(key); it != object.end())
        read_float(*it, out);
}

void read_string(const json& object, const char* key, std::string& out)
{
    const auto it = object.find(key);
    if (it != object.end() && it->is_string())
        out = it->get<std::string>();
}

// Only an array of exactly three elements is taken; an element that is not a number
// keeps that component.
void read_vec3(const json& object, const char* key, glm::vec3& out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() != 3)
        return;
    glm::vec3 value{0.0f};
    for (int i = 0; i < 3; ++i) {
        read_float((*it)[std::size_t(i)], value[i]);
    }
    out = value;
}

json vec3_json(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

} // namespace

const std::string& class_look::body_model(faction side, rarity tier) const
{
    // Static because a reference to it is returned, and a plain local would be gone by then.
    static const std::string none;
    const std::size_t own = side == faction::smorcs ? 1 : 0;
    const std::size_t other = 1 - own;
    // A tier value outside 0 to 3 falls back to index 0, which keeps the lookups below inside the
    // arrays.
    const auto t = std::size_t(tier) < 4 ? std::size_t(tier) : 0;
    // For a smorcs at epic, own is 1 and t is 2, so the order tried is models[1][2], models[1][0],
    // models[0][2], models[0][0]. At common each side's entry is simply tried twice.
    for (const std::string* candidate : {&models[own][t], &models[own][0], &models[other][t], &models[other][0]}) {
        if (!candidate->empty())
            return *candidate;
    }
    if (!animations.empty())
        return animations.front();
    return none;
}

bone_grip class_look::grip(int hand, item_kind kind) const
{
    const bool off = hand == 2;
    const auto& grips = off ? offhand_grips : weapon_grips;
    // An entry for the item kind replaces the bone as well as the grip; nothing is merged with the
    // hand's general grip, which serves only kinds that have no entry.
    if (const auto it = grips.find(item_kind_name(kind)); it != grips.end())
        return it->second;
    return bone_grip{off ? offhand_bone : weapon_bone, off ? offhand_grip : weapon_grip};
}

std::string class_look::animations_text() const
{
    std::string text;
    for (const std::string& file : animations) {
        if (!text.empty())
            text += ", ";
        text += file;
    }
    return text;
}

namespace looks {

std::vector<class_look>& all()
{
    // Built on the first call and handed out by reference, so an edit made through all() is what
    // find returns and save writes.
    static std::vector<class_look> table;
    return table;
}

const class_look* find(const std::string& name)
{
    for (const class_look& look : all()) {
        if (look.name == name)
            return &look;
    }
    return nullptr;
}

vessarine::grip read_grip(const json& value)
{
    // Starts from the defaults of the grip type, so a value that is not an object, or one that
    // lacks a key, still gives a usable grip.
    vessarine::grip g;
    if (!value.is_object())
        return g;
    read_vec3(value, "offset", g.offset);
    read_vec3(value, "rotation", g.rotation);
    read_number(value, "scale", g.scale);
    return g;
}

void read_grips(const json& value, const std::string& default_bone, std::map<std::string, bone_grip>& out)
{
    if (!value.is_object())
        return;
    for (const auto& [kind, entry] : value.items()) {
        if (!entry.is_object())
            continue;
        // The entry starts from a default grip and not from the hand's general one: {"scale": 2}
        // gets scale 2 and the hand's bone, but the default offset and rotation.
        bone_grip bg{default_bone, read_grip(entry)};
        read_string(entry, "bone", bg.bone);
        out[kind] = bg;
    }
}

void read_models(const json& value, std::array<std::string, 4>& out)
{
    if (!value.is_object())
        return;
    for (std::size_t t = 0; t < tiers.size(); ++t) {
        // Cleared first, so a tier the object does not name ends up empty and body_model moves on
        // to its next candidate.
        out[t].clear();
        read_string(value, rarity_name(tiers[t]), out[t]);
    }
}

json write_grip(const vessarine::grip& g)
{
    json out = json::object();
    out["offset"] = vec3_json(g.offset);
    out["rotation"] = vec3_json(g.rotation);
    out["scale"] = g.scale;
    return out;
}

json write_grips(const std::map<std::string, bone_grip>& grips)
{
    json out = json::object();
    for (const auto& [kind, entry] : grips) {
        json g = write_grip(entry.grip);
        // The bone is written for every kind, even when it equals the hand's bone. Once saved, an
        // entry therefore no longer follows a later change of weapon_bone or offhand_bone in the
        // file.
        g["bone"] = entry.bone;
        out[kind] = g;
    }
    return out;
}

json write_models(const std::array<std::string, 4>& models)
{
    json out = json::object();
    for (std::size_t t = 0; t < tiers.size(); ++t)
        out[rarity_name(tiers[t])] = models[t];
    return out;
}

class_look read_look(const std::string& name, const json& value)
{
    // The member defaults are the fallback for everything below; each read replaces a default only
    // when the file has a value for it.
    class_look look;
    look.name = name;
    // The order matters: a grip entry without a bone takes the hand's bone read before it.
    if (const auto it = value.find("animations"); it != value.end()) {
        if (it->is_string())
            look.animations.push_back(it->get<std::string>());
        else if (it->is_array()) {
            for (const json& file : *it) {
                if (file.is_string())
                    look.animations.push_back(file.get<std::string>());
            }
        }
    }
    read_number(value, "scale", look.scale);
    read_number(value, "portrait_turn", look.portrait_turn);
    if (const auto it = value.find("models"); it != value.end() && it->is_object()) {
        if (const auto side = it->find("humans"); side != it->end())
            read_models(*side, look.models[0]);
        if (const auto side = it->find("smorcs"); side != it->end())
            read_models(*side, look.models[1]);
    }
    if (const auto it = value.find("clips"); it != value.end() && it->is_object()) {
        // A slot the file leaves out keeps its default clip name, while an explicit empty string
        // replaces it.
        for (std::size_t slot = 0; slot < clip_keys.size(); ++slot)
            read_string(*it, clip_keys[slot], look.clips[slot]);
    }
    read_string(value, "weapon_bone", look.weapon_bone);
    read_string(value, "offhand_bone", look.offhand_bone);
    if (const auto it = value.find("weapon_grip"); it != value.end())
        look.weapon_grip = read_grip(*it);
    if (const auto it = value.find("offhand_grip"); it != value.end())
        look.offhand_grip = read_grip(*it);
    if (const auto it = value.find("grips"); it != value.end() && it->is_object()) {
        if (const auto hand = it->find("weapon"); hand != it->end())
            read_grips(*hand, look.weapon_bone, look.weapon_grips);
        if (const auto hand = it->find("offhand"); hand != it->end())
            read_grips(*hand, look.offhand_bone, look.offhand_grips);
    }
    return look;
}

json write_look(const class_look& look)
{
    json out = json::object();
    // A single file is written as a bare string and any other number as an array; read_look
    // accepts both forms.
    if (look.animations.size() == 1)
        out["animations"] = look.animations.front();
    else
        out["animations"] = look.animations; // an empty list is an empty array
    out["scale"] = look.scale;
    // Zero is what read_look leaves when the key is missing, so omitting it loses nothing.
    if (look.portrait_turn != 0.0f)
        out["portrait_turn"] = look.portrait_turn;
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
    out["models"] = json{{"humans", write_models(look.models[0])}, {"smorcs", write_models(look.models[1])}};
    json clips = json::object();
    for (std::size_t slot = 0; slot < clip_keys.size(); ++slot)
        clips[clip_keys[slot]] = look.clips[slot];
    out["clips"] = clips;
    out["weapon_bone"] = look.weapon_bone;
    out["offhand_bone"] = look.offhand_bone;
    out["weapon_grip"] = write_grip(look.weapon_grip);
    out["offhand_grip"] = write_grip(look.offhand_grip);
    out["grips"] = json{{"weapon", write_grips(look.weapon_grips)}, {"offhand", write_grips(look.offhand_grips)}};
    return out;
}

void load_text(const std::string& text, const std::string& path)
{
    // Emptied before parsing, so a document that fails or has the wrong shape leaves no looks from
    // an earlier load behind.
    all().clear();
    json document;
    try {
        document = json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const json::exception& e) {
        zorl::console_red({"looks: could not read", path, "-", e.what()});
        return;
    }
    if (!document.is_object())
        return;
    const auto classes = document.find("classes");
    if (classes == document.end() || !classes->is_object())
        return;
    // The object keeps its members sorted by name, so the table comes out in byte order.
    for (const auto& [name, value] : classes->items()) {
        // A class whose value is not an object is passed over without a message, and the others
        // still load.
        if (value.is_object())
            all().push_back(read_look(name, value));
    }
}

void load(const std::string& assets_folder)
{
    // load_text clears the table too, but it is not reached when the file is missing.
    all().clear();
    const std::string path = looks_path(assets_folder);
    const std::optional<std::string> text = read_data_file(path);
    if (!text)
        return;
    load_text(*text, path);
}

std::string save_text()
{
    json classes = json::object();
    for (const class_look& look : all())
        classes[look.name] = write_look(look); // a later namesake wins
    const json document{{"_note", note_text}, {"classes", classes}};
    try {
        // Text beyond ASCII is written as it stands, not escaped. In this mode dump throws on
        // invalid UTF-8, and the empty string returned then is how save learns of the failure.
        return document.dump(2, ' ', false) + "\n";
    } catch (const json::exception&) {
        return {}; // a text that is not UTF-8 cannot be written
    }
}

bool save(const std::string& assets_folder)
{
    const std::string text = save_text();
    // An empty table still produces a document with an empty "classes" object, so this stops a
    // failed serialisation and not a save without looks.
    if (text.empty())
        return false;
    // Through the file layer's replace_file, so that a failed write never leaves a
    // truncated looks.json behind.
    return bool(zorl::files::replace_file(looks_path(assets_folder), text));
}

character_class setup_for(character_class_id id, faction side, rarity tier)
{
    character_class definition = character_class_for(id);
    const class_look* look = find(character_class_name(id));
    // Without a look the built-in definition goes back unchanged, its weapon_node included.
    if (!look)
        return definition;
    definition.model_path = look->body_model(side, tier);
    definition.scale = look->scale;
    definition.clips = look->clips;
    definition.weapon_bone = look->weapon_bone;
    definition.offhand_bone = look->offhand_bone;
    definition.weapon_node.clear(); // held items hang on the bones instead
    return definition;
}

} // namespace looks

} // namespace vessarine
