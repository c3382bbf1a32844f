// The townsperson nearest the player that offers a service ("market", "upgrade",
// "respec", "bulletin", ...), for the service keys and menus. Main thread only.
#pragma once

#include "game/level/level.h"

#include <string>

namespace vessarine {

class unit;

// Of the level's townsfolk whose role is exactly the service and within whose reach
// (metres, on the ground) the player stands, the nearest; of equal distances the
// earlier one. Null with no level, no player or no such townsperson.
const level::npc* nearest_townsfolk_offering(const level* current, const unit* player, const std::string& service);

} // namespace vessarine
