/*
 * Scans a level's townsfolk once for the closest one with the wanted role, comparing squared
 * ground distances so that no root is needed.
 */
#include "game/world/nearest_townsfolk.h"

#include "game/world/unit.h"

namespace vessarine {

const level::npc* nearest_townsfolk_offering(const level* current, const unit* player, const std::string& service)
{
    if (!current || !player)
        return nullptr;
    const glm::vec3 at = player->position();
    const level::npc* best = nullptr;
    float best_d2 = 0;
    for (const level::npc& npc : current->npcs) {
        if (npc.role != service)
            continue;
        const float dx = npc.position.x - at.x;
        const float dz = npc.position.z - at.z;
        const float d2 = dx * dx + dz * dz;
        if (d2 > npc.reach * npc.reach)
            continue;
        if (!best || d2 < best_d2) {
            // This points into the level's own list, so the result holds only while that list is
            // unchanged.
            best = &npc;
            best_d2 = d2;
        }
    }
    return best;
}

} // namespace vessarine
