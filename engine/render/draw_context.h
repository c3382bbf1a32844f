// zorl::draw_context: the values of one frame that every draw receives read-only
// (camera matrices, eye, clocks, the directional light, shadow settings, the point
// lights and fog banks chosen for the frame, the view frustum). A plain record,
// copied by value; a default one holds the values the renderer starts from.
#pragma once

#include "engine/scene/fog.h"
#include "engine/render/frustum.h"
#include "engine/scene/light.h"

#include <glm/glm.hpp>

#include <vector>

namespace zorl {

struct draw_context {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye_position{0.0f};
    glm::vec2 viewport_size{1.0f, 1.0f}; // pixels
    float time = 0.0f;                   // seconds since the renderer was made
    float frame_seconds = 0.0f;          // seconds between the last two frames
    light_data light{};
    glm::mat4 light_space{1.0f};
    bool shadows_enabled = false;
    int shadow_map_unit = 12;
    int fog_noise_unit = 13;
    float shadow_softness = 1.0f;
    std::vector<point_light_data> point_lights; // at most 8
    fog_settings fog{};
    ::zorl::frustum frustum{};
};

} // namespace zorl
