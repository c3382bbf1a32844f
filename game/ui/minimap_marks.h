// What the per-frame interface gives the minimap each frame: a mark for every other
// living unit (a flying boss as a skull), every party member whose avatar is in the
// world, every townsperson and every portal of the level; and the two texts under
// the map, the server's clock and the hero's coordinates. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

class minimap;
class remote_players;
class unit;
class world_units;
struct level;
namespace net {
class client;
}

// Clears the minimap's marks and adds this frame's.
void fill_minimap_marks(minimap& map, const unit& hero, const world_units& units, const net::client& client,
                        const remote_players& avatars, const level& current);

// "HH:MM" of the server's time (seconds since the epoch) taken as UTC.
std::string minimap_clock_text(std::int64_t server_seconds);
// "x,z" of the hero, each to the nearest whole number.
std::string minimap_place_text(float x, float z);

// Both texts on the minimap; the clock is empty while the client does not know the
// server's time.
void set_minimap_texts(minimap& map, const unit& hero, const net::client& client);

} // namespace vessarine
