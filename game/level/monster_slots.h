// Offline monsters: spawn_slot_monsters turns one monster slot of a level into its
// monsters, each at a random spot within the slot's radius, on the ground or hovering,
// with the slot's clips, scale, name, health and level over those of its kind. Entering
// a level calls it for every slot when there is no server; with a server the monsters
// come from it instead. Main thread only.
#pragma once

#include "game/level/level.h"

#include <memory>

namespace zorl {
class scene_3d;
class terrain_3d;
} // namespace zorl

namespace vessarine {

class level_scene;
class world_units;

// The objects of the running game the spawner works on, given once by play. The
// terrain is play's handle, read at every call (it changes with the level; may be empty).
struct monster_slot_context {
    level_scene& level; // its model cache
    const std::shared_ptr<zorl::terrain_3d>& terrain;
    std::shared_ptr<zorl::scene_3d> world; // the monsters' bodies join it
    world_units& units;                    // the monsters join it ("spawned")
};

// Makes the slot's `count` monsters and adds them to the scene and the world. An unknown
// kind or a model that cannot be loaded makes nothing. The spots come from glm's
// linearRand, that is from the process-wide rand(): seed it with srand for a fixed set.
void spawn_slot_monsters(const monster_slot_context& context, const level::monster_slot& slot);

} // namespace vessarine
