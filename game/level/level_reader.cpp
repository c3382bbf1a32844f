/*
 * Turns a level's JSON into a level record, or into a short summary for travel checks. load_level
 * reads and parses the file and hands the document to level_from_json, which refuses a newer
 * format and then runs one reader per section or list element. Those readers go through the json_
 * helpers, which mostly answer a missing or mistyped key with a fallback, usually the record's own
 * default, and many then force the value into its range. Terrain grids that do not fit are dropped
 * with a note in load_problems. read_level_summary takes a separate, non-throwing path through the
 * same helpers.
 */
#include "game/level/level_reader.h"

#include "game/data/asset_source.h"
#include "game/data/base64.h"
#include "game/data/json_keys.h"

#include <nlohmann/json.hpp>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vessarine {

using nlohmann::json;

namespace {

const json* member(const json& object, const char* key) { return json_keys::member(object, key); }

// A number or a flag as a double; no value for anything else.
bool number_of(const json& value, double& out)
{
    // The library does not count a flag as a number, so the two are tested apart. When neither
    // matches, out is left untouched and the caller must go by the result.
    if (value.is_number()) {
        out = value.get<double>();
        return true;
    }
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1.0 : 0.0;
        return true;
    }
    return false;
}

// One element of a vec3, a colour or a water size: a number or a flag; any other
// type throws the library's own type error ("type must be number, but is ...").
float element_of(const json& value)
{
    double number = 0;
    if (number_of(value, number))
        return json_keys::to_float(number);
    // The value is known not to be a number here, so this get is the line that throws. During
    // load_level the error ends up in the "could not parse level" message.
    return value.get<float>();
}

// Sets a lower limit alone, for values that have no upper one; clamped below takes both ends.
float at_least(float value, float bound) { return value < bound ? bound : value; }
float clamped(float value, float low, float high) { return std::clamp(value, low, high); }

// The level's ground: the paintmap is examined before the heightmap, and each
// message lands in load_problems while the ground concerned stays empty.
void read_paintmap(const json& terrain, struct level::terrain& out, std::vector<std::string>& problems)
{
    // Needs out.resolution and out.paint_layers already filled from the same terrain. With no
    // paint layers, a stored paintmap is skipped without a message, since there is nothing it
    // could paint.
    const json* paintmap = member(terrain, "paintmap");
    if (!paintmap || out.paint_layers.empty())
        return;
    const std::int64_t samples = json_int(*paintmap, "samples", 0);
    // A number only: a flag is no layer count.
    const json* layers_value = member(*paintmap, "layers");
    const std::int64_t layers = layers_value && layers_value->is_number() ? json_int64(*paintmap, "layers", 0) : 0;
    // Widened to 64 bits before adding 1, so that the largest 32-bit resolution does not overflow.
    const std::int64_t wanted = std::int64_t(out.resolution) + 1;
    // Both the grid and the layer count must match, because the bytes carry no layout of their
    // own. Past this test layers is at least 1, which makes the divisions below valid.
    if (samples != wanted || layers != std::int64_t(out.paint_layers.size())) {
        problems.push_back("the painted ground was made against a different grid or set of layers, so it has "
                           "been discarded");
        return;
    }
    std::vector<std::uint8_t> bytes = decode_base64(json_string(*paintmap, "data", ""));
    // (resolution + 1)² fits in 64 bits; the layer count is compared by division.
    const std::uint64_t per_layer = std::uint64_t(wanted) * std::uint64_t(wanted);
    const std::uint64_t count = bytes.size();
    // At resolution 96 with 2 layers, per_layer is 97 * 97 = 9409, so exactly 18818 bytes pass.
    // The remainder test catches 18819, which the division alone would round down to 9409.
    if (count % std::uint64_t(layers) != 0 || count / std::uint64_t(layers) != per_layer) {
        problems.push_back("the painted ground did not unpack cleanly");
        return;
    }
    out.paintmap = std::move(bytes);
}

