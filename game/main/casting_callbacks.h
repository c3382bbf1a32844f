// How play shows casting. The player's listeners: the casting listener starts and
// ends the cast sound, the cast glow and the casting circle of the player's own cast
// and tells the server; the release listener sends or resolves the finished cast; the
// rest listener tells the server and the log that the player sits or stands. And the
// cast-from visuals: a spell shown going from one point to another, with no event or
// unit behind it. play installs the listeners at start-up and on every new player; all
// of it runs on the main thread.
#pragma once

#include "game/world/cast_release.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vessarine {

class area_strikes;
class effect_manager;
class fight_sounds;
class flights;
class log_panel;
class player;
class spell_particles;
class world_units;

// The parts of the server connection the listeners use; play fills them from its
// client. Empty functions do nothing (own_unit_id then counts as 0).
struct casting_link {
    std::function<std::uint32_t()> own_unit_id;
    std::function<void(const std::string& spell_id, float cast_seconds)> send_casting;
    std::function<void(bool resting)> send_rest;
};

// What the listeners work on; play owns every part for the whole run.
struct casting_show {
    fight_sounds& sounds;
    spell_particles& particles;
    effect_manager& effects;
    casting_link link;
    const bool& vevoze;       // play's flag: the server hears of resting only when set
    log_panel* log = nullptr; // may be null: the rest line then goes nowhere
};

// The key of the player's own sound, glow and circle: its id on the server, 1 while 0.
std::uint32_t own_cast_key(const casting_link& link);

// Replaces the player's three listeners. The release gets the context with the
// player as its caster. The listeners hold the player only weakly.
void install_casting_listeners(const std::shared_ptr<player>& user, const casting_show& show,
                               cast_release_context release);

// The casting listener alone: (spell, cast seconds) starts the show, (spell, 0) ends it.
void on_player_casting(const casting_show& show, const player& user, const spell& cast, float seconds);
// The rest listener alone.
void on_player_resting(const casting_show& show, bool resting);

// What the cast-from visuals work on.
struct cast_from_parts {
    const world_units& units;
    area_strikes& strikes;
    effect_manager& effects;
    spell_particles& particles;
    flights& flying;
    // A world point set onto the terrain; empty leaves points as they are.
    std::function<glm::vec3(const glm::vec3&)> on_ground;
};

// A spell shown leaving `from` for `to`: the area visuals of a ground-area spell with a
// radius, else the projectile, beams and skill visual of a single-target one. Plays no
// sound itself (the skill visual's hook plays the land sound).
void show_cast_from(const cast_from_parts& parts, const std::string& spell_id, const glm::vec3& from,
                    const glm::vec3& to);

} // namespace vessarine
