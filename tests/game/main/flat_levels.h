// Small levels that the started-client suites write into the client's folder: flat
// ground with the humans' spawn "home" at the origin, facing 180 (along -z), and
// portals between them. The tests add what they look at.
#pragma once

#include "game/level/level.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine::test {

// size metres across, in tiles of 5 m.
inline level flat_level(const std::string& name, const std::string& title, float size = 80)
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

// A portal of radius 2 m to the target level; an empty spawn id arrives at the
// target's spawn point of the player's side.
inline level::portal portal(const std::string& id, glm::vec3 at, const std::string& target, const std::string& label,
                            const std::string& spawn = "")
{
    level::portal p;
    p.id = id;
    p.position = at;
    p.radius = 2;
    p.target_level = target;
    p.label = label;
    p.target_spawn = spawn;
    return p;
}

} // namespace vessarine::test
