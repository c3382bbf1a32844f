/*
 * Reads the skills document into static tables and answers lookups from them. Each read empties
 * the tables, then fills skills, basics and schools independently, so a missing list leaves just
 * its own table empty. Lookups hand out pointers or references to entries, which the next read
 * invalidates. The generation number goes up with each read, so a holder can tell that it must
 * look its entries up again.
 */
#include "game/world/skills.h"

#include "engine/console.h"
#include "game/data/asset_source.h"
#include "game/data/json_keys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace vessarine {

namespace keys = json_keys;
using nlohmann::json;

namespace {

// Like the tables below, this is a static inside a function: it is made on first use, so no other
// static depends on start-up order to reach it.
std::vector<skill>& skill_table()
{
    static std::vector<skill> table;
    return table;
}

std::vector<school>& school_table()
{
    static std::vector<school> table;
    return table;
}

// Skill id to the position of its first entry, so the lookups that the visuals make
// every frame cost one hash instead of a scan. Rebuilt with the table.
std::unordered_map<std::string, std::size_t>& skill_index()
{
    static std::unordered_map<std::string, std::size_t> index;
    return index;
}

std::map<std::string, std::vector<std::string>>& basics_table()
{
    static std::map<std::string, std::vector<std::string>> table;
    return table;
}

float number(const json& object, const char* key, float fallback)
{
    return keys::to_float(keys::number(object, key, fallback));
}

// A missing key gives the fallback, but a value of the wrong type throws. read_skills catches that
// and drops the one skill.
bool flag(const json& object, const char* key, bool fallback)
{
    const json* value = keys::member(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        throw std::runtime_error(std::string("type must be boolean, but is ") + value->type_name());
    return value->get<bool>();
}

// A number keeps its whole part; true and false count as 1 and 0.
std::int32_t strikes_of(const json& object, std::int32_t fallback)
{
    const json* value = keys::member(object, "strikes");
    if (!value)
        return fallback;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (!value->is_number())
        throw std::runtime_error(std::string("type must be number, but is ") + value->type_name());
    return keys::to_int32(keys::whole_of(*value));
}

std::uint64_t& generation()
{
    static std::uint64_t count = 0;
    return count;
}

// Adds to what out already holds and passes over elements that are not strings.
void append_texts(const json& list, std::vector<std::string>& out)
{
    for (const json& element : list) {
        if (element.is_string())
            out.push_back(element.get<std::string>());
    }
}

} // namespace

spell_data spell_data::from_json(const json& entry)
{
    spell_data data;
    const json* spell = keys::member(entry, "spell");
    // An entry without a spell object is still valid: it gets the default data, and has_spell is
    // not set.
    if (!spell || !spell->is_object())
        return data;
    const json& s = *spell;

    data.has_spell = true;
    // Most fields pass their own default as the fallback, so an absent key leaves the struct's
    // value standing. The exceptions, weapon and while_moving, depend on a field read before them,
    // so the order of these lines matters.
    data.school = keys::text(s, "school", data.school);
    data.targeting = keys::text(s, "targeting", data.targeting);
    data.effect = keys::text(s, "effect", data.effect);
    data.power = number(s, "power", data.power);
    data.scales = flag(s, "scales", data.scales);
    data.only_below = number(s, "only_below", data.only_below);
    data.keeps = number(s, "keeps", data.keeps);
    data.players_only = flag(s, "players_only", data.players_only);
    data.needs_arrow = flag(s, "needs_arrow", data.needs_arrow);
    data.two_blades = flag(s, "two_blades", data.two_blades);
    // A spell that needs an arrow asks for a bow unless the document names a weapon, even an empty
    // one.
    data.weapon = keys::text(s, "weapon", data.needs_arrow ? "bow" : "");
    // Held to 1 to 5 after conversion: 0 or false becomes 1, and 9 becomes 5.
    data.strikes = std::clamp(strikes_of(s, data.strikes), 1, 5);
    data.status_chance = number(s, "status_chance", data.status_chance);
    data.share_of_their_health = flag(s, "share_of_their_health", data.share_of_their_health);
    data.cast_time = number(s, "cast_time", data.cast_time);
    data.cooldown = number(s, "cooldown", data.cooldown);
    data.mana_cost = number(s, "mana_cost", data.mana_cost);
    data.range = number(s, "range", data.range);
    data.radius = number(s, "radius", data.radius);
    data.status = keys::text(s, "status", data.status);
    data.status_seconds = number(s, "status_seconds", data.status_seconds);
    data.status_power = number(s, "status_power", data.status_power);
    data.animation = keys::text(s, "animation", data.animation);
    // The lower bound keeps the speed above zero, so a clip given 0 or a negative speed plays at
    // 0.1.
    data.animation_speed = std::clamp(number(s, "animation_speed", data.animation_speed), 0.1f, 5.0f);
    data.fit_animation = flag(s, "fit_animation", data.fit_animation);
    data.animation_from = std::max(number(s, "animation_from", data.animation_from), 0.0f);
    data.animation_release = std::max(number(s, "animation_release", data.animation_release), 0.0f);
    // When the document is silent, a spell with no cast time may be cast on the move and one with
    // a cast time may not.
    data.while_moving = flag(s, "while_moving", data.cast_time <= 0);
    data.whole_body = flag(s, "whole_body", data.whole_body);
    data.flight_speed = std::max(number(s, "flight_speed", data.flight_speed), 0.0f);
    data.lands_after = std::clamp(number(s, "lands_after", data.lands_after), 0.0f, 3.0f);

    // An array of any length but three is ignored as a whole. Within three, a component that is
    // not a number keeps its default while the others are taken.
    if (const json* colour = keys::member(s, "colour"); colour && colour->is_array() && colour->size() == 3) {
        for (std::size_t i = 0; i < 3; ++i) {
            if ((*colour)[i].is_number())
                data.colour[i] = keys::to_float((*colour)[i].get<double>());
        }
    }
    return data;
}

std::uint64_t skills_generation() { return generation(); }

const std::vector<skill>& skills() { return skill_table(); }
const std::vector<school>& schools() { return school_table(); }
const std::map<std::string, std::vector<std::string>>& basics() { return basics_table(); }

const skill* find_skill(const std::string& id)
{
    const auto found = skill_index().find(id);
    // The index holds positions, not pointers, so it stays right when the table grows and moves
    // its entries.
    return found == skill_index().end() ? nullptr : &skill_table()[found->second];
}

const school* find_school(const std::string& id)
{
    // A plain scan, so of two schools with the same id the first is returned.
    for (const school& entry : school_table()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

const std::vector<std::string>& basic_skills_of(const std::string& class_name)
{
    // Gives an unknown class a list that outlives the call, since the result is a reference.
    static const std::vector<std::string> none;
    const auto found = basics_table().find(class_name);
    return found == basics_table().end() ? none : found->second;
}

void read_skills(const std::string& document)
{
    // Everything is emptied before parsing, so a bad document leaves no old skills behind. The
    // index has to go together with the skills, as its positions would otherwise point past the
    // end of the table.
    school_table().clear();
    skill_table().clear();
    skill_index().clear();
    basics_table().clear();
    // Counted even if the parse below fails, because the old entries are gone by now.
    ++generation();

    // With exceptions turned off, malformed text yields a discarded value. That is not an object,
    // so the next test covers both bad syntax and a wrong top level.
    const json root = json::parse(document, nullptr, false);
    if (!root.is_object())
        return;

    if (const json* list = keys::member(root, "skills"); list && list->is_array()) {
        for (const json& element : *list) {
            skill entry;
            entry.id = keys::text(element, "id", "");
            if (entry.id.empty())
                continue;
            entry.name = keys::text(element, "name", entry.id);
            entry.description = keys::text(element, "description", "");
            try {
                entry.spell = spell_data::from_json(element);
            } catch (const std::runtime_error& error) {
                // One mistyped flag leaves out that skill alone: stopping the load here
                // would also lose every skill, basic list and school after it.
                zorl::console_red(
                    {"vessarine-vevoze: skills.json", "skill " + entry.id, error.what(), "this skill left out"});
                continue;
            }
            entry.icon = keys::text(element, "icon", "");
            entry.replaces = keys::text(element, "replaces", "");
            entry.note = keys::text(element, "note", "");
            // The table's size before the push is the position this entry will get, so this line
            // must come first; it also needs the id before the entry is moved away. A later twin
            // still joins the table and shows up in skills().
            skill_index().emplace(entry.id, skill_table().size()); // a later twin keeps the first
            skill_table().push_back(std::move(entry));
        }
    }

    if (const json* list = keys::member(root, "basics"); list && list->is_array()) {
        for (const json& element : *list) {
            const std::string class_name = keys::text(element, "class", "");
            const json* names = keys::member(element, "skills");
            if (class_name.empty() || !names || !names->is_array())
                continue;
            // Creates the class's list on first sight and extends it afterwards, so two entries
            // for one class add up.
            append_texts(*names, basics_table()[class_name]);
        }
    }

    if (const json* list = keys::member(root, "schools"); list && list->is_array()) {
        for (const json& element : *list) {
            school entry;
            entry.id = keys::text(element, "id", "");
            if (entry.id.empty())
                continue;
            entry.name = keys::text(element, "name", entry.id);
            entry.class_name = keys::text(element, "class", "");
            // A school without a usable ladder is kept with an empty one, and then opens no skills
            // however many points it has.
            if (const json* ladder = keys::member(element, "ladder"); ladder && ladder->is_array()) {
                append_texts(*ladder, entry.ladder);
            }
            school_table().push_back(std::move(entry));
        }
    }
}

void load_skills(const std::filesystem::path& data_folder)
{
    const auto document = read_data_file(data_folder.string() + "/skills/skills.json");
    if (!document) {
        // Empty text does not parse, so this clears the tables and raises the generation, just as
        // a broken document would.
        read_skills("");
        return;
    }
    read_skills(*document);
}

} // namespace vessarine
