// A chat bubble over a speaker's head: what the per-frame update adds for a Near
// chat line and the world overlays draw and erase. Kept in a map by speaker name.
#pragma once

#include <string>

namespace vessarine {

struct speech_bubble {
    std::string text;
    double until = 0; // window time (seconds) at which it ends
};

} // namespace vessarine