void read_heightmap(const json& terrain, struct level::terrain& out, std::vector<std::string>& problems)
{
    const json* heightmap = member(terrain, "heightmap");
    if (!heightmap)
        return;
    const std::int64_t samples = json_int(*heightmap, "samples", 0);
    const std::int64_t wanted = std::int64_t(out.resolution) + 1;
    // Samples are not resampled to a new grid: a map made at 97 samples is dropped once the
    // resolution is no longer 96, and the heights then have to come from elsewhere.
    if (samples != wanted) {
        problems.push_back("the sculpted ground was made at " + std::to_string(samples) +
                           " samples and the terrain is now " + std::to_string(wanted) + ", so it has been discarded");
        return;
    }
    const float high = json_float(*heightmap, "high", 0);
    const float low = json_float(*heightmap, "low", 0);
    const std::vector<std::uint8_t> bytes = decode_base64(json_string(*heightmap, "data", ""));
    // An odd last byte does not make a sample.
    const std::uint64_t count = bytes.size() / 2;
    // Checked before the resize, so heightmap either stays empty or receives the full square of
    // samples, as the record promises.
    if (count != std::uint64_t(samples) * std::uint64_t(samples)) {
        problems.push_back("the sculpted ground did not unpack cleanly");
        return;
    }
    const float span = high - low;
    out.heightmap.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Two bytes make one sample, low byte first: 0x34 then 0x12 gives 0x1234.
        const unsigned q = unsigned(bytes[2 * i]) | (unsigned(bytes[2 * i + 1]) << 8);
        // In 32-bit floats, in this order, so every reader agrees on the last bit.
        const float t = float(q) / 65535.0f;
        // Sample 0 lands on low and 65535 on high. With low -10 and high 30 the span is 40, and a
        // sample of 13107 gives t = 0.2, scaled = 8 and a height of about -2.
        const float scaled = t * span;
        out.heightmap[i] = low + scaled;
    }
}

void read_terrain(const json& value, struct level::terrain& out, std::vector<std::string>& problems)
{
    // The fallbacks are the values already in out, so a missing key keeps the record's default.
    // Size and resolution are stored without limits here; validate_level is the place that reports
    // a resolution too large to build.
    out.size = json_float(value, "size", out.size);
    out.resolution = json_int(value, "resolution", out.resolution);
    out.generated = json_bool(value, "generated", out.generated);
    out.bounds_radius = json_float(value, "bounds_radius", out.bounds_radius);
    out.checker_first = json_vec3(value, "checker_first", out.checker_first);
    out.checker_second = json_vec3(value, "checker_second", out.checker_second);
    if (const json* noise = member(value, "noise")) {
        // A reference into the record, so a noise entry that gives just some of the keys changes
        // those and leaves the others at their defaults.
        zorl::terrain_noise& n = out.noise;
        n.seed = json_int(*noise, "seed", n.seed);
        n.frequency = json_float(*noise, "frequency", n.frequency);
        n.octaves = json_int(*noise, "octaves", n.octaves);
        n.lacunarity = json_float(*noise, "lacunarity", n.lacunarity);
        n.gain = json_float(*noise, "gain", n.gain);
        n.amplitude = json_float(*noise, "amplitude", n.amplitude);
        n.flat_radius = json_float(*noise, "flat_radius", n.flat_radius);
        n.flat_falloff = json_float(*noise, "flat_falloff", n.flat_falloff);
        n.edge_falloff = json_float(*noise, "edge_falloff", n.edge_falloff);
    }
    if (const json* layers = member(value, "layers"); layers && layers->is_array()) {
        // Bands keep the order of the file; they are not sorted by height.
        for (const json& element : *layers) {
            level::height_layer layer;
            layer.height = json_float(element, "height", 0);
            layer.color = json_vec3(element, "color", glm::vec3(1.0f));
            out.layers.push_back(layer);
        }
    }
    out.base_texture = json_string(value, "base_texture", out.base_texture);
    out.base_tiling = json_float(value, "base_tiling", out.base_tiling);
    if (const json* layers = member(value, "paint_layers"); layers && layers->is_array()) {
        for (const json& element : *layers) {
            level::paint_layer layer;
            layer.name = json_string(element, "name", "layer");
            layer.color = json_vec3(element, "color", glm::vec3(0.5f));
            layer.texture = json_string(element, "texture", "");
            layer.tiling = json_float(element, "tiling", 24);
            // The order matters beyond looks: the paintmap stores its bytes per layer by position,
            // so reordering the layers would give the painted ground to the wrong ones.
            out.paint_layers.push_back(std::move(layer));
        }
    }
    // Must come after the resolution and the paint layers have been read, since both grids are
    // checked against them. Moved further up, a valid paintmap would be skipped for want of
    // layers.
    read_paintmap(value, out, problems);
    read_heightmap(value, out, problems);
    if (const json* cliff = member(value, "cliff")) {
        // The key alone turns cliff colouring on, whatever it holds.
        out.cliff.enabled = true;
        out.cliff.color = json_vec3(*cliff, "color", out.cliff.color);
        out.cliff.angle = json_float(*cliff, "angle", out.cliff.angle);
        out.cliff.blend = json_float(*cliff, "blend", out.cliff.blend);
    }
}

