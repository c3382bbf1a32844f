// The game's per-frame interface: the body of the interface callback that play gives
// the engine, called once per frame after the 3D scene. It draws the front screen
// while the net client is not playing; while it is, and the hero and the terrain
// exist, the whole heads-up display with every window in a fixed order of steps,
// turning what the windows asked for into messages to the game server, changes to
// the bag, the world or the log; in between it draws nothing (no ImGui frame).
//
// interface_frame_context is the set of references play hands the callback; every
// one outlives it. The frame keeps nothing of its own between frames apart from the
// context's "kept by the frame" fields. Main thread only.
#pragma once

#include "game/ui/speech_bubble.h"
#include "game/ui/statue_label.h"
#include "game/world/character_class.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class scene_3d;
class terrain_3d;
} // namespace zorl

namespace vessarine {

class altar_panel;
class bag;
class bag_panel;
class character_preview;
class chat_panel;
class chest_field;
class front_screen;
class hud_panel;
class icon_cache;
class log_panel;
class market_counter;
class marketplace_panel;
class minimap;
class player;
class release_notes;
class remote_players;
class skills_panel;
class toolbar;
class world_map_panel;
class world_units;
struct level;
struct level_summaries;
struct settings;
struct interface_windows;
namespace net {
class client;
}

// What the frame needs of the window and the interface library: the engine's
// window and ImGui layer in the game (engine_interface_host), a harness in tests.
class interface_host {
public:
    virtual ~interface_host() = default;
    virtual void begin_frame() = 0;            // starts the ImGui frame unless one is started
    virtual void end_frame() = 0;              // renders it
    virtual glm::vec2 window_size() const = 0; // pixels
    virtual double time() const = 0;           // the window's clock, seconds
    virtual void close() = 0;                  // the run loop ends after this frame
};

struct interface_frame_context {
    interface_host& host;
    front_screen* front; // null: no front screen (the frame then draws nothing while not playing)
    std::shared_ptr<player>& hero;
    std::shared_ptr<zorl::terrain_3d>& terrain;
    std::shared_ptr<zorl::scene_3d>& scene; // for its camera
    hud_panel& hud;
    settings& record;
    const std::string& settings_path;
    const std::string& assets_folder;
    net::client& client;
    world_units& units;
    level& current_level;
    level_summaries& summaries;
    bag& hero_bag;
    std::uint64_t& bar_page;               // 0..3 shown (F1..F4 change it)
    std::vector<std::string>& bar_entries; // the 32 entries handed to the HUD
    icon_cache& icons;
    character_class_id& class_id;
    std::string& worn_skin;      // "" for none
    character_preview* portrait; // the HUD portrait's preview; null: no portrait

    bag_panel& bag_window;
    altar_panel& altar;
    market_counter& counter;
    marketplace_panel& marketplace;
    skills_panel& skills;
    chat_panel& chat;
    log_panel& log;
    release_notes& notes;
    toolbar& tools;
    minimap& map;
    world_map_panel& world_map;

    // Where (on the ground) and how far the townsperson whose appearance window, and
    // whose quest dialogue, is open stands and reaches (metres).
    glm::vec3& appearance_spot;
    float& appearance_reach;
    glm::vec3& quest_spot;
    float& quest_reach;
    std::map<std::string, int>& quests; // quest id -> state
    // The other players' avatars (remote_players::avatars): a record's unit may be
    // empty, and a hidden one gets neither a label nor a bubble.
    remote_players& avatars;
    chest_field& chests;
    std::map<std::string, speech_bubble>& bubbles; // by speaker name
    std::vector<statue_label>& statue_labels;
    std::string& travel_target; // the level the hero is travelling to
    float& travel_share;        // share of the travel done
    std::string& banner_text;
    double& banner_until;  // window time
    float& wheel_to_world; // the frame adds the wheel ImGui leaves; the update consumes it
    float& drink_cooldown; // share 0..1
    int& aim_slot;         // bar slot being aimed, -1 for none
    float& return_home;    // the town return's countdown; -1 when idle
    bool& run_on;
    bool& inventory_dirty;
    const bool& gamepad_connected; // the pad drives the interface: its buttons are named, not the keys
    bool keyboard_hints = true;

    // Kept by the frame for the whole run.
    int& last_level;           // 0 before the first world frame
    std::int64_t& last_letter; // -1 before the first letter list
    std::string& bar_synced;   // the bar text and page the caster slots were filled from
    bool& notes_loaded;

    // The menu, party, guild, letters, game-master and quest windows; null: none of
    // them is drawn.
    interface_windows* windows = nullptr;
};

// One frame: the front-screen frame, the world frame, or nothing.
void interface_frame(interface_frame_context& c);

// The world frame's parts, for the frame above and for tests that run the ImGui
// frame themselves: the HUD values set before the ImGui frame, then the steps
// inside it (the caller has begun it and ends it after).
void set_hud_values(interface_frame_context& c);
void draw_world_interface(interface_frame_context& c);

// The menu's action: 1 disconnect (the monsters and chests go, the client leaves the
// world), 2 exit (the window closes), 3 the release notes show again; others nothing.
void carry_out_menu_action(interface_frame_context& c, int action);

} // namespace vessarine
