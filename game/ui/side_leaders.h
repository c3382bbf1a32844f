// The side leaders (Warchiefs) as the interface shows them: the one copy of their
// state that the election tab, the HUD and the guild master read, and the rebuild of
// a level's statues from it, so that each held seat shows its leader's figure in the
// leader's gear under a floating label. play keeps the labels; the world overlays
// draw them. Main thread only.
#pragma once

#include "game/level/level.h"
#include "game/net/client_records.h"
#include "game/ui/statue_label.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class terrain_3d;
}

namespace vessarine {

namespace net {
class client;
}
class statues;

// What a rebuild works on; every reference outlives the call.
struct warchief_statues {
    net::client& connection;
    std::uint32_t& built_version; // the state's version at the last rebuild
    std::vector<statue_label>& labels;
    const level& current_level;
    std::shared_ptr<zorl::terrain_3d> terrain; // may be null
    statues& scene_statues;
};

// The client's copy of the side-leader state (taken under its lock).
net::warchief_state warchiefs_to_show(const net::client& connection);

// The statue list and labels a level's statues give under this state. ground gives
// the terrain height at (x, z); null is flat ground at 0. The leader's texts are only
// looked up: a class that names none, or gear that names no item, keeps the seat's.
struct warchief_plan {
    std::vector<level::statue> statues;
    std::vector<statue_label> labels;
};
warchief_plan plan_warchief_statues(const net::warchief_state& state, const std::vector<level::statue>& seats,
                                    const std::function<float(float, float)>& ground);

// Rebuilds the labels and the scene's statues, and stores the version it built.
void place_warchief_statues(const warchief_statues& context);

} // namespace vessarine
