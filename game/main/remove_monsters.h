// Taking the monsters of a level away when another is entered.
#pragma once

namespace zorl {
class scene_3d;
}

namespace vessarine {

class player;
class world_units;

// Removes every monster from the world's units (each posts "despawned") and its body
// from the scene, then clears the player's target. The player may be null.
void remove_monsters(world_units& units, zorl::scene_3d& scene, player* user);

} // namespace vessarine
