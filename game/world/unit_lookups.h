// The unit lookups of the visuals: which model instance shows a unit, and the point its
// casts leave from. Spell visuals, projectiles and the world-event handlers ask them; play
// makes the three function objects with make_unit_lookups at start-up and keeps them for
// the run.
// A monster and the local player carry their own instance; another player's model lives
// in the avatar records kept beside its remote_avatar, which the lookups reach through a
// finder. They hold no state of their own. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zorl {
class gltf_instance_3d;
} // namespace zorl

namespace vessarine {

class held_item;
class unit;

// What the lookups read of one avatar record.
struct avatar_visuals {
    std::shared_ptr<zorl::gltf_instance_3d> instance;
    const held_item* weapon = nullptr; // the weapon-hand item
    bool hidden = false;               // hidden from the local player's view
};

struct unit_lookup_sources {
    // The avatar record of a server player id; empty when there is none (or no finder).
    std::function<std::optional<avatar_visuals>(std::uint32_t player_id)> avatar;
    // The local player's weapon-hand item; null when there is none (or no function).
    std::function<const held_item*()> player_weapon;
};

// A monster's or the player's instance; empty for anything else.
std::shared_ptr<zorl::gltf_instance_3d> instance_of_unit(const std::shared_ptr<unit>& who);
// A remote avatar's instance from its record (empty without one); anything else as
// instance_of_unit.
std::shared_ptr<zorl::gltf_instance_3d> instance_of_unit_with_avatars(const std::shared_ptr<unit>& who,
                                                                      const unit_lookup_sources& sources);
// The grip of a bow or the tip of any other item in the weapon hand, when it lies within
// 3 metres (3D) of the unit's aim point; else the aim point; (0, 0, 0) for no unit.
glm::vec3 casting_point_of_unit(const std::shared_ptr<unit>& who, const unit_lookup_sources& sources);

// The three lookups as play keeps them.
struct unit_lookups {
    std::function<std::shared_ptr<zorl::gltf_instance_3d>(const std::shared_ptr<unit>&)> instance_of_unit;
    std::function<std::shared_ptr<zorl::gltf_instance_3d>(const std::shared_ptr<unit>&)> instance_of_unit_with_avatars;
    std::function<glm::vec3(const std::shared_ptr<unit>&)> casting_point_of_unit;
};

unit_lookups make_unit_lookups(unit_lookup_sources sources);

} // namespace vessarine
