// The content catalogue: every creature kind the client can put into the world, one
// entry per monster model file below the data folder's "monsters" folder and one for
// each side's mage tower. Built once at start-up (rebuild_catalogue, through
// load_game_data); afterwards only looked up by name. Main thread only; no lock.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vessarine {

// Radii, ranges and speeds are in world units; the defaults are those of a new entry.
struct catalogue_entry {
    std::string name;         // lookup key: the model file's stem in lower case
    std::string display_name; // for a creature of the kind that has no name of its own
    std::string model_path;   // relative to the data folder, '/' separators; empty for towers
    std::string group;        // sub-folder of "monsters" holding the model; empty directly in it
    float max_health = 120;
    float scale = 0.5f;
    std::int32_t level = 1;
    bool flying = true;        // hovers and bobs instead of walking on the ground
    float aggro_radius = 11;   // starts chasing a target that comes this close
    float leash_radius = 45;   // gives up once the target is this far from home
    float attack_range = 2.6f; // reach beyond the target's own radius
    float attack_damage = 9;
    float attack_interval = 1.8f;                    // seconds between two attacks
    float move_speed = 3.2f;                         // world units per second
    std::string side;                                // a tower's side, "humans" or "smorcs"
    std::array<bool, 3> markers{false, false, true}; // carried with the entry, read by nobody here
};

// The catalogue, sorted by group and then display name once built.
std::vector<catalogue_entry>& catalogue();

// The first entry whose name equals the text byte for byte; null when none. Valid
// until the catalogue is rebuilt.
const catalogue_entry* find_in_catalogue(const std::string& name);

// The extension, A to Z lowered, is ".gltf" or ".glb".
bool is_model_file(const std::string& path);

// The stem made readable: '_' becomes a space, and a space goes before an upper-case
// letter that starts a new word ("BigOLDRat" gives "Big OLD Rat").
std::string display_name_from_stem(const std::string& stem);

// The model files under buildings, nature, scenery and creatures, relative to the
// data folder, sorted.
std::vector<std::string> scan_model_folder(const std::filesystem::path& data_folder);

// Empties the catalogue and fills it with the two towers and an entry for every model
// file listed below <data folder>/monsters, then sorts it.
void rebuild_catalogue(const std::filesystem::path& data_folder);

} // namespace vessarine
