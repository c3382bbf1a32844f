#include "game/main/settings.h"

#include "engine/files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

namespace vessarine {

namespace {

using json = nlohmann::json;

// Numbers and true/false count as numbers (true = 1); anything else throws and so
// leaves the field alone.
double number_of(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    throw std::invalid_argument("not a number");
}

// To a 32-bit int with the fraction dropped toward zero. Values beyond the int's
// range saturate rather than wrap (or, for a float, hit undefined behaviour), so
// a huge number in the file lands on the top of the field's range, not anywhere.
std::int32_t int_of(const json& value)
{
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        return std::int32_t(std::min<std::uint64_t>(value.get<std::uint64_t>(), std::uint64_t(high)));
    }
    if (value.is_number_integer())
        return std::int32_t(std::clamp<std::int64_t>(value.get<std::int64_t>(), low, high));
    const double number = std::trunc(number_of(value));
    if (std::isnan(number))
        throw std::invalid_argument("not a number");
    if (number <= double(low))
        return low;
    if (number >= double(high))
        return high;
    return std::int32_t(number);
}

// To float, saturating at the float's largest finite value.
float float_of(const json& value)
{
    const double number = number_of(value);
    if (std::isnan(number))
        throw std::invalid_argument("not a number");
    return float(std::clamp(number, double(-FLT_MAX), double(FLT_MAX)));
}

// Runs one key's read; a missing key or a wrong type leaves the field as it was.
template <class read_fn>
void read_key(const json& document, const char* key, read_fn read)
{
    try {
        const auto found = document.find(key);
        if (found != document.end())
            read(*found);
    } catch (const std::exception&) {
    }
}

// The float fields whose only limit is a floor of 0.
float read_distance(const json& document, const char* key, float previous)
{
    float result = previous;
    read_key(document, key, [&](const json& value) { result = std::max(0.0f, float_of(value)); });
    return result;
}

void read_document(const json& document, settings& record)
{
    read_key(document, "server_host", [&](const json& v) { record.server_host = v.get<std::string>(); });
    read_key(document, "server_port",
             [&](const json& v) { record.server_port = std::uint16_t(std::clamp<std::int32_t>(int_of(v), 1, 65535)); });
    read_key(document, "site_url", [&](const json& v) { record.site_url = v.get<std::string>(); });
    record.prop_distance = read_distance(document, "prop_distance", record.prop_distance);
    record.npc_distance = read_distance(document, "npc_distance", record.npc_distance);
    record.monster_distance = read_distance(document, "monster_distance", record.monster_distance);
    record.max_climb_slope = read_distance(document, "max_climb_slope", record.max_climb_slope);
    read_key(document, "shadows", [&](const json& v) { record.shadows = v.get<bool>(); });
    read_key(document, "shadow_resolution",
             [&](const json& v) { record.shadow_resolution = std::clamp<std::int32_t>(int_of(v), 256, 4096); });
    record.shadow_distance = read_distance(document, "shadow_distance", record.shadow_distance);
    read_key(document, "bloom", [&](const json& v) { record.bloom = v.get<bool>(); });
    read_key(document, "find_server", [&](const json& v) { record.find_server = v.get<bool>(); });
    // The older switch; "window_mode" is read after it and wins when valid.
    read_key(document, "fullscreen", [&](const json& v) {
        if (v.get<bool>())
            record.window_mode = "fullscreen";
    });
    read_key(document, "window_mode", [&](const json& v) {
        const auto mode = v.get<std::string>();
        if (mode == "fullscreen" || mode == "borderless" || mode == "windowed")
            record.window_mode = mode;
    });
    read_key(document, "max_fps",
             [&](const json& v) { record.max_fps = std::clamp<std::int32_t>(int_of(v), 0, 1000); });
    read_key(document, "vsync", [&](const json& v) { record.vsync = v.get<bool>(); });
    read_key(document, "music_volume",
             [&](const json& v) { record.music_volume = std::clamp(float_of(v), 0.0f, 1.0f); });
    read_key(document, "sound_volume",
             [&](const json& v) { record.sound_volume = std::clamp(float_of(v), 0.0f, 1.0f); });
    read_key(document, "interface_height", [&](const json& v) {
        const float height = float_of(v);
        record.interface_height = height <= 0.0f ? 0.0f : std::clamp(height, 360.0f, 1440.0f);
    });
    read_key(document, "left_handed", [&](const json& v) { record.left_handed = v.get<bool>(); });
    read_key(document, "auto_loot", [&](const json& v) { record.auto_loot = v.get<bool>(); });
    record.bloom_threshold = read_distance(document, "bloom_threshold", record.bloom_threshold);
    record.bloom_intensity = read_distance(document, "bloom_intensity", record.bloom_intensity);
    read_key(document, "notes_seen", [&](const json& v) { record.notes_seen = v.get<std::string>(); });
    read_key(document, "keys", [&](const json& v) {
        if (!v.is_object())
            return;
        for (const auto& [name, key] : v.items()) {
            if (key.is_number_integer())
                record.keys[name] = int_of(key);
        }
    });
    read_key(document, "bloom_passes",
             [&](const json& v) { record.bloom_passes = std::clamp<std::int32_t>(int_of(v), 1, 16); });
}

json document_of(const settings& record)
{
    // Floats are widened to double so the file holds the shortest text that reads
    // back to exactly the value in memory (0.6f is written 0.6000000238418579).
    json keys = json::object();
    for (const auto& [name, key] : record.keys)
        keys[name] = key;
    json document = json::object();
    document["auto_loot"] = record.auto_loot;
    document["bloom"] = record.bloom;
    document["bloom_intensity"] = double(record.bloom_intensity);
    document["bloom_passes"] = record.bloom_passes;
    document["bloom_threshold"] = double(record.bloom_threshold);
    document["find_server"] = record.find_server;
    document["interface_height"] = double(record.interface_height);
    document["keys"] = std::move(keys);
    document["left_handed"] = record.left_handed;
    document["max_climb_slope"] = double(record.max_climb_slope);
    document["max_fps"] = record.max_fps;
    document["monster_distance"] = double(record.monster_distance);
    document["music_volume"] = double(record.music_volume);
    document["notes_seen"] = record.notes_seen;
    document["npc_distance"] = double(record.npc_distance);
    document["prop_distance"] = double(record.prop_distance);
    document["server_host"] = record.server_host;
    document["server_port"] = record.server_port;
    document["shadow_distance"] = double(record.shadow_distance);
    document["shadow_resolution"] = record.shadow_resolution;
    document["shadows"] = record.shadows;
    document["site_url"] = record.site_url;
    document["sound_volume"] = double(record.sound_volume);
    document["vsync"] = record.vsync;
    document["window_mode"] = record.window_mode;
    return document;
}

} // namespace