void read_lighting(const json& value, struct level::lighting& out)
{
    out.sun_rotation = json_vec3(value, "sun_rotation", out.sun_rotation);
    out.sun_color = json_vec3(value, "sun_color", out.sun_color);
    out.ambient = json_vec3(value, "ambient", out.ambient);
    out.diffuse = json_vec3(value, "diffuse", out.diffuse);
    out.specular = json_vec3(value, "specular", out.specular);
}

void read_sky(const json& document, zorl::sky_settings& out)
{
    // Takes the whole document instead of the sky entry, because without a sky object the colours
    // are derived from the lighting entry.
    const json* sky = member(document, "sky");
    if (!sky || !sky->is_object()) {
        // Older levels give only the clear colour; the sky is made from it.
        const json* lighting = member(document, "lighting");
        const glm::vec3 c = lighting ? json_vec3(*lighting, "clear_color", glm::vec3(0.05f, 0.05f, 0.07f))
                                     : glm::vec3(0.05f, 0.05f, 0.07f);
        // The zenith is darkened least in blue and most in red. The default clear colour (0.05,
        // 0.05, 0.07) gives about (0.0225, 0.03, 0.0665), while the ground becomes 0.6 of it,
        // (0.03, 0.03, 0.042). Sun, stars and falloff keep their defaults on this path.
        out.zenith = glm::vec3(0.45f * c.r, 0.6f * c.g, 0.95f * c.b);
        out.horizon = c;
        out.ground = glm::vec3(0.6f * c.r, 0.6f * c.g, 0.6f * c.b);
        return;
    }
    out.zenith = json_vec3(*sky, "zenith", out.zenith);
    out.horizon = json_vec3(*sky, "horizon", out.horizon);
    out.ground = json_vec3(*sky, "ground", out.ground);
    // The lower limit keeps the falloff above zero; a file value of 0 becomes 0.01. The sun and
    // star settings below may reach 0.
    out.horizon_falloff = clamped(json_float(*sky, "horizon_falloff", out.horizon_falloff), 0.01f, 10.0f);
    out.sun_color = json_vec3(*sky, "sun_color", out.sun_color);
    out.sun_size = clamped(json_float(*sky, "sun_size", out.sun_size), 0.0f, 30.0f);
    out.sun_glow = clamped(json_float(*sky, "sun_glow", out.sun_glow), 0.0f, 1.0f);
    out.stars = clamped(json_float(*sky, "stars", out.stars), 0.0f, 2.0f);
}

void read_fog(const json& value, struct level::fog& out)
{
    out.enabled = json_bool(value, "enabled", out.enabled);
    out.near = json_float(value, "near", out.near);
    out.far = json_float(value, "far", out.far);
    out.color = json_vec3(value, "color", out.color);
    out.match_background = json_bool(value, "match_background", out.match_background);
}

