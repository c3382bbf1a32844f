// vessarine::spell_target: what a cast aims at, as casting chooses it and the
// release and the combat rules read it.
#pragma once

#include <glm/vec3.hpp>

#include <memory>

namespace vessarine {

class unit;

struct spell_target {
    // World metres: the aimed point; a unit's position, or one's own for oneself.
    glm::vec3 point{0.0f};
    std::shared_ptr<vessarine::unit> unit; // empty for a point or for oneself
    bool aimed = false;                    // a point or unit was chosen
};

} // namespace vessarine
