/*
 * Turns a level held in memory into a JSON document and puts it on disk. level_to_json calls one
 * small function per kind of thing, with array_of running such a function over a list; floats go
 * through num and vectors through vec3_to_json, so they are written alike everywhere. Some keys
 * that would say nothing, such as a false landmark or an empty list of statues, are left out,
 * while the main keys are present even when their lists are empty. save_level turns the whole
 * document into text before it replaces the file, so a level that cannot be converted leaves the
 * old one alone.
 */
#include "game/level/level_writer.h"

#include "engine/files.h"
#include "game/data/base64.h"
#include "game/level/level_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace vessarine {

using nlohmann::json;

namespace {

// Floats are widened to double on the way out; a NaN or an infinity is written as null.
json num(float value) { return json(double(value)); }

// nlohmann/json reads a braced list as an object when every element is a pair that starts with a
// string. The functions below rely on it, and use json::array() where a list is meant.
json height_layer_to_json(const level::height_layer& layer)
{
    return json{{"color", vec3_to_json(layer.color)}, {"height", num(layer.height)}};
}

json paint_layer_to_json(const level::paint_layer& layer)
{
    json out{{"color", vec3_to_json(layer.color)}, {"name", layer.name}};
    // tiling goes out only together with a texture, so the tiling of a layer that has colour alone
    // is not kept in the file.
    if (!layer.texture.empty()) {
        out["texture"] = layer.texture;
        out["tiling"] = num(layer.tiling);
    }
    return out;
}

// Packs each height into 16 bits between the lowest and the highest one, low byte first, and the
// bytes into base64. With heights from 0 to 10, a height of 5 gives t = 0.5 and q = 32768, stored
// as the bytes 0 and 128. low and high are stored beside the data because the samples are only
// fractions of that range.
json heightmap_to_json(const struct level::terrain& terrain)
{
    const std::vector<float>& heights = terrain.heightmap;
    // The bounds come from the finite heights; a NaN packs as the lowest sample.
    float low = 0;
    float high = 0;
    bool first = true;
    for (float h : heights) {
        // One infinite height would stretch the range until the finite ones all packed to the same
        // value. With no finite height at all, low and high stay 0.
        if (!std::isfinite(h))
            continue;
        // The first finite height replaces the starting 0, which would otherwise count as a
        // height: a map from 20 to 30 must not get a low of 0.
        low = first ? h : std::min(low, h);
        high = first ? h : std::max(high, h);
        first = false;
    }
    // A flat map has high equal to low. The floor keeps the division below from being 0 / 0, and
    // each finite sample then becomes 0.
    const float range = std::max(high - low, 0.000001f);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(heights.size() * 2);
    for (float h : heights) {
        const float t = (h - low) / range;
        std::uint32_t q = 0;
        // Positive infinity ends up here as 65535; negative infinity fails both tests and keeps q
        // at 0.
        if (t > 1) {
            q = 65535;
        } else if (t >= 0) {
            // std::round goes half away from zero: 32767.5 becomes 32768.
            q = static_cast<std::uint32_t>(std::round(65535.0f * t));
        }
        bytes.push_back(static_cast<std::uint8_t>(q & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(q >> 8));
    }
    // samples is one more than the resolution, so 64 is written as 65. It comes from the
    // resolution and not from the number of heights, so the two have to agree before the level is
    // saved.
    return json{{"data", encode_base64(bytes)},
                {"high", num(high)},
                {"low", num(low)},
                {"samples", std::int64_t(terrain.resolution) + 1}};
}

json terrain_to_json(const struct level::terrain& t)
{
    const zorl::terrain_noise& n = t.noise;
    json out{
        {"checker_first", vec3_to_json(t.checker_first)},
        {"checker_second", vec3_to_json(t.checker_second)},
        {"generated", t.generated},
        {"layers", json::array()},
        {"noise",
         {{"amplitude", num(n.amplitude)},
          {"edge_falloff", num(n.edge_falloff)},
          {"flat_falloff", num(n.flat_falloff)},
          {"flat_radius", num(n.flat_radius)},
          {"frequency", num(n.frequency)},
          {"gain", num(n.gain)},
          {"lacunarity", num(n.lacunarity)},
          {"octaves", n.octaves},
          {"seed", n.seed}}},
        {"resolution", t.resolution},
        {"size", num(t.size)},
    };
    for (const level::height_layer& layer : t.layers)
        out["layers"].push_back(height_layer_to_json(layer));
    if (!t.base_texture.empty()) {
        out["base_texture"] = t.base_texture;
        out["base_tiling"] = num(t.base_tiling);
    }
    // 0 (and below, which bounds nothing either) is the reader's default.
    if (t.bounds_radius > 0)
        out["bounds_radius"] = num(t.bounds_radius);
    if (t.cliff.enabled) {
        out["cliff"] = {
            {"angle", num(t.cliff.angle)}, {"blend", num(t.cliff.blend)}, {"color", vec3_to_json(t.cliff.color)}};
    }
    if (!t.heightmap.empty())
        out["heightmap"] = heightmap_to_json(t);
    if (!t.paint_layers.empty()) {
        json layers = json::array();
        for (const level::paint_layer& layer : t.paint_layers)
            layers.push_back(paint_layer_to_json(layer));
        out["paint_layers"] = std::move(layers);
        // Inside this branch a paintmap is written only when there are paint layers; one left over
        // after the last layer was removed does not reach the file.
        if (!t.paintmap.empty()) {
            out["paintmap"] = {{"data", encode_base64(t.paintmap)},
                               {"layers", std::uint64_t(t.paint_layers.size())},
                               {"samples", std::int64_t(t.resolution) + 1}};
        }
    }
    return out;
}

json lighting_to_json(const struct level::lighting& l)
{
    return json{{"ambient", vec3_to_json(l.ambient)},
                {"diffuse", vec3_to_json(l.diffuse)},
                {"specular", vec3_to_json(l.specular)},
                {"sun_color", vec3_to_json(l.sun_color)},
                {"sun_rotation", vec3_to_json(l.sun_rotation)}};
}

json sky_to_json(const zorl::sky_settings& s)
{
    return json{{"ground", vec3_to_json(s.ground)},
                {"horizon", vec3_to_json(s.horizon)},
                {"horizon_falloff", num(s.horizon_falloff)},
                {"stars", num(s.stars)},
                {"sun_color", vec3_to_json(s.sun_color)},
                {"sun_glow", num(s.sun_glow)},
                {"sun_size", num(s.sun_size)},
                {"zenith", vec3_to_json(s.zenith)}};
}

json fog_to_json(const struct level::fog& f)
{
    return json{{"color", vec3_to_json(f.color)},
                {"enabled", f.enabled},
                {"far", num(f.far)},
                {"match_background", f.match_background},
                {"near", num(f.near)}};
}

json horizon_wall_to_json(const struct level::horizon_wall& w)
{
    json out{{"gate", w.gate},        {"haze", num(w.haze)}, {"height", num(w.height)},
             {"inset", num(w.inset)}, {"style", w.style},    {"tower_every", num(w.tower_every)}};
    // A ground taken from the terrain is left out, whatever number the field happens to hold.
    if (!w.ground_from_terrain)
        out["ground"] = num(w.ground);
    return out;
}

json spawn_to_json(const level::spawn_point& s)
{
    json out{{"facing", num(s.facing)}, {"id", s.id}, {"position", vec3_to_json(s.position)}};
    if (!s.faction.empty())
        out["faction"] = s.faction;
    return out;
}

json water_to_json(const level::water_area& w)
{
    json out{{"id", w.id}, {"kind", liquid_kind_name(w.kind)}, {"position", vec3_to_json(w.position)}};
    // A circle is written with its radius and no shape key; only a rectangle names its shape,
    // along with its facing and two sides. Measures that belong to the other shape are not
    // written.
    if (w.shape == area_shape::circle) {
        out["radius"] = num(w.radius);
    } else {
        out["facing"] = num(w.facing);
        out["shape"] = area_shape_name(area_shape::rectangle);
        out["size"] = json::array({num(w.size.x), num(w.size.y)});
    }
    return out;
}

json prop_to_json(const level::prop& p)
{
    json out{{"blocks", p.blocks},
             {"bottom_on_ground", p.bottom_on_ground},
             {"id", p.id},
             {"model", p.model},
             {"on_ground", p.on_ground},
             {"position", vec3_to_json(p.position)},
             {"rotation", vec3_to_json(p.rotation)},
             {"scale", vec3_to_json(p.scale)}};
    if (p.landmark)
        out["landmark"] = true;
    return out;
}

json monster_slot_to_json(const level::monster_slot& m)
{
    json drops = json::array();
    for (const drop_entry& d : m.drops) {
        // A drop that names no item is left out, while the slot's other drops keep their order. A
        // slot with no drops still gets an empty list.
        if (d.item.empty())
            continue;
        drops.push_back(
            {{"chance", num(d.chance)}, {"item", d.item}, {"least", d.least}, {"level", d.level}, {"most", d.most}});
    }
    json out{{"aggro_range", num(m.aggro_range)},
             {"attack_clip", m.attack_clip},
             {"attack_damage", num(m.attack_damage)},
             {"boss", m.boss},
             {"count", m.count},
             {"death_clip", m.death_clip},
             {"drops", std::move(drops)},
             {"experience_scale", num(m.experience_scale)},
             {"hit_clip", m.hit_clip},
             {"hover_height", num(m.hover_height)},
             {"id", m.id},
             {"idle_clip", m.idle_clip},
             {"kind", m.kind},
             {"leash_range", num(m.leash_range)},
             {"least_coins", m.least_coins},
             {"level", m.level},
             {"max_health", num(m.max_health)},
             {"most_coins", m.most_coins},
             {"name", m.name},
             {"position", vec3_to_json(m.position)},
             {"radius", num(m.radius)},
             {"respawn_seconds", num(m.respawn_seconds)},
             {"scale", num(m.scale)},
             {"walk_clip", m.walk_clip}};
    if (m.attack_range > 0)
        out["attack_range"] = num(m.attack_range);
    if (m.passive)
        out["passive"] = true;
    if (!m.spawns_daily_at.empty())
        out["spawns_daily_at"] = m.spawns_daily_at;
    return out;
}

json blocker_to_json(const level::blocker& b)
{
    return json{
        {"id", b.id}, {"position", vec3_to_json(b.position)}, {"size", vec3_to_json(b.size)}, {"yaw", num(b.yaw)}};
}

json music_to_json(const level::music_region& m)
{
    return json{{"fade_seconds", num(m.fade_seconds)},
                {"id", m.id},
                {"position", vec3_to_json(m.position)},
                {"radius", num(m.radius)},
                {"track", m.track},
                {"volume", num(m.volume)}};
}

json npc_to_json(const level::npc& n)
{
    return json{{"facing", num(n.facing)},  {"id", n.id},
                {"idle_clip", n.idle_clip}, {"kind", n.kind},
                {"model", n.model},         {"name", n.name},
                {"on_ground", n.on_ground}, {"position", vec3_to_json(n.position)},
                {"quest", n.quest},         {"reach", num(n.reach)},
                {"role", n.role},           {"scale", num(n.scale)}};
}

json statue_to_json(const level::statue& s)
{
    json out{{"armour", s.armour},
             {"class", s.class_name},
             {"clip", s.clip},
             {"colour", vec3_to_json(s.colour)},
             {"facing", num(s.facing)},
             {"id", s.id},
             {"offhand", s.offhand},
             {"offhand_level", unsigned(s.offhand_level)},
             {"position", vec3_to_json(s.position)},
             {"scale", num(s.scale)},
             {"side", s.side},
             {"time", num(s.time)},
             {"weapon", s.weapon},
             {"weapon_level", unsigned(s.weapon_level)}};
    if (!s.warchief.empty())
        out["warchief"] = s.warchief;
    return out;
}

json light_to_json(const level::light& l)
{
    json out{
        {"color", vec3_to_json(l.color)},       {"flicker", l.flicker}, {"id", l.id}, {"intensity", num(l.intensity)},
        {"position", vec3_to_json(l.position)}, {"range", num(l.range)}};
    if (l.flame > 0)
        out["flame"] = num(l.flame);
    if (l.night_only)
        out["night_only"] = true;
    return out;
}

json portal_to_json(const level::portal& p)
{
    return json{{"color", vec3_to_json(p.color)},
                {"height", num(p.height)},
                {"id", p.id},
                {"label", p.label},
                {"position", vec3_to_json(p.position)},
                {"radius", num(p.radius)},
                {"target_level", p.target_level},
                {"target_spawn", p.target_spawn}};
}

// Runs write over the list in its order and collects the results. Starting from json::array()
// makes an empty list come out as []; a default json would come out as null.
template <typename record, typename write_element>
json array_of(const std::vector<record>& list, write_element&& write)
{
    json out = json::array();
    for (const record& element : list)
        out.push_back(write(element));
    return out;
}

} // namespace

// Stands outside the unnamed namespace because the header declares it, and that declaration also
// lets the functions above call it before its definition. A vector of 1, 2.5 and 0 becomes [1.0,
// 2.5, 0.0].
json vec3_to_json(const glm::vec3& value) { return json::array({num(value.x), num(value.y), num(value.z)}); }

// A bank with billow 38, inner_radius 0 and spin 0.5 gets the six fixed keys and spin.
json fog_bank_to_json(const level::fog_bank& b)
{
    json out{{"bottom", num(b.bottom)},   {"color", vec3_to_json(b.color)},
             {"density", num(b.density)}, {"position", vec3_to_json(b.position)},
             {"radius", num(b.radius)},   {"top", num(b.top)}};
    // A NaN is not 38 and not 0, so it is written (as null).
    if (!(b.billow == 38))
        out["billow"] = num(b.billow);
    if (b.inner_radius > 0)
        out["inner_radius"] = num(b.inner_radius);
    if (!(b.spin == 0))
        out["spin"] = num(b.spin);
    // No key holds enabled: every bank a file holds is on.
    return out;
}

// The keys in the first block are written for every level, those after it only when their
// condition holds. load_problems has no key, so problems found while reading are not saved.
json level_to_json(const level& l)
{
    json out{
        {"blockers", array_of(l.blockers, blocker_to_json)},
        {"day_and_night", l.day_and_night},
        {"display_name", l.display_name},
        {"factions", l.factions},
        {"fog", fog_to_json(l.fog)},
        {"format", level_format},
        {"lighting", lighting_to_json(l.lighting)},
        {"lights", array_of(l.lights, light_to_json)},
        {"monster_slots", array_of(l.monster_slots, monster_slot_to_json)},
        {"music", array_of(l.music, music_to_json)},
        {"name", l.name},
        {"npcs", array_of(l.npcs, npc_to_json)},
        {"portals", array_of(l.portals, portal_to_json)},
        {"props", array_of(l.props, prop_to_json)},
        {"pvp", l.pvp},
        {"sky", sky_to_json(l.sky)},
        {"spawns", array_of(l.spawns, spawn_to_json)},
        {"terrain", terrain_to_json(l.terrain)},
    };
    // One bank goes out as a single object under fog_bank, two or more as an array under
    // fog_banks, and an empty list writes neither key, so a document never holds both.
    if (l.fog_banks.size() == 1)
        out["fog_bank"] = fog_bank_to_json(l.fog_banks.front());
    if (l.fog_banks.size() > 1)
        out["fog_banks"] = array_of(l.fog_banks, fog_bank_to_json);
    if (l.horizon_wall.present)
        out["horizon_wall"] = horizon_wall_to_json(l.horizon_wall);
    // The reader's default is 1; a level open to every character (1 and below) says nothing.
    if (l.min_level > 1)
        out["min_level"] = l.min_level;
    if (l.parties_across_sides)
        out["parties_across_sides"] = true;
    if (!l.statues.empty())
        out["statues"] = array_of(l.statues, statue_to_json);
    if (!l.water.empty())
        out["water"] = array_of(l.water, water_to_json);
    return out;
}

void save_level(const level& l, const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name such as "town.json" has no parent, and there is no folder to make.
    if (!parent.empty()) {
        // An error here is not reported at once: if the folder is really absent, replace_file
        // cannot make its temporary file there, and that failure is thrown below.
        std::error_code ignored;
        std::filesystem::create_directories(parent, ignored);
    }

    // Built before anything touches the disk: a string that is not UTF-8 fails here.
    std::string text;
    try {
        // Indents by two spaces and leaves characters beyond ASCII as they are. The strict handler
        // throws on text that is not valid UTF-8, where the library's other handlers would replace
        // or drop the bytes; the catch turns that into a runtime_error that names the path.
        text = level_to_json(l).dump(2, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception& error) {
        throw std::runtime_error("could not write level " + path + ": " + error.what());
    }
    text += '\n';

    const zorl::files::replace_result saved = zorl::files::replace_file(path, text, zorl::files::file_access::kept);
    // Asked first so that a failure while writing names the temporary file; the next test takes
    // the failures that remain, with their reason.
    if (saved.failed == zorl::files::replace_result::step::writing)
        throw std::runtime_error("could not write level " + saved.temporary);
    if (!saved)
        throw std::runtime_error("could not replace level " + path + ": " + saved.error.message());
}

} // namespace vessarine