void read_horizon_wall(const json& value, struct level::horizon_wall& out)
{
    // Anything but an object leaves present false, so the level has no wall.
    if (!value.is_object())
        return;
    out.present = true;
    out.style = json_string(value, "style", out.style);
    // The presence of the key decides, not its type. A "ground" that holds text still turns the
    // terrain measurement off, and the wall then stands at the default height 0.
    out.ground_from_terrain = !value.contains("ground");
    out.ground = json_float(value, "ground", out.ground);
    // Limits are applied after the fallback, so they hold for file values and defaults alike: an
    // inset of -5 becomes 0, a height of 500 becomes 200.
    out.inset = at_least(json_float(value, "inset", out.inset), 0.0f);
    out.height = clamped(json_float(value, "height", out.height), 4.0f, 200.0f);
    out.tower_every = clamped(json_float(value, "tower_every", out.tower_every), 20.0f, 1000.0f);
    out.haze = clamped(json_float(value, "haze", out.haze), 0.0f, 1.0f);
    out.gate = json_string(value, "gate", out.gate);
}

// Calls read(element) for every element of the array under the key; nothing when
// the key holds no array.
template <typename read_element>
void for_each_element(const json& document, const char* key, read_element&& read)
{
    const json* list = member(document, key);
    if (!list || !list->is_array())
        return;
    // Elements are handed over in file order and without a type check; a callback that needs an
    // object or text must test for it.
    for (const json& element : *list)
        read(element);
}

level::spawn_point read_spawn(const json& e)
{
    level::spawn_point s;
    // The fallbacks for id and facing are not the record's own (an empty id and 0). They repeat
    // the level's built-in spawn, "start" facing 180, so an entry with just a position behaves
    // like that one.
    s.id = json_string(e, "id", "start");
    s.position = json_vec3(e, "position", glm::vec3(0.0f));
    s.facing = json_float(e, "facing", 180);
    s.faction = json_string(e, "faction", "");
    return s;
}

level::water_area read_water(const json& e)
{
    level::water_area w;
    w.id = json_string(e, "id", w.id);
    w.position = json_vec3(e, "position", w.position);
    w.radius = json_float(e, "radius", w.radius);
    w.facing = json_float(e, "facing", w.facing);
    parse_area_shape(json_string(e, "shape", "circle"), w.shape);
    // Unlike json_vec3, this accepts a longer array and ignores the extra elements. A shorter one
    // keeps the default 24 by 16, but a text element among the first two throws.
    if (const json* size = member(e, "size"); size && size->is_array() && size->size() >= 2) {
        w.size = glm::vec2(element_of((*size)[0]), element_of((*size)[1]));
    }
    parse_liquid_kind(json_string(e, "kind", "lake"), w.kind);
    return w;
}

level::prop read_prop(const json& e)
{
    level::prop p;
    p.id = json_string(e, "id", p.id);
    p.model = json_string(e, "model", p.model);
    p.position = json_vec3(e, "position", p.position);
    p.rotation = json_vec3(e, "rotation", p.rotation);
    p.scale = json_vec3(e, "scale", p.scale);
    p.on_ground = json_bool(e, "on_ground", p.on_ground);
    p.bottom_on_ground = json_bool(e, "bottom_on_ground", p.bottom_on_ground);
    p.blocks = json_bool(e, "blocks", p.blocks);
    p.landmark = json_bool(e, "landmark", p.landmark);
    return p;
}

std::vector<drop_entry> read_drops(const json& slot)
{
    constexpr std::size_t most_drops = 10;
    std::vector<drop_entry> drops;
    const json* list = member(slot, "drops");
    if (!list || !list->is_array())
        return drops;
    for (const json& e : *list) {
        // Only accepted drops count toward the ten.
        if (!e.is_object() || drops.size() >= most_drops)
            continue;
        drop_entry d;
        d.item = json_string(e, "item", "");
        if (d.item.empty())
            continue;
        d.chance = clamped(json_float(e, "chance", d.chance), 0.0f, 1.0f);
        // The order of these two lines matters: most is raised to the least already corrected. A
        // file with least 5 and most 3 yields 5 and 5; least 0 and most 0 yield 1 and 1.
        d.least = std::max(json_int(e, "least", d.least), std::int32_t(1));
        d.most = std::max(json_int(e, "most", d.most), d.least);
        d.level = std::max(json_int(e, "level", d.level), std::int32_t(0));
        drops.push_back(std::move(d));
    }
    return drops;
}

