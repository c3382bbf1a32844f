// The world the avatar tests and the benchmark put other players into: an asset folder
// with generated humanoid bodies carrying every clip a class names (and a cast clip
// "Slash"), looks.json dressing the warrior and the rogue in them, items with real
// models (a blade, a staff, a bow, armours of three look tiers) and a skins catalogue
// with one skin of its own body; and the pieces play hands the avatars: a network client
// whose player list is fed by hand, a scene, the unit list with an event queue that
// records, a wardrobe and the five status looks. Needs the GL context.
#pragma once

#include "game/front/wardrobe.h"
#include "game/net/client.h"
#include "game/net/remote_players.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "tests/support/paths.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class material;
class scene_3d;
} // namespace zorl

namespace vessarine {
class player;
}

namespace zorl::test {

// Writes the asset folder and loads looks.json, the item table and the skins catalogue
// from it (undone by unload_avatar_tables).
void write_avatar_assets(const temp_dir& assets);
void unload_avatar_tables();

// A warrior of the humans at (x, 0, z) with a blade and a plain tunic.
vessarine::net::player_entry avatar_entry(std::uint32_t id, const std::string& name, float x = 0, float z = 0);

// A party roster body naming these server player ids.
std::vector<std::uint8_t> party_roster_body(const std::vector<std::uint32_t>& ids);

struct avatar_world {
    // A null scene makes one of its own.
    explicit avatar_world(const temp_dir& assets, std::shared_ptr<::zorl::scene_3d> into = nullptr);
    ~avatar_world();

    // The avatar of a player id; null when there is none.
    vessarine::remote_players::avatar* find(std::uint32_t id);
    // As play's per-frame update does: each entry's statuses into its avatar's unit.
    void copy_statuses();
    // One frame: statuses copied (a new avatar gets its own in the next frame, as in
    // play), the pass run, the events handed out.
    void step(float dt = 1.0f / 60.0f);
    bool in_scene(const std::shared_ptr<::zorl::object_3d>& object) const;
    // The recorded events as "spawned Gorm" / "despawned Gorm" (unit names), then forgotten.
    std::vector<std::string> take_events();

    vessarine::net::client client;
    std::shared_ptr<::zorl::scene_3d> scene;
    vessarine::world_event_queue events;
    vessarine::world_units units;
    vessarine::wardrobe dresser;
    std::array<std::shared_ptr<::zorl::material>, 5> looks;
    std::shared_ptr<vessarine::player> user; // the local player; empty unless a test makes one
    vessarine::remote_players others;
    std::vector<std::string> recorded;
    std::map<std::uint32_t, std::string> unit_names; // by unit id, as they spawned
};

} // namespace zorl::test
