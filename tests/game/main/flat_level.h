// A level of a test's own for the started client: flat ground with the humans' spawn
// "home" at the origin, facing 180 (along -z). The tests add what they look at.
#pragma once

#include "game/level/level.h"

#include <cstdint>
#include <string>

namespace vessarine::test {

// size metres across, in tiles of 5 m.
inline level flat_level(const std::string& name, const std::string& title, float size = 60)
{
    level l;
    l.name = name;
    l.display_name = title;
    l.terrain.size = size;
    l.terrain.resolution = static_cast<std::int32_t>(size / 5);
    l.terrain.noise.amplitude = 0;
    struct level::spawn_point home {
        "home", {0, 0, 0}, 180, "humans"
    };
    l.spawns = {home};
    return l;
}

} // namespace vessarine::test