level::monster_slot read_monster_slot(const json& e)
{
    level::monster_slot m;
    m.id = json_string(e, "id", m.id);
    m.kind = json_string(e, "kind", m.kind);
    // Stored as read, even above max_slot_monsters, so that validate_level can report it.
    m.count = json_int(e, "count", m.count);
    m.position = json_vec3(e, "position", m.position);
    m.radius = json_float(e, "radius", m.radius);
    m.hover_height = json_float(e, "hover_height", m.hover_height);
    m.respawn_seconds = json_float(e, "respawn_seconds", m.respawn_seconds);
    m.spawns_daily_at = json_string(e, "spawns_daily_at", m.spawns_daily_at);
    m.idle_clip = json_string(e, "idle_clip", "");
    m.walk_clip = json_string(e, "walk_clip", "");
    m.attack_clip = json_string(e, "attack_clip", "");
    m.hit_clip = json_string(e, "hit_clip", "");
    m.death_clip = json_string(e, "death_clip", "");
    m.scale = json_float(e, "scale", m.scale);
    m.name = json_string(e, "name", m.name);
    m.max_health = json_float(e, "max_health", m.max_health);
    // Clamped as a 32-bit integer before it is stored: 55 becomes 40 and -3 becomes 0.
    m.level = std::clamp(json_int(e, "level", m.level), std::int32_t(0), std::int32_t(40));
    m.drops = read_drops(e);
    m.least_coins = std::max(json_int64(e, "least_coins", m.least_coins), std::int64_t(0));
    // Uses the corrected least_coins as its lower limit, so the range is never reversed: least 50
    // with most 20 gives 50 and 50, and least -5 with no most gives 0 and 0.
    m.most_coins = std::max(json_int64(e, "most_coins", m.most_coins), m.least_coins);
    m.attack_damage = at_least(json_float(e, "attack_damage", m.attack_damage), 0.0f);
    m.aggro_range = at_least(json_float(e, "aggro_range", m.aggro_range), 0.0f);
    m.leash_range = at_least(json_float(e, "leash_range", m.leash_range), 0.0f);
    m.attack_range = at_least(json_float(e, "attack_range", m.attack_range), 0.0f);
    m.passive = json_bool(e, "passive", m.passive);
    m.experience_scale = clamped(json_float(e, "experience_scale", m.experience_scale), 0.0f, 100.0f);
    m.boss = json_bool(e, "boss", m.boss);
    return m;
}

level::blocker read_blocker(const json& e)
{
    level::blocker b;
    b.id = json_string(e, "id", b.id);
    b.position = json_vec3(e, "position", b.position);
    // The maximum is taken per component, so a size of (0, 4, -2) becomes (0.05, 4, 0.05) and the
    // box keeps some thickness on each axis.
    b.size = glm::max(json_vec3(e, "size", b.size), glm::vec3(0.05f));
    b.yaw = json_float(e, "yaw", b.yaw);
    return b;
}

level::music_region read_music(const json& e)
{
    level::music_region m;
    m.id = json_string(e, "id", m.id);
    m.track = json_string(e, "track", m.track);
    m.position = json_vec3(e, "position", m.position);
    m.radius = json_float(e, "radius", m.radius);
    m.fade_seconds = json_float(e, "fade_seconds", m.fade_seconds);
    m.volume = json_float(e, "volume", m.volume);
    return m;
}

