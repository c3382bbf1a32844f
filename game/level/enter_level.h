// vessarine::enter_level: the one way into a level, at the first arrival, when the
// server places or moves the hero, and through a portal. It reads and checks the level,
// refuses one that does not admit the player's side before anything of the current
// level is touched, tears down the old level's monsters, chests and ids, builds the new
// one behind the loading screen, and then sets the far plane, the maps, the player, the
// camera and, without a server, the level's monsters.
//
// It keeps no state: everything it changes lives in the objects play owns for the run,
// which reach it through vessarine::level_entry. Main thread only, between frames.
#pragma once

#include "game/level/level.h"
#include "game/ui/world_map_mark.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class object_3d;
class renderer_3d;
class scene_3d;
class terrain_3d;
class third_person_camera;
} // namespace zorl

namespace vessarine {

namespace net {
class client;
}

class chest_field;
class grass;
class level_scene;
class loading_screen;
class minimap;
class music_controller;
class player;
class world_map_panel;
class world_units;

// The game's long-lived objects entering a level works on; each outlives every call.
// Pointers marked "may be null" are left alone when null; the others must be set.
struct level_entry {
    std::string levels_folder;                     // the level files: levels_folder/<name>.json
    std::string asset_folder;                      // given to the validation and to the music controller
    loading_screen* loading = nullptr;             // may be null: no loading frames
    const std::shared_ptr<player>* user = nullptr; // play's handle; it may hold none
    std::shared_ptr<zorl::scene_3d> world_scene;   // the monsters' bodies stand in it
    chest_field* chests = nullptr;                 // may be null
    std::map<std::uint64_t, std::shared_ptr<zorl::object_3d>>* id_table = nullptr; // may be null
    level* current = nullptr; // the game's copy of the level played
    world_units* units = nullptr;
    music_controller* music = nullptr; // may be null
    level_scene* scene = nullptr;
    std::shared_ptr<zorl::terrain_3d>* terrain = nullptr; // play's terrain handle
    // Rebuilds the level's statues with the sides' leaders on the warchief seats; may be empty.
    std::function<void()> place_warchief_statues;
    std::shared_ptr<zorl::third_person_camera> camera; // may be null
    minimap* mini_map = nullptr;                       // may be null
    world_map_panel* world_map = nullptr;              // may be null
    bool vevoze = false;                               // true while playing against a server
    net::client* client = nullptr;                     // may be null
    vessarine::grass* grass = nullptr;                 // may be null
    std::shared_ptr<zorl::renderer_3d> renderer;       // may be null
};

// The far plane for a level: 500, or fog far + 50 when its fog is on and that is more,
// the larger of that and 1.15 x the terrain size with a horizon wall, never past 4000.
float level_far_plane(const level& of);

// The world map's fixed marks of a level: its monster slots (kinds 0, 1 and 2), then
// its townsfolk (3), then its portals (4).
std::vector<world_map_mark> level_map_marks(const level& of);

// The level's display name, else its name.
const std::string& level_title(const level& of);

// Enters levels_folder/<name>.json at the spawn point of that id, or the side's spawn
// point when the id is empty or names none. False (with a red line, and the current
// level untouched) when the name is not a level name, the file cannot be read, or the
// level does not admit the player's side.
bool enter_level(const level_entry& game, const std::string& name, const std::string& spawn_id);

} // namespace vessarine
