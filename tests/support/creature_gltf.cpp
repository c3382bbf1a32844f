/*
 * Builds a four-joint skinned figure in memory, gives it one rotation clip per request, writes it
 * all as GLB and loads that file through the engine's own model class. The order of the rig calls
 * decides the joint indices, so it has to agree with the creature_ constants in the header.
 */
#include "tests/support/creature_gltf.h"

#include "engine/model/model_gltf.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/paths.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace zorl::test {

std::shared_ptr<zorl::model_gltf> load_creature(const std::vector<creature_clip>& clips)
{
    rig_builder rig;
    const int hips = rig.add("Hips", -1, {0, 1.0f, 0});
    const int spine = rig.add("mixamorig:Spine", hips, {0, 1.3f, 0});
    rig.add("Arm", spine, {0.4f, 1.5f, 0});
    rig.add("Leg", hips, {0.15f, 0.5f, 0});
    rig.skin({0, 1, 2, 3});
    const zorl::skeleton bones = rig.take();

    std::vector<std::shared_ptr<zorl::animation_clip>> made;
    for (const creature_clip& wanted : clips) {
        auto clip = std::make_shared<zorl::animation_clip>(wanted.name);
        for (std::size_t j = 0; j < bones.joints.size(); ++j) {
            const auto& name = bones.joints[j].name;
            // A joint left out gets no channel in the clip. A listed name that matches no joint is
            // passed over silently, so a misspelt one leaves its joint still.
            if (!wanted.joints.empty() &&
                std::find(wanted.joints.begin(), wanted.joints.end(), name) == wanted.joints.end()) {
                continue;
            }
            zorl::animation_sampler sampler;
            sampler.times = {0.0f, wanted.seconds};
            const glm::quat rest = bones.joints[j].rotation;
            // The turn is multiplied on the right, so it is about the joint's own z axis, half a
            // radian (about 29 degrees) away from rest.
            const glm::quat turned = rest * glm::angleAxis(0.5f, glm::vec3(0, 0, 1));
            sampler.values = {glm::vec4(rest.x, rest.y, rest.z, rest.w),
                              glm::vec4(turned.x, turned.y, turned.z, turned.w)};
            // The channel takes the sampler count as its index before the sampler is added; in the
            // other order it would point one past its own sampler.
            clip->channels.push_back({static_cast<std::int32_t>(j), zorl::channel_path::rotation,
                                      static_cast<std::int32_t>(clip->samplers.size())});
            clip->samplers.push_back(std::move(sampler));
        }
        clip->update_duration();
        made.push_back(clip);
    }
    const temp_dir folder;
    const auto path = folder.write("creature.glb", humanoid_gltf(bones, made, "Creature").glb());
    return std::make_shared<zorl::model_gltf>(path.string());
}

} // namespace zorl::test
