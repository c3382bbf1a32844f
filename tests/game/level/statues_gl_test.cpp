// Statues built into a scene in a real GL context from a generated rig: the pose's
// turn and shift taken back so the upper body faces the statue's facing over its spot,
// the height over the ground, the frozen stone look, both hands held even when empty,
// and the statues that cannot be made.
#include "engine/model/animation_clip.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/level/statues.h"
#include "tests/support/console_capture.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <map>

namespace {

// A humanoid whose joints carry the names the pose is measured on.
zorl::skeleton mixamo_rig()
{
    zorl::test::rig_options options;
    options.prefix = "mixamorig:";
    zorl::skeleton rig = zorl::test::make_humanoid_rig(options);
    const std::map<std::string, std::string> names = {
        {"hips", "Hips"}, {"spine2", "Spine2"}, {"hand.h", "RightHand"}, {"hand.l", "LeftHand"}};
    for (zorl::joint& joint : rig.joints)
        if (const auto found = names.find(joint.name.substr(options.prefix.size())); found != names.end())
            joint.name = options.prefix + found->second;
    return rig;
}

int joint_named(const zorl::skeleton& rig, const std::string& name)
{
    for (std::size_t i = 0; i < rig.joints.size(); ++i)
        if (rig.joints[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// A clip that holds the hips turned by `degrees` about y and shifted by `shift`.
std::shared_ptr<zorl::animation_clip> hips_clip(const zorl::skeleton& rig, const std::string& name, float degrees,
                                                glm::vec3 shift)
{
    const int hips = joint_named(rig, "mixamorig:Hips");
    auto clip = std::make_shared<zorl::animation_clip>(name);
    zorl::animation_sampler turn;
    zorl::animation_sampler move;
    const glm::quat q = rig.joints[hips].rotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
    const glm::vec3 t = rig.joints[hips].translation + shift;
    for (const float time : {0.0f, 2.0f}) {
        turn.times.push_back(time);
        turn.values.emplace_back(q.x, q.y, q.z, q.w);
        move.times.push_back(time);
        move.values.emplace_back(t, 0.0f);
    }
    clip->samplers = {turn, move};
    clip->channels = {{hips, zorl::channel_path::rotation, 0}, {hips, zorl::channel_path::translation, 1}};
    clip->update_duration();
    return clip;
}

class stone_dresser : public vessarine::statue_dresser {
public:
    vessarine::statue_dressing dress(vessarine::character_class_id, vessarine::faction, const std::string& armour,
                                     const std::string& weapon, const std::string& offhand) override
    {
        asked.push_back(armour + "|" + weapon + "|" + offhand);
        vessarine::statue_dressing out;
        out.model = model;
        out.scale = 2.0f;
        out.idle_clip = "Idle";
        out.weapon_grip.bone = "mixamorig:RightHand";
        out.offhand_grip.bone = "mixamorig:LeftHand";
        return out;
    }
    std::shared_ptr<zorl::model_gltf> model;
    std::vector<std::string> asked;
};

class gl_statues : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        const zorl::skeleton rig = mixamo_rig();
        const auto path = assets.write("characters/hero.glb",
                                       zorl::test::humanoid_gltf(rig,
                                                                 {hips_clip(rig, "Idle", 0.0f, glm::vec3(0.0f)),
                                                                  hips_clip(rig, "Salute", 30.0f, {0.5f, 0.0f, 0.0f})},
                                                                 "Hero")
                                           .glb());
        dresser.model = std::make_shared<zorl::model_gltf>(path.string());
    }
    void TearDown() override
    {
        dresser.model.reset();
        renderer_test::TearDown();
    }

    static struct vessarine::level::statue statue(const std::string& id)
    {
        struct vessarine::level::statue q;
        q.id = id;
        q.clip = "Salute";
        q.time = 1.0f;
        q.position = {4.0f, 0.5f, -2.0f};
        q.facing = 90.0f;
        q.colour = {0.7f, 0.7f, 0.65f};
        return q;
    }

    zorl::test::temp_dir assets;
    stone_dresser dresser;
};

TEST_F(gl_statues, the_upper_body_faces_the_facing_over_the_statues_spot)
{
    ASSERT_TRUE(window);
    auto ground = std::make_shared<zorl::terrain_3d>(8, 40.0f);
    zorl::terrain_noise flat;
    flat.amplitude = 0;
    ground->set_noise(flat);
    ground->set_position({0.0f, 3.0f, 0.0f});

    vessarine::statues shown(scene, &dresser, assets.path().string());
    shown.build({statue("hero")}, ground);
    ASSERT_EQ(shown.figures.size(), 1u);
    auto& figure = *shown.figures[0].instance;
    // The pose turns the body by 30 degrees: the figure is turned to 60 for a facing of 90.
    EXPECT_NEAR(figure.rotation().y, 60.0f, 1e-3f);
    EXPECT_NEAR(figure.position().y, 3.5f, 1e-4f);
    EXPECT_EQ(figure.scale(), glm::vec3(2.0f));
    EXPECT_TRUE(scene->children().count(shown.figures[0].instance));
    EXPECT_FALSE(figure.animating());
    EXPECT_EQ(figure.sheen_colour(), glm::vec3(0.7f, 0.7f, 0.65f));
    EXPECT_FLOAT_EQ(figure.sheen_strength(), 0.12f);
    EXPECT_FLOAT_EQ(figure.sheen_tint(), 9.0f);

    // The reference joint in the world: over the statue's spot, facing 90.
    const int spine = figure.find_joint("mixamorig:Spine2");
    ASSERT_GE(spine, 0);
    const glm::mat4 world = figure.model_matrix() * figure.animator()->joint_matrix(spine);
    EXPECT_NEAR(world[3].x, 4.0f, 1e-3f);
    EXPECT_NEAR(world[3].z, -2.0f, 1e-3f);
    EXPECT_NEAR(glm::degrees(std::atan2(world[2].x, world[2].z)), 90.0f, 1e-2f);
    EXPECT_EQ(figure.animator()->current_clip()->name, "Salute");

    // Both hands hold their item, empty here and not present.
    ASSERT_TRUE(shown.figures[0].weapon && shown.figures[0].offhand);
    EXPECT_EQ(shown.figures[0].weapon->rig(), shown.figures[0].instance);
    EXPECT_EQ(shown.figures[0].offhand->rig(), shown.figures[0].instance);
    EXPECT_TRUE(shown.figures[0].weapon->shown_item().id.empty());
    EXPECT_EQ(shown.figures[0].weapon->shown_item().count, 0);
    EXPECT_GE(shown.figures[0].weapon->joint_index(), 0);
    EXPECT_GE(shown.figures[0].offhand->joint_index(), 0);
}

TEST_F(gl_statues, statues_that_cannot_be_made_are_skipped_and_a_build_replaces_the_last)
{
    ASSERT_TRUE(window);
    vessarine::statues shown(scene, &dresser, assets.path().string());
    auto bad_class = statue("nameless");
    bad_class.class_name = "";
    auto bad_side = statue("elf");
    bad_side.side = "elves";
    auto plain = statue("plain");
    plain.clip = "";
    plain.armour = "iron_mail";
    zorl::test::console_capture console;
    shown.build({bad_class, bad_side, plain}, nullptr);
    const std::string out = console.text();
    EXPECT_NE(out.find("statues:,nameless,is of no class or side this game has"), std::string::npos) << out;
    EXPECT_NE(out.find("statues:,elf,is of no class or side this game has"), std::string::npos) << out;
    ASSERT_EQ(shown.figures.size(), 1u) << "the statue after them is still built";
    EXPECT_EQ(dresser.asked, std::vector<std::string>{"iron_mail||"});
    // Without a terrain it stands at its own height; with its idle pose there is no correction.
    const auto first = shown.figures[0].instance;
    EXPECT_NEAR(first->position().y, 0.5f, 1e-5f);
    EXPECT_NEAR(first->rotation().y, 90.0f, 1e-3f);
    EXPECT_NEAR(first->position().x, 4.0f, 1e-4f);

    // A second build leaves only its own figures in the scene.
    shown.build({statue("a"), statue("b")}, nullptr);
    EXPECT_EQ(shown.figures.size(), 2u);
    EXPECT_FALSE(scene->children().count(first));
    const std::size_t with_figures = scene->children().size();
    shown.clear();
    EXPECT_EQ(scene->children().size(), with_figures - 2);

    // A wardrobe without a model makes no figure, silently.
    dresser.model.reset();
    zorl::test::console_capture quiet;
    shown.build({statue("c")}, nullptr);
    EXPECT_TRUE(shown.figures.empty());
    EXPECT_EQ(quiet.text(), "");
}

} // namespace
