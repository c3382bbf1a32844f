// The services of the townsfolk a player talks to: finding the townsperson under the
// pointer or the nearest one in reach, the interact action (a chest in reach first),
// and what each service opens (a quest, a new appearance, the guild office, the
// bulletin board, the marketplace, a trader's counter, the altar, the mentor).
//
// Main thread only; the mouse listener and the key listener call these with the
// per-frame interface's context.
#pragma once

#include "game/level/level.h"

namespace zorl {
struct ray;
class terrain_3d;
} // namespace zorl

namespace vessarine {

class unit;
struct interface_frame_context;

// What a talk or a click opened, for the caller's answer and for tests.
enum class npc_service {
    none,
    loot, // the interact action took a chest instead
    quest,
    appearance,
    guild,
    guild_election, // the guild window on its election tab
    bulletin,
    market,
    trader,
    altar,
    mentor,
};

// The role is one of "market", "upgrade", "respec", "guild", "bulletin", "quest",
// "appearance", or names a known trader.
bool offers_service(const level::npc& n);

// Of the townsfolk offering a service whose aim point (1 m above the ground under
// them; their own height without terrain) lies ahead of the ray's origin and within
// 1.1 m of the ray, the nearest along the ray; null when none.
const level::npc* pick_service_npc(const level& current, const zorl::terrain_3d* terrain, const zorl::ray& ray);

// Of the townsfolk offering a service within whose reach the hero stands (ground
// distance), the nearest; on a tie the earlier. Null without a hero.
const level::npc* nearest_service_npc(const level& current, const unit* hero);

// The left click of the mouse listener: opens the picked townsperson's service when
// the hero stands within its reach, else logs "Come closer to " and its name.
npc_service click_service_npc(interface_frame_context& c, const zorl::ray& ray);

// The interact action: loots an unopened chest in reach, else talks to the nearest
// service townsperson in reach.
npc_service talk_to_nearest_npc(interface_frame_context& c);

// Opens n's service (nothing for null); the roles are tested in a fixed order.
npc_service open_npc_service(interface_frame_context& c, const level::npc* n);

} // namespace vessarine
