// One fixed mark of the world map, as entering a level makes them from the level.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine {

struct world_map_mark {
    glm::vec3 position{0.0f};
    // 0 monster slot, 1 boss slot, 2 boss slot whose monsters hover, 3 townsperson, 4 portal,
    // 5 party member (never stored: the per-frame interface passes them to each draw).
    std::int32_t kind = 0;
    std::string label; // level data: drawn as plain text only
    bool operator==(const world_map_mark&) const = default;
};

} // namespace vessarine
