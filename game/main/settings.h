// The settings record (every choice the player can make, and the addresses the
// client talks to) and its JSON file, settings.json in the configuration folder.
// Loading never fails: whatever the file lacks or holds wrongly keeps its default,
// and numbers read are clamped to their ranges. Saving goes through a temporary
// file renamed over the old one and throws std::runtime_error when it fails.
// Main thread only; `play` owns the one record and others change it in place.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vessarine {

// The built-in website address, used when no file names another.
inline constexpr const char* default_site_url = "https://vessarine-vevoze.com";

// The ranges in the comments are what loading enforces on values read from a
// file; nothing enforces them on later changes in memory.
struct settings {
    std::string server_host = "127.0.0.1";
    std::uint16_t server_port = 7777;         // 1..65535
    std::string site_url = default_site_url;  // no trailing slash
    float prop_distance = 220.0f;             // world units, >= 0; 0 = no limit (render layer 1)
    float npc_distance = 160.0f;              // world units, >= 0 (render layer 3)
    float monster_distance = 140.0f;          // world units, >= 0 (render layer 2)
    float max_climb_slope = 50.0f;            // degrees, >= 0
    std::map<std::string, std::int32_t> keys; // binding id -> GLFW key code; only what the player changed
    std::string notes_seen;                   // newest release note already seen
    bool bloom = true;
    float bloom_threshold = 1.0f;  // >= 0
    float bloom_intensity = 0.6f;  // >= 0
    std::int32_t bloom_passes = 4; // 1..16
    float music_volume = 0.6f;     // 0..1
    float sound_volume = 0.8f;     // 0..1
    float interface_height = 0.0f; // pixels: 0 (not set) or 360..1440
    bool left_handed = false;
    bool auto_loot = false;
    std::string window_mode = "windowed";  // "windowed", "borderless" or "fullscreen"
    std::int32_t max_fps = 60;             // frames per second, 0..1000; 0 = no cap
    bool vsync = true;                     // honoured only while max_fps is 0
    bool find_server = false;              // ask the website's server finder for the server's address
    bool shadows = false;                  // stored and saved; the shadow map stays off
    std::int32_t shadow_resolution = 1024; // texels, 256..4096
    float shadow_distance = 120.0f;        // world units, >= 0
};

// The defaults overlaid with what the file at `path` provides. Prints nothing,
// never throws for a missing, unreadable or malformed file.
settings load_settings(const std::string& path);

// Replaces the file at `path` through the file layer's replace_file (a temporary
// file beside it, flushed, renamed over it, the folder flushed), so a crash or a
// power cut leaves the old file or the new one. Missing folders are made. Throws
// std::runtime_error with "could not write settings <temporary path>" or
// "could not replace settings <path>: <system message>".
void save_settings(const settings& record, const std::string& path);

// The distribution's overlay from settings.default.json: when something exists at
// `default_path`, exactly the server_host, server_port, site_url and find_server that
// the file holds (read and clamped as in load_settings) replace the record's. A key
// the file lacks or holds in a wrong type keeps the player's value, and a file that
// does not parse, or nothing at the path, leaves the record untouched.
void overlay_default_settings(settings& record, const std::string& default_path);

} // namespace vessarine