level::npc read_npc(const json& e)
{
    level::npc n;
    n.id = json_string(e, "id", n.id);
    n.model = json_string(e, "model", n.model);
    // A negative scale becomes 0, which is stored as it is; any meaning of 0 is left to the code
    // that places the npc.
    n.scale = at_least(json_float(e, "scale", n.scale), 0.0f);
    n.on_ground = json_bool(e, "on_ground", n.on_ground);
    n.kind = json_string(e, "kind", n.kind);
    n.name = json_string(e, "name", n.name);
    n.position = json_vec3(e, "position", n.position);
    n.facing = json_float(e, "facing", n.facing);
    n.idle_clip = json_string(e, "idle_clip", n.idle_clip);
    n.role = json_string(e, "role", n.role);
    n.reach = json_float(e, "reach", n.reach);
    n.quest = json_string(e, "quest", n.quest);
    return n;
}

std::uint8_t plus_level(const json& e, const char* key)
{
    // The clamp must come before the narrowing cast. Cast first, 256 would wrap to 0 and -1 would
    // turn into 255, which would then clamp to 3.
    return static_cast<std::uint8_t>(std::clamp(json_int(e, key, 0), std::int32_t(0), std::int32_t(3)));
}

level::statue read_statue(const json& e)
{
    level::statue s;
    s.id = json_string(e, "id", s.id);
    s.class_name = json_string(e, "class", s.class_name);
    s.side = json_string(e, "side", s.side);
    s.armour = json_string(e, "armour", s.armour);
    s.weapon = json_string(e, "weapon", s.weapon);
    s.weapon_level = plus_level(e, "weapon_level");
    s.offhand = json_string(e, "offhand", s.offhand);
    s.offhand_level = plus_level(e, "offhand_level");
    s.clip = json_string(e, "clip", s.clip);
    s.time = at_least(json_float(e, "time", s.time), 0.0f);
    s.position = json_vec3(e, "position", s.position);
    s.facing = json_float(e, "facing", s.facing);
    // Zero and negative scales end at 0.05, so the statue is neither flattened to nothing nor
    // mirrored.
    s.scale = at_least(json_float(e, "scale", s.scale), 0.05f);
    s.colour = json_vec3(e, "colour", s.colour);
    s.warchief = json_string(e, "warchief", s.warchief);
    return s;
}

level::light read_light(const json& e)
{
    level::light l;
    l.id = json_string(e, "id", l.id);
    l.position = json_vec3(e, "position", l.position);
    l.color = json_vec3(e, "color", l.color);
    l.range = json_float(e, "range", l.range);
    l.intensity = json_float(e, "intensity", l.intensity);
    l.flicker = json_bool(e, "flicker", l.flicker);
    // A negative flame becomes 0; range and intensity are taken without limits.
    l.flame = at_least(json_float(e, "flame", l.flame), 0.0f);
    l.night_only = json_bool(e, "night_only", l.night_only);
    return l;
}

level::portal read_portal(const json& e)
{
    level::portal p;
    p.id = json_string(e, "id", p.id);
    p.position = json_vec3(e, "position", p.position);
    p.label = json_string(e, "label", p.label);
    p.radius = json_float(e, "radius", p.radius);
    p.color = json_vec3(e, "color", p.color);
    p.height = json_float(e, "height", p.height);
    p.target_level = json_string(e, "target_level", p.target_level);
    p.target_spawn = json_string(e, "target_spawn", p.target_spawn);
    return p;
}

template <typename record, typename read_element>
void read_list(const json& document, const char* key, std::vector<record>& out, read_element&& read)
{
    // Appends to out without clearing it, so a list that must replace its defaults has to be read
    // into an empty vector first, as the spawns are.
    for_each_element(document, key, [&](const json& element) { out.push_back(read(element)); });
}

} // namespace

bool level_summary::admits_side(const std::string& side) const
{
    // The same rule as level::admits_side, so a travel check on the summary and one on the full
    // level agree: no factions admits everyone, otherwise the name must match exactly.
    if (factions.empty())
        return true;
    return std::find(factions.begin(), factions.end(), side) != factions.end();
}

float json_float(const json& object, const char* key, float fallback)
{
    const json* value = member(object, key);
    double number = 0;
    // A flag counts as 1 or 0 here, while text such as "12" is not parsed and gives the fallback.
    if (!value || !number_of(*value, number))
        return fallback;
    return json_keys::to_float(number);
}

