// vessarine::remote_players: the other players of the world as things in the scene. For
// every entry of the client's player list it keeps one avatar: a dressed glTF character,
// the two items in its hands, the effects of its skin and a remote_avatar unit in the
// world's unit list. update, once a frame after the client's decoding pass and advance,
// makes avatars for players who arrived, removes those who left, moves, heals, revives
// and re-dresses the rest as the list says, chooses the clip each one plays (a cast on
// the whole body or over the legs' walk from the spine up), hides players hidden from the
// local player and gives the status looks.
//
// Play owns one for the whole run and fills in the links below before the first update.
// Main thread only; the player list and the party are read without the client mutex (only
// the main thread writes them).
#pragma once

#include "game/front/skin_effects.h"
#include "game/items/held_item.h"
#include "game/world/character_class.h"
#include "game/world/character_model.h"
#include "game/world/remote_avatar.h"
#include "game/world/unit_lookups.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zorl {
class gltf_instance_3d;
class material;
class scene_3d;
} // namespace zorl

namespace vessarine {

class player;
class wardrobe;
class world_units;

namespace net {
class client;
struct player_entry;
} // namespace net

class remote_players {
public:
    // One other player in the world. Members are destroyed in the reverse of their order
    // here: the unit first, the instance last; the held items and the skin effects take
    // their own models and effects off the scene.
    struct avatar {
        avatar(const std::shared_ptr<zorl::scene_3d>& scene, const std::string& held_item_text);
        ~avatar();
        avatar(const avatar&) = delete;
        avatar& operator=(const avatar&) = delete;

        // Plays the cast clip (else the class's casting clip) from the spine down as the
        // animator's overlay, at time t seconds; false without a spine joint or a clip.
        bool play_overlay_clip(float t);
        // Acts another player's cast of the skill: its clip (else "Interact", else the
        // class's casting clip) fitted to the cast time, over the walk from the spine up
        // while walking or running unless the spell moves or holds the whole body; sets
        // how long the cast pose lasts. Nothing without a model instance. Defined with the
        // fitting rules' caller in avatar_cast_motion.cpp.
        void start_cast_motion(const std::string& skill_id);
        // The cast stopped early: the pose ends and the movement's clip comes back.
        void end_cast_motion();

        std::shared_ptr<zorl::gltf_instance_3d> instance;
        held_item weapon;
        held_item offhand;
        vessarine::skin_effects skin_effects;
        std::string identity;         // name "/" class "/" side, as last made
        character_class look;         // the class as dressed for the body; its clips drive the animation
        std::uint8_t armour_tier = 0; // the armour look tier the model was dressed for
        std::string body_model;       // the skin's body path the model was dressed for; may be empty
        character_model model;
        std::uint8_t shown_mode = 0; // the movement mode whose clip plays
        bool hidden = false;         // out of the scene: hidden from the local player
        bool refresh = false;        // the clip must be chosen again
        bool stunned = false;        // stunned at the last look
        std::string cast_clip;
        float cast_speed = 1;
        float cast_time_left = 0; // seconds; 0 when no cast is shown
        bool cast_may_move_up = false;
        bool cast_on_upper_body = false;
        bool whole_body_cast = false;
        std::shared_ptr<remote_avatar> unit;

        // The catalogue's record of the worn skin for this class and side, looked up again
        // only when the skin id changes.
        std::string worn_skin_id;
        const skin* worn_skin = nullptr;
        bool worn_skin_known = false;
    };

    // How many status looks play hands in: 0 hidden but seen, 2 "shadowform", 3 "enrage",
    // 4 "bloodlust" (1 is not used here).
    static constexpr std::size_t status_look_count = 5;

    std::map<std::uint32_t, std::unique_ptr<avatar>> avatars; // by server player id

    net::client* client = nullptr;
    std::shared_ptr<zorl::scene_3d> scene;
    world_units* units = nullptr;
    vessarine::wardrobe* wardrobe = nullptr;
    // Given to every held item made here (the asset folder its models are read from).
    std::string held_item_text;
    // Play's pointer to the local player; the pointer or what it holds may be empty.
    const std::shared_ptr<player>* local_player = nullptr;
    std::array<std::shared_ptr<zorl::material>, status_look_count> status_looks;

    remote_players() = default;
    remote_players(const remote_players&) = delete;
    remote_players& operator=(const remote_players&) = delete;
    ~remote_players();

    // The per-frame pass; dt in seconds.
    void update(float dt);
    // Destroys every avatar and frees the map, taking nothing out of the scene or the unit
    // list (play's end, when both are torn down as well).
    void free_nodes();

    // What the unit lookups need of the avatar of a player id; empty when there is none.
    std::optional<avatar_visuals> visuals_of(std::uint32_t player_id) const;

private:
    // A look whose model could not be dressed, kept until the player's look changes, so
    // that the model is not asked for again every frame.
    struct failed_look {
        std::string identity;
        std::uint8_t armour_tier = 0;
        std::string body_model;
        bool operator==(const failed_look&) const = default;
    };

    void remove(std::map<std::uint32_t, std::unique_ptr<avatar>>::iterator at);
    avatar* make(net::player_entry& entry, const std::string& identity);
    void keep_in_step(avatar& a, net::player_entry& entry, float dt);
    void redress(avatar& a, net::player_entry& entry);
    void show_items(avatar& a, const net::player_entry& entry);
    void animate(avatar& a, const net::player_entry& entry, float dt);
    void hide_and_look(avatar& a, const net::player_entry& entry);
    bool in_party(std::uint32_t id) const;
    player* local() const { return local_player ? local_player->get() : nullptr; }

    std::map<std::uint32_t, failed_look> failed_;
};

// The clip a movement mode plays (0 idle, 1 walk, 2 run, 3 hit, 4 death, 5 rest, any
// other idle), the idle clip when the class leaves it empty; and whether it loops.
const std::string& mode_clip(const character_class& look, std::uint8_t mode);
bool mode_loops(std::uint8_t mode);

} // namespace vessarine
