// The fire drawn at a level light with a flame: a particle emitter whose count,
// speed, size and birth radius grow with the flame's strength. Flames are never
// switched by the level's lights switch; a weak light hides its flame instead.
#pragma once

#include <cstdint>
#include <memory>

namespace zorl {
class particle_emitter;
}

namespace vessarine {

// 36 x strength + 24 particles, whole numbers, 96 above strength 2.
std::uint64_t flame_particle_count(float strength);

// A flame of that strength (above 0), at the origin until it is moved.
std::shared_ptr<zorl::particle_emitter> make_flame(float strength);

} // namespace vessarine