std::int32_t json_int(const json& object, const char* key, std::int32_t fallback)
{
    const json* value = member(object, key);
    if (!value)
        return fallback;
    // Tested before is_number, which is false for a flag and would send true to the fallback
    // instead of 1.
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // NaN has no whole part to convert, so it takes the fallback. Integers skip that test and are
    // not passed through a double.
    if (!value->is_number() || (value->is_number_float() && std::isnan(value->get<double>())))
        return fallback;
    return json_keys::to_int32(json_keys::whole_of(*value));
}

std::int64_t json_int64(const json& object, const char* key, std::int64_t fallback)
{
    const json* value = member(object, key);
    // Stricter than json_int: a flag gives the fallback, not 1 or 0. This matters for the coin
    // amounts.
    if (!value || !value->is_number() || (value->is_number_float() && std::isnan(value->get<double>()))) {
        return fallback;
    }
    return json_keys::whole_of(*value);
}

bool json_bool(const json& object, const char* key, bool fallback)
{
    const json* value = member(object, key);
    // The conversion goes one way: numbers accept flags, but 1 or 0 under a flag's key is not read
    // as true or false.
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

std::string json_string(const json& object, const char* key, const std::string& fallback)
{
    const json* value = member(object, key);
    // Numbers are not turned into text; an id written as 7 without quotes gives the fallback.
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

glm::vec3 json_vec3(const json& object, const char* key, const glm::vec3& fallback)
{
    const json* value = member(object, key);
    // A wrong shape and a wrong element differ: [1, 2] quietly gives the fallback, while [1, 2,
    // "x"] passes this test and throws from element_of.
    if (!value || !value->is_array() || value->size() != 3)
        return fallback;
    return glm::vec3(element_of((*value)[0]), element_of((*value)[1]), element_of((*value)[2]));
}

void read_fog_bank(level& into, const json& e)
{
    // Every bank read is on (enabled is the record's default, true); no key turns one off.
    level::fog_bank b;
    b.position = json_vec3(e, "position", b.position);
    const float radius = json_float(e, "radius", b.radius);
    // The radius is settled before inner_radius, which is limited by it. The comparison is written
    // so that NaN gives 1 as well.
    b.radius = radius > 1 ? radius : 1;
    const float inner = json_float(e, "inner_radius", b.inner_radius);
    // The inner radius may reach 90 percent of the corrected radius, leaving a ring of some width:
    // radius 100 with inner 150 gives 90.
    b.inner_radius = inner < 0 ? 0 : std::min(inner, 0.9f * b.radius);
    b.bottom = at_least(json_float(e, "bottom", b.bottom), 0.0f);
    // Measured from the corrected bottom, so the bank is at least about 0.1 high. With bottom 20
    // and no top given, the default top of 10 is raised to 20.1.
    b.top = at_least(json_float(e, "top", b.top), b.bottom + 0.1f);
    b.density = at_least(json_float(e, "density", b.density), 0.0f);
    b.color = json_vec3(e, "color", b.color);
    b.billow = at_least(json_float(e, "billow", b.billow), 1.0f);
    b.spin = clamped(json_float(e, "spin", b.spin), -30.0f, 30.0f);
    into.fog_banks.push_back(b);
}

level level_from_json(const json& document)
{
    const std::int32_t format = json_int(document, "format", 0);
    // Checked before anything else is read, so a newer layout is never half understood. A missing
    // format counts as 0 and is read like an older file.
    if (format > level_format) {
        throw std::runtime_error("level was written by a newer editor (format " + std::to_string(format) +
                                 ", this reads up to " + std::to_string(level_format) + ")");
    }
    level out;
    out.name = json_string(document, "name", out.name);
    out.display_name = json_string(document, "display_name", out.display_name);
    if (document.is_object()) {
        if (const json* terrain = member(document, "terrain"))
            read_terrain(*terrain, out.terrain, out.load_problems);
        if (const json* lighting = member(document, "lighting"))
            read_lighting(*lighting, out.lighting);
    }
    // Runs whether or not the document is an object or has a sky entry, because the derived
    // colours have to replace the defaults in out.sky when there is none.
    read_sky(document, out.sky);
    out.pvp = json_bool(document, "pvp", out.pvp);
    out.day_and_night = json_bool(document, "day_and_night", out.day_and_night);
    out.parties_across_sides = json_bool(document, "parties_across_sides", out.parties_across_sides);
    out.min_level = json_int(document, "min_level", out.min_level);
    // A document that is no object ends here with the record's default terrain, lighting and
    // single spawn; the lists below need an object.
    if (!document.is_object())
        return out;

    for_each_element(document, "factions", [&](const json& e) {
        // Entries that are not text are dropped one by one, whereas read_level_summary gives up
        // its whole summary over one.
        if (e.is_string())
            out.factions.push_back(e.get<std::string>());
    });
    if (const json* fog = member(document, "fog"))
        read_fog(*fog, out.fog);
    // The single entry and the list add to the same vector. A level that gives both keeps both,
    // the single bank first.
    if (const json* bank = member(document, "fog_bank"); bank && bank->is_object())
        read_fog_bank(out, *bank);
    for_each_element(document, "fog_banks", [&](const json& e) {
        if (e.is_object())
            read_fog_bank(out, e);
    });
    if (const json* wall = member(document, "horizon_wall"))
        read_horizon_wall(*wall, out.horizon_wall);

    // An array with at least one spawn point replaces the default one.
    std::vector<level::spawn_point> spawns;
    read_list(document, "spawns", spawns, read_spawn);
    // A missing or empty "spawns" keeps the built-in spawn, so a level read here has at least one
    // and find_spawn does not return null for it.
    if (!spawns.empty())
        out.spawns = std::move(spawns);
    read_list(document, "water", out.water, read_water);
    read_list(document, "props", out.props, read_prop);
    read_list(document, "monster_slots", out.monster_slots, read_monster_slot);
    read_list(document, "blockers", out.blockers, read_blocker);
    read_list(document, "music", out.music, read_music);
    read_list(document, "npcs", out.npcs, read_npc);
    read_list(document, "statues", out.statues, read_statue);
    read_list(document, "lights", out.lights, read_light);
    read_list(document, "portals", out.portals, read_portal);
    return out;
}

level load_level(const std::string& path)
{
    const std::optional<std::string> text = read_data_file(path);
    // Thrown outside the try block, so a file that cannot be read is reported as not opened,
    // without the parse message around it.
    if (!text)
        throw std::runtime_error("could not open level " + path);
    try {
        // Syntax errors, a newer format and mistyped vector elements all leave through the catch
        // below, which adds the path. Callers therefore get a std::runtime_error naming the file
        // for each of these.
        return level_from_json(json::parse(*text));
    } catch (const std::exception& error) {
        throw std::runtime_error("could not parse level " + path + ": " + error.what());
    }
}

level_summary read_level_summary(const std::string& path)
{
    const std::optional<std::string> text = read_data_file(path);
    if (!text)
        return {};
    // The travel checks ask for a summary every frame: a file that does not parse,
    // or whose keys hold the wrong types, restricts nothing instead of throwing.
    json document = json::parse(*text, nullptr, false);
    // With exceptions turned off, the parser marks a failed result as discarded instead of
    // throwing; this is the one sign of a syntax error.
    if (document.is_discarded())
        return {};
    level_summary summary;
    summary.loaded = true;
    if (const json* min_level = member(document, "min_level")) {
        double number = 0;
        // The type is tested by hand because json_int would hide a wrong one behind its fallback.
        // The converted number itself is not used.
        if (!number_of(*min_level, number))
            return {};
        summary.min_level = json_int(document, "min_level", 1);
    }
    if (const json* factions = member(document, "factions"); factions && factions->is_array()) {
        for (const json& e : *factions) {
            // Returns a fresh summary, not the partly filled one, so the min_level and sides
            // gathered so far are dropped as well. A "factions" that is no array is merely skipped
            // and keeps min_level.
            if (!e.is_string())
                return {};
            summary.factions.push_back(e.get<std::string>());
        }
    }
    return summary;
}

} // namespace vessarine
