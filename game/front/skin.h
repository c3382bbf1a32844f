// vessarine::skin and vessarine::skin_effect: a cosmetic skin as the skins catalogue
// reads it (skins/catalog.json), with the particles, small model and point light worn
// on the joints of its wearer's skeleton. Plain records; the catalogue's copies live for
// the whole run, so a pointer to one may be kept.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vessarine {

struct skin_effect {
    std::string bone;       // skeleton joint the effect hangs on
    glm::vec3 offset{0.0f}; // along the joint's own axes, scene units
    std::string style;      // particle style name; empty: no particles
    glm::vec3 born{1.0f};   // particle colour at birth
    glm::vec3 dying{0.0f};  // particle colour at death
    float lifetime = 1.0f;  // seconds one particle lives
    float speed = 0.5f;
    float size = 0.15f;
    float radius = 0.06f;    // birth radius around the point
    std::int32_t count = 32; // 0 or less: no particles
    float intensity = 1.0f;
    glm::vec3 light_colour{1.0f};
    float light_range = 0.0f; // 0 or less: no light
    float light_intensity = 1.0f;
    float light_pulse = 0.0f;  // relative depth of the pulsing; 0: steady
    float light_period = 2.0f; // seconds per pulse
    std::string model_path;    // with the assets folder and "/" in front once loaded
    float model_scale = 1.0f;
    float model_spin = 90.0f; // degrees per second about the vertical axis
    float model_bob = 0.0f;   // height of the up-and-down bobbing
    bool has_tint = false;
    glm::vec3 tint{1.0f}; // replaces the model's materials when has_tint
};

struct skin {
    std::string id; // as the server and the store name it
    std::string name;
    std::string description;
    std::string class_name;                    // empty: every class may wear it
    std::map<std::string, std::string> models; // side name to body model (relative asset path)
    float sheen_amount = 0.0f;
    glm::vec3 sheen_colour{1.0f};
    bool weapon_light = false;        // held weapons show their level effects
    std::vector<skin_effect> effects; // in file order
};

} // namespace vessarine