settings load_settings(const std::string& path)
{
    settings record;
    // Through the file layer's disk read, which takes only a regular file: a FIFO or a
    // device at the path would otherwise block start-up in open() for good. Bundles
    // and packs are not asked; the settings are the user's own file.
    const std::optional<std::string> text = zorl::files::read_from_disk(path);
    if (!text)
        return record;
    json document;
    try {
        document = json::parse(*text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const std::exception&) {
        return record;
    }
    if (!document.is_object())
        return record;
    try {
        read_document(document, record);
    } catch (const std::exception&) {
        // What was read so far stays.
    }
    return record;
}

void save_settings(const settings& record, const std::string& path)
{
    if (path.empty())
        throw std::runtime_error("there is no configuration folder: HOME and XDG_CONFIG_HOME name no absolute path");
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
    }
    std::string text;
    try {
        text = document_of(record).dump(2) + "\n";
    } catch (const json::exception&) {
        // Text that is not valid UTF-8 cannot be serialised; nothing is written.
        throw std::runtime_error("could not write settings " + path + ".tmp.XXXXXX");
    }
    const zorl::files::replace_result saved = zorl::files::replace_file(path, text);
    if (saved.failed == zorl::files::replace_result::step::writing)
        throw std::runtime_error("could not write settings " + saved.temporary);
    if (!saved)
        throw std::runtime_error("could not replace settings " + path + ": " + saved.error.message());
}

void overlay_default_settings(settings& record, const std::string& default_path)
{
    std::error_code error;
    if (default_path.empty() || !std::filesystem::exists(default_path, error))
        return;
    // Read over the player's own values, so that a key the file lacks, or holds in a
    // wrong type, keeps the player's value; a file that does not parse changes nothing.
    settings fixed = record;
    const std::optional<std::string> text = zorl::files::read_from_disk(default_path);
    if (!text)
        return;
    json document;
    try {
        document = json::parse(*text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const std::exception&) {
        return;
    }
    if (!document.is_object())
        return;
    try {
        read_document(document, fixed);
    } catch (const std::exception&) {
    }
    record.server_host = fixed.server_host;
    record.server_port = fixed.server_port;
    record.site_url = fixed.site_url;
    record.find_server = fixed.find_server;
}

} // namespace vessarine
