// vessarine::level: the level being played, as far as the world rules read it: its
// two rule flags and its townsfolk in file order. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace vessarine {

struct level {
    struct npc {
        std::string id;
        std::string kind = "villager_wizard";
        std::string name;
        glm::vec3 position{0.0f}; // world metres
        float facing = 0;         // degrees
        std::string role;         // the service offered: "market", "upgrade", "respec", "bulletin" or none
        float reach = 4;          // metres: how near a player must stand for the service
        std::string quest;
    };

    std::string name = "untitled";
    bool pvp = false;                  // the two people sides may fight each other
    bool parties_across_sides = false; // humans and smorcs count as friends
    std::vector<npc> npcs;
};

} // namespace vessarine
