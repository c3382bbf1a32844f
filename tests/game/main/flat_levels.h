// Small levels that the started-client suites write into the client's folder: flat
// ground 80 m across with the humans' spawn at the origin, facing 180, and portals
// between them.
#pragma once

#include "game/level/level.h"

#include <glm/vec3.hpp>

#include <string>

namespace vessarine::test {

inline level flat_level(const std::string& name, const std::string& title)
{
    level l;
    l.name = name;
    l.display_name = title;
    l.terrain.size = 80;
    l.terrain.resolution = 16;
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
