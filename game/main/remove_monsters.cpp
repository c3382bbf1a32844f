#include "game/main/remove_monsters.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/world_units.h"

#include <memory>
#include <vector>

namespace vessarine {

void remove_monsters(world_units& units, zorl::scene_3d& scene, player* user)
{
    // Collected first: removing from the list while walking it would skip entries.
    std::vector<std::shared_ptr<monster>> monsters;
    for (const std::shared_ptr<unit>& member : units.all())
        if (auto found = std::dynamic_pointer_cast<monster>(member))
            monsters.push_back(std::move(found));
    // The body leaves the scene while its unit is still listed, then the unit goes
    // (posting "despawned").
    for (const std::shared_ptr<monster>& gone : monsters) {
        if (const auto body = gone->instance())
            scene.remove_child(body);
        units.remove(gone);
    }
    if (user)
        user->set_target(nullptr);
}

} // namespace vessarine
