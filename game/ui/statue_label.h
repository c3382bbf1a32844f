// A label floating over a Warchief statue: the seat's title over the holder's name.
// The statue builder fills the list; the world overlays draw it.
#pragma once

#include <glm/vec3.hpp>

#include <string>

namespace vessarine {

struct statue_label {
    glm::vec3 position{0.0f}; // world
    std::string title;
    std::string subtitle; // the leader's name
};

} // namespace vessarine
