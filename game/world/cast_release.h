// The far end of a completed cast: the release that the game installs as the player's
// release listener. While the game is online it sends one "cast" request per strike
// and lets the server rule on the outcome; offline it resolves the cast here with the
// combat rules. Either way it posts one "cast finished" world event.
//
// The release reaches the server connection only through cast_sender, so that this
// file needs nothing of the network thread; play hands it the client's four senders.
// Main thread only.
#pragma once

#include "game/world/spell.h"
#include "game/world/spell_target.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace vessarine {

class monster;
class player;
class world_event_queue;
class world_units;

// The outcome fields of a "cast" request.
struct cast_roll {
    // 0 damage (also close and drain), 1 healing, 2 status, 3 dispel, 4 fetch, 5 revive.
    std::uint8_t kind = 0;
    std::uint8_t status = 0;  // a status_kind value; 0 when none
    float status_seconds = 0; // 0 when none
    bool operator==(const cast_roll&) const = default;
};

// The four "cast" requests, one per kind of target; each queues one message.
class cast_sender {
public:
    virtual ~cast_sender() = default;
    virtual void send_cast_at_monster(const spell& s, std::uint32_t monster_id, const cast_roll& roll,
                                      float amount) = 0;
    virtual void send_cast_at_point(const spell& s, const spell_target& target, const cast_roll& roll, float radius,
                                    float amount) = 0;
    virtual void send_cast_untargeted(const spell& s, const cast_roll& roll, float amount) = 0;
    virtual void send_cast_at_player(const spell& s, std::uint32_t player_id, const cast_roll& roll, float amount) = 0;
};

// What the release works with; play keeps every part of it for the whole run.
struct cast_release_context {
    bool online = true;            // the game's online flag, read on every release
    cast_sender* sender = nullptr; // nothing is sent while null
    world_units* units = nullptr;  // nothing is resolved while null
    world_event_queue* events = nullptr;
    vessarine::player* caster = nullptr;
    // The server's monster ids and their units.
    const std::unordered_map<std::uint32_t, std::shared_ptr<monster>>* monsters_by_server_id = nullptr;
    // The worn gear's bonus for a school text ("fire", "frost", ...); 1 while empty.
    std::function<float(const std::string&)> element_bonus;
};

// Releases one completed cast of the context's caster.
void release_cast(const cast_release_context& context, const spell& cast, const spell_target& target);

// Seeds the release's own generator (otherwise seeded once from the platform's random
// device on first use); for tests that want a known sequence of rolls.
void seed_cast_rolls(std::uint32_t seed);

} // namespace vessarine
