// Loaded models drawn by the 3D renderer: a skinned body mid-clip, a clip borrowed from
// another rig shown beside its source, and a hundred rigid props in one draw per part.
// Each saves its picture under test-output/.
#include "engine/model/gltf_instance_3d.h"

#include "engine/scene/camera.h"
#include "engine/model/animator.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using zorl::test::rgba8;

const rgba8 grey{128, 128, 128, 255};
const rgba8 white{255, 255, 255, 255};

class gl_gltf_drawing : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window) {
            return;
        }
        scene->camera()->set_fov(0.8f);
    }

    std::shared_ptr<zorl::model_gltf> load(const std::string& name, const zorl::test::gltf_writer& w)
    {
        zorl::test::console_capture capture;
        auto m = std::make_shared<zorl::model_gltf>(dir.write(name, w.glb()).string());
        capture.text();
        return m;
    }

    // Unlit white: the silhouette shows plainly on the grey clear colour. Added to the scene
    // first, since adding hands the child the scene's shader.
    std::shared_ptr<zorl::gltf_instance_3d> place(const std::shared_ptr<zorl::model_gltf>& m, glm::vec3 at)
    {
        auto instance = m->make_gltf_instance();
        scene->add_child(instance);
        instance->set_shader(lit);
        instance->set_material(zorl::test::plain_material(1.0f, false));
        instance->set_position(at);
        return instance;
    }

    zorl::test::temp_dir dir;
};

glm::vec3 joint_position(const zorl::gltf_instance_3d& i, int joint)
{
    return glm::vec3(i.animator()->joint_matrix(joint)[3]);
}

