// A tiny rigged creature for the unit tests: joints "Hips" (the top joint), its
// children "mixamorig:Spine" and "Leg", and "Arm" under the spine, each drawn as a
// box. Every clip named turns the joints it lists (all four when none are listed)
// over its length in seconds. Loading needs the GL test context.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zorl {
class model_gltf;
}

namespace zorl::test {

struct creature_clip {
    creature_clip(std::string clip_name, float length, std::vector<std::string> turned = {})
        : name(std::move(clip_name))
        , seconds(length)
        , joints(std::move(turned))
    {
    }

    std::string name;
    float seconds = 1;               // the clip's length
    std::vector<std::string> joints; // empty: every joint
};

// Joint indices of the creature, in file order.
inline constexpr int creature_hips = 0;
inline constexpr int creature_spine = 1;
inline constexpr int creature_arm = 2;
inline constexpr int creature_leg = 3;

// The model written as GLB into a temporary file and loaded.
std::shared_ptr<::zorl::model_gltf> load_creature(const std::vector<creature_clip>& clips);

} // namespace zorl::test
