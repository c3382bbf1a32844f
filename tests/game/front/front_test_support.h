// Fixtures of the skin-effect and preview tests: a generated humanoid whose joints carry
// the names skins hang their effects on ("mixamorig:Head", "mixamorig:RightHand", ...),
// a small rigid prop for effect models, and a wardrobe stand-in that dresses every look
// with the humanoid and records what the preview asked of it. Need the GL context.
#pragma once

#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/render_object_3d.h"
#include "game/front/outfit.h"
#include "game/front/preview_wardrobe.h"
#include "game/front/skin.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/paths.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace front_test {

inline zorl::skeleton mixamo_rig()
{
    zorl::test::rig_options options;
    options.prefix = "mixamorig:";
    zorl::skeleton rig = zorl::test::make_humanoid_rig(options);
    const std::map<std::string, std::string> names = {
        {"hips", "Hips"}, {"spine0", "Spine"}, {"spine1", "Spine1"},    {"spine2", "Spine2"},
        {"neck", "Neck"}, {"head", "Head"},    {"hand.h", "RightHand"}, {"hand.l", "LeftHand"}};
    for (zorl::joint& joint : rig.joints)
        if (const auto found = names.find(joint.name.substr(options.prefix.size())); found != names.end())
            joint.name = options.prefix + found->second;
    return rig;
}

// Saved as <dir>/<name> and loaded; with an "idle" clip unless without_clips.
inline std::shared_ptr<zorl::model_gltf> mixamo_humanoid(const zorl::test::temp_dir& dir, const std::string& name,
                                                         bool without_clips = false)
{
    const zorl::skeleton rig = mixamo_rig();
    std::vector<std::shared_ptr<zorl::animation_clip>> clips;
    if (!without_clips)
        clips.push_back(zorl::test::make_wave_clip(rig, "idle", 1.0f, 10.0f));
    const auto path = dir.write(name, zorl::test::humanoid_gltf(rig, clips, "Hero").glb());
    return std::make_shared<zorl::model_gltf>(path.string());
}

// The path of a crate model saved under the folder.
inline std::string write_crate(const zorl::test::temp_dir& dir, const std::string& name)
{
    return dir.write(name, zorl::test::crate_gltf().glb()).string();
}

class held_items_log : public vessarine::preview_hands {
public:
    void hold(const std::shared_ptr<zorl::gltf_instance_3d>&, const vessarine::dressed_character&,
              const vessarine::outfit& worn) override
    {
        ++held;
        last = worn;
    }
    void set_effects_shown(bool shown) override { effects_shown = shown; }
    void update(float) override { ++updates; }
    void detach() override { ++detached; }

    int held = 0;
    int updates = 0;
    int detached = 0;
    bool effects_shown = false;
    vessarine::outfit last;
};

class test_wardrobe : public vessarine::preview_wardrobe {
public:
    vessarine::dressed_character dress(vessarine::character_class_id, vessarine::faction, const std::string& armour,
                                       const std::string& body_model) override
    {
        ++dressed;
        last_armour = armour;
        last_body = body_model;
        vessarine::dressed_character out;
        out.model = model;
        out.scale = scale;
        out.idle_clip = "idle";
        return out;
    }
    float portrait_turn(const std::string&) override { return turn; }
    void apply_glow(zorl::render_object_3d& body, const std::string&, const vessarine::skin* worn) override
    {
        glowed_with = worn;
        body.set_sheen(glm::vec3(1.0f), worn ? worn->sheen_amount : 0.0f, 0.0f);
    }
    std::unique_ptr<vessarine::preview_hands> make_hands(const std::shared_ptr<zorl::scene_3d>&,
                                                         const std::string&) override
    {
        auto made = std::make_unique<held_items_log>();
        hands.push_back(made.get());
        return made;
    }

    std::shared_ptr<zorl::model_gltf> model; // null: nothing to show
    float scale = 1.0f;
    float turn = 0.0f;
    int dressed = 0;
    std::string last_armour;
    std::string last_body;
    const vessarine::skin* glowed_with = nullptr;
    std::vector<held_items_log*> hands; // owned by the previews
};

} // namespace front_test