// Over two seconds the high-x upper arm swings from straight out to straight up.
std::shared_ptr<zorl::animation_clip> raise_arm(const zorl::skeleton& s, const std::string& arm)
{
    auto clip = std::make_shared<zorl::animation_clip>("raise");
    const int j = s.find_joint(arm);
    zorl::animation_sampler turn;
    turn.times = {0.0f, 2.0f};
    for (const float degrees : {0.0f, 90.0f}) {
        const glm::quat q = s.joints[j].rotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
        turn.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    clip->samplers.push_back(turn);
    clip->channels.push_back({j, zorl::channel_path::rotation, 0});
    clip->update_duration();
    return clip;
}

TEST_F(gl_gltf_drawing, a_skinned_body_mid_clip)
{
    const auto rig = zorl::test::make_humanoid_rig({});
    const auto m = load("hero.glb", zorl::test::humanoid_gltf(rig, {raise_arm(rig, "j_upper_arm.h")}, "Hero"));
    scene->camera()->set_position({0.0f, 1.0f, 3.0f});
    const auto hero = place(m, glm::vec3(0.0f));
    const int upper = m->skeleton()->find_joint("j_upper_arm.h");
    const int fore = m->skeleton()->find_joint("j_forearm.h");

    renderer->draw_frame();
    const glm::vec3 out_mid = (joint_position(*hero, upper) + joint_position(*hero, fore)) * 0.5f;
    EXPECT_TRUE(zorl::test::near(pixel_at(out_mid), white, 8)) << pixel_at(out_mid);

    ASSERT_TRUE(hero->animator()->play("raise", false));
    hero->animator()->pause();
    hero->animator()->set_time(1.0f); // half way: 45 degrees up
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gltf_skinned_mid_clip", width, height);
    const glm::vec3 shoulder = joint_position(*hero, upper);
    const glm::vec3 raised_mid = (shoulder + joint_position(*hero, fore)) * 0.5f;
    EXPECT_NEAR(raised_mid.y - shoulder.y, raised_mid.x - shoulder.x, 1e-4f); // 45 degrees
    EXPECT_TRUE(zorl::test::near(pixel_at(raised_mid), white, 8)) << pixel_at(raised_mid);
    EXPECT_TRUE(zorl::test::near(pixel_at(out_mid), grey, 8)) << pixel_at(out_mid); // the arm has left
    EXPECT_TRUE(zorl::test::near(pixel_at(joint_position(*hero, m->skeleton()->find_joint("j_spine1"))), white, 8));
}

TEST_F(gl_gltf_drawing, a_borrowed_clip_beside_its_source)
{
    zorl::test::rig_options lender_options;
    lender_options.prefix = "mx:";
    const auto lender_rig = zorl::test::make_humanoid_rig(lender_options);
    zorl::test::rig_options hero_options;
    hero_options.prefix = "Bip ";
    hero_options.clavicles = false;
    hero_options.toes = false;
    hero_options.spine_joints = 2;
    hero_options.size = 1.2f;
    hero_options.arm_droop_degrees = 50.0f; // rests in an A pose; the source rests in a T pose
    hero_options.twisted_rest = true;
    hero_options.armature = true;
    const auto hero_rig = zorl::test::make_humanoid_rig(hero_options);
    const auto lender =
        load("lender.glb", zorl::test::humanoid_gltf(lender_rig, {raise_arm(lender_rig, "mx:upper_arm.h")}, "Lender"));
    const auto hero_model = load("hero.glb", zorl::test::humanoid_gltf(hero_rig, {}, "Hero"));
    ASSERT_EQ(hero_model->borrow_clips(*lender, false), 1u);

    scene->camera()->set_position({0.0f, 1.1f, 4.2f});
    const auto source = place(lender, {-1.0f, 0.0f, 0.0f});
    const auto target = place(hero_model, {0.8f, 0.0f, 0.0f});
    for (const auto& i : {source, target}) {
        ASSERT_TRUE(i->animator()->play("raise", false));
        i->animator()->pause();
        i->animator()->set_time(1.5f);
    }
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gltf_borrowed_clip_side_by_side", width, height);

    // The same pose: the target's upper arm points where the source's does, although the
    // two rigs rest differently and are named differently.
    const auto direction = [](const zorl::gltf_instance_3d& i, const std::string& a, const std::string& b) {
        const auto& s = *i.model()->skeleton();
        return glm::normalize(joint_position(i, s.find_joint(b)) - joint_position(i, s.find_joint(a)));
    };
    const glm::vec3 from = direction(*source, "mx:upper_arm.h", "mx:forearm.h");
    const glm::vec3 to = direction(*target, "Bip upper_arm.h", "Bip forearm.h");
    EXPECT_GT(glm::dot(from, to), 0.9999f);
    EXPECT_GT(from.y, 0.6f); // raised well above the shoulder
    const auto& ts = *hero_model->skeleton();
    const glm::vec3 mid = glm::vec3(target->model_matrix() *
                                    glm::vec4((joint_position(*target, ts.find_joint("Bip upper_arm.h")) +
                                               joint_position(*target, ts.find_joint("Bip forearm.h"))) *
                                                  0.5f,
                                              1.0f));
    EXPECT_TRUE(zorl::test::near(pixel_at(mid), white, 8)) << pixel_at(mid);
    // The low-x arm, which the clip leaves at the source's rest, is held straight out as the
    // source's is, not in the A pose the target rests in.
    const glm::vec3 low_from = direction(*source, "mx:upper_arm.l", "mx:forearm.l");
    const glm::vec3 low_to = direction(*target, "Bip upper_arm.l", "Bip forearm.l");
    EXPECT_GT(glm::dot(low_from, low_to), 0.9999f);
    EXPECT_NEAR(low_to.y, 0.0f, 1e-3f);
}

TEST_F(gl_gltf_drawing, a_hundred_props_in_one_draw_per_part)
{
    const auto m = load("crate.glb", zorl::test::crate_gltf());
    scene->camera()->set_position({0.0f, 6.0f, 26.0f});
    std::vector<std::shared_ptr<zorl::gltf_instance_3d>> crates;
    for (int k = 0; k < 100; ++k) {
        auto i = m->make_gltf_instance();
        scene->add_child(i);
        i->set_shader(lit);
        i->set_position({-9.0f + 2.0f * (k % 10), 0.0f, -2.0f * (k / 10)});
        crates.push_back(i);
    }
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gltf_hundred_props", width, height);
    EXPECT_EQ(renderer->draw_stats().draw_calls, 2u); // the lid and the box, each once
    for (const int k : {0, 45, 99}) {
        EXPECT_FALSE(zorl::test::near(pixel_at(crates[k]->position()), grey, 4)) << "crate " << k;
    }
}

} // namespace
