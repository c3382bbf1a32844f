#include "engine/model/animator.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>
#include <string>

namespace {

using zorl::animation_clip;
using zorl::animator;
using zorl::channel_path;

// A small body: 0 root, 1 leg (child of root), 2 spine (child of root), 3 arm (child of
// spine), 4 head (child of spine). Each joint sits one unit above or beside its parent.
std::shared_ptr<zorl::skeleton> body()
{
    auto s = std::make_shared<zorl::skeleton>();
    s->joints.resize(5);
    const char* names[] = {"root", "leg", "spine", "arm", "head"};
    const int parents[] = {-1, 0, 0, 2, 2};
    const glm::vec3 offsets[] = {{0, 1, 0}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 5; ++i) {
        s->joints[i].name = names[i];
        s->joints[i].parent = parents[i];
        s->joints[i].translation = offsets[i];
        if (parents[i] >= 0) {
            s->joints[parents[i]].children.push_back(i);
        }
    }
    s->roots = {0};
    zorl::skin skin;
    skin.joints = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        // Inverse binds matching the rest pose: model positions are sums of the offsets.
        glm::vec3 p(0.0f);
        for (int j = i; j >= 0; j = parents[j]) {
            p += offsets[j];
        }
        skin.inverse_bind_matrices.push_back(glm::translate(glm::mat4(1.0f), -p));
    }
    s->skins.push_back(skin);
    return s;
}

// A linear translation track on each listed joint from offset a at t = 0 to b at t = duration.
std::shared_ptr<animation_clip> slide(const std::string& name, float duration, std::vector<int> joints, glm::vec3 a,
                                      glm::vec3 b)
{
    auto clip = std::make_shared<animation_clip>(name);
    for (const int j : joints) {
        zorl::animation_sampler s;
        s.times = {0.0f, duration};
        s.values = {glm::vec4(a, 0.0f), glm::vec4(b, 0.0f)};
        clip->channels.push_back({j, channel_path::translation, static_cast<std::int32_t>(clip->samplers.size())});
        clip->samplers.push_back(s);
    }
    clip->update_duration();
    return clip;
}

glm::vec3 position(const animator& a, int joint) { return glm::vec3(a.joint_matrix(joint)[3]); }

TEST(animator, starts_in_the_rest_pose)
{
    animator a(body(), {});
    EXPECT_EQ(position(a, 4), glm::vec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(position(a, 3), glm::vec3(1.0f, 2.0f, 0.0f));
    ASSERT_EQ(a.skin_matrices(0).size(), 5u);
    for (const auto& m : a.skin_matrices(0)) {
        EXPECT_EQ(m, glm::mat4(1.0f)); // inverse binds match the rest pose
    }
    EXPECT_EQ(a.joint_matrix(-1), glm::mat4(1.0f));
    EXPECT_EQ(a.joint_matrix(5), glm::mat4(1.0f));
    EXPECT_TRUE(a.skin_matrices(1).empty());
    EXPECT_EQ(a.pose().size(), 5u);

    animator none(nullptr, {});
    EXPECT_TRUE(none.pose().empty());
    EXPECT_TRUE(none.joint_matrices().empty());
    none.advance(1.0f);
    EXPECT_FALSE(none.play_overlay("x", 0, false));
}

TEST(animator, play_by_name_and_index)
{
    animator a(body(),
               {slide("walk", 2.0f, {4}, {0, 1, 0}, {0, 3, 0}), nullptr, slide("walk", 2.0f, {4}, {0, 9, 0}, {0, 9, 0}),
                slide("idle", 1.0f, {1}, {0, -1, 0}, {0, -2, 0})});
    EXPECT_EQ(a.clip_count(), 4u);
    EXPECT_EQ(a.clip_names(), (std::vector<std::string>{"walk", "", "walk", "idle"}));
    EXPECT_FALSE(a.play("run", true));
    EXPECT_FALSE(a.playing());
    EXPECT_EQ(a.current_clip(), nullptr);
    EXPECT_EQ(a.current_duration(), 0.0f);
    EXPECT_FALSE(a.play_index(1, true)); // null slot
    EXPECT_FALSE(a.play_index(4, true));

    a.set_speed(2.0f);
    ASSERT_TRUE(a.play("walk", false)); // the first of the two
    EXPECT_EQ(a.current_clip()->name, "walk");
    EXPECT_EQ(a.speed(), 2.0f); // kept
    EXPECT_TRUE(a.playing());
    EXPECT_FALSE(a.looping());
    EXPECT_EQ(position(a, 4), glm::vec3(0.0f, 3.0f, 0.0f)); // posed at once, at time 0
    a.advance(0.5f);
    EXPECT_FLOAT_EQ(a.time(), 1.0f);
    EXPECT_NEAR(position(a, 4).y, 4.0f, 1e-6f);

    a.pause();
    a.advance(0.5f);
    EXPECT_FLOAT_EQ(a.time(), 1.0f);
    a.resume();
    EXPECT_TRUE(a.playing());
    EXPECT_EQ(a.current_duration(), 2.0f);

    a.reset();
    EXPECT_EQ(a.current_clip(), nullptr);
    EXPECT_FALSE(a.playing());
    EXPECT_EQ(a.time(), 0.0f);
    EXPECT_EQ(position(a, 4), glm::vec3(0.0f, 3.0f, 0.0f));
    a.resume(); // no main clip: stays stopped
    EXPECT_FALSE(a.playing());
}

TEST(animator, clock_table)
{
    struct case_t {
        const char* what;
        float duration;
        bool loop;
        float speed;
        float start;
        float dt;
        float time;
        bool playing;
    };
    const case_t cases[] = {
        {"loop wraps forwards", 2.0f, true, 1.0f, 1.5f, 1.0f, 0.5f, true},
        {"loop wraps backwards", 2.0f, true, -1.0f, 0.2f, 0.5f, 1.7f, true},
        {"loop wraps several lengths", 2.0f, true, 1.0f, 0.0f, 7.0f, 1.0f, true},
        {"loop running backwards far", 2.0f, true, -1.0f, 0.0f, 5.5f, 0.5f, true},
        {"once past the end stops on it", 2.0f, false, 1.0f, 1.5f, 1.0f, 2.0f, false},
        {"once backwards past 0 stops on it", 2.0f, false, -1.0f, 0.2f, 0.5f, 0.0f, false},
        {"once inside keeps going", 2.0f, false, 1.0f, 0.5f, 1.0f, 1.5f, true},
        {"a clip without keys holds 0", 0.0f, true, 3.0f, 0.0f, 1.0f, 0.0f, true},
        {"a clip without keys holds 0 once", 0.0f, false, -3.0f, 0.0f, 1.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        auto clip = c.duration > 0.0f ? slide("c", c.duration, {4}, {0, 1, 0}, {0, 3, 0})
                                      : std::make_shared<animation_clip>("c");
        animator a(body(), {clip});
        ASSERT_TRUE(a.play_index(0, c.loop));
        a.set_speed(c.speed);
        a.set_time(c.start);
        a.advance(c.dt);
        EXPECT_NEAR(a.time(), c.time, 1e-5f) << c.what;
        EXPECT_EQ(a.playing(), c.playing) << c.what;
    }
}

TEST(animator, set_time_wraps_or_clamps_and_poses)
{
    animator a(body(), {slide("walk", 2.0f, {4}, {0, 1, 0}, {0, 3, 0})});
    a.play("walk", false);
    a.set_time(5.0f);
    EXPECT_EQ(a.time(), 2.0f);
    EXPECT_FALSE(a.playing());
    EXPECT_NEAR(position(a, 4).y, 5.0f, 1e-6f); // the last frame stays
    a.advance(1.0f);
    EXPECT_NEAR(position(a, 4).y, 5.0f, 1e-6f);

    a.play("walk", true);
    a.set_time(5.0f);
    EXPECT_FLOAT_EQ(a.time(), 1.0f);
    EXPECT_NEAR(position(a, 4).y, 4.0f, 1e-6f);
    a.set_time(-0.5f);
    EXPECT_FLOAT_EQ(a.time(), 1.5f);
}

TEST(animator, overlay_drives_only_its_subtree)
{
    // Main clip moves the leg and the arm; the overlay, rooted at the spine, moves the
    // spine and the head but not the arm, so the arm keeps the main clip's value.
    auto main = slide("walk", 2.0f, {1, 3}, {0.5f, -1, 0}, {0.5f, -1, 0});
    auto over = slide("cast", 1.0f, {0, 1, 2, 4}, {0, 2, 0}, {0, 4, 0});
    animator a(body(), {main, over});
    a.play("walk", true);
    EXPECT_FALSE(a.play_overlay("cast", 5, false)); // the joint count
    EXPECT_FALSE(a.play_overlay("cast", -1, false));
    EXPECT_FALSE(a.play_overlay("none", 2, false));
    EXPECT_FALSE(a.has_overlay());

    a.set_overlay_speed(3.0f);
    ASSERT_TRUE(a.play_overlay("cast", 2, false));
    EXPECT_EQ(a.overlay_mask(), (std::vector<std::uint8_t>{0, 0, 1, 1, 1}));
    EXPECT_TRUE(a.has_overlay());
    EXPECT_EQ(a.overlay_duration(), 1.0f);
    a.advance(0.5f); // speed reset to 1
    EXPECT_FLOAT_EQ(a.overlay_time(), 0.5f);
    EXPECT_EQ(a.pose()[0].translation, glm::vec3(0, 1, 0)); // root and leg: rest and main clip
    EXPECT_EQ(a.pose()[1].translation, glm::vec3(0.5f, -1, 0));
    EXPECT_EQ(a.pose()[2].translation, glm::vec3(0, 3, 0));
    EXPECT_EQ(a.pose()[3].translation, glm::vec3(0.5f, -1, 0));
    EXPECT_EQ(a.pose()[4].translation, glm::vec3(0, 3, 0));

    // A non-looping overlay that ran out stays on its last frame until stopped.
    a.advance(5.0f);
    EXPECT_EQ(a.overlay_time(), 1.0f);
    EXPECT_EQ(a.pose()[2].translation, glm::vec3(0, 4, 0));
    EXPECT_FALSE(a.play_overlay("none", 2, false)); // a failed start leaves it running
    EXPECT_TRUE(a.has_overlay());
    a.set_overlay_time(0.25f);
    EXPECT_EQ(a.pose()[2].translation, glm::vec3(0, 2.5f, 0));
    a.stop_overlay();
    EXPECT_FALSE(a.has_overlay());
    EXPECT_EQ(a.overlay_duration(), 0.0f);
    EXPECT_EQ(a.pose()[2].translation, glm::vec3(0, 1, 0));
}

TEST(animator, without_a_main_clip_the_overlay_pose_stays_until_reset)
{
    animator a(body(), {slide("cast", 1.0f, {2}, {0, 7, 0}, {0, 7, 0})});
    ASSERT_TRUE(a.play_overlay("cast", 0, false));
    EXPECT_EQ(position(a, 2).y, 8.0f);
    a.stop_overlay();
    EXPECT_EQ(position(a, 2).y, 8.0f); // nothing to play: the pose is left alone
    a.reset();
    EXPECT_EQ(position(a, 2).y, 2.0f);
}

TEST(animator, channels_out_of_range_are_skipped_and_later_channels_win)
{
    auto clip = slide("c", 1.0f, {-1, 5, 99, 4, 4}, {0, 5, 0}, {0, 5, 0});
    clip->samplers[4].values = {glm::vec4(0, 6, 0, 0), glm::vec4(0, 6, 0, 0)};
    clip->channels.push_back({4, channel_path::translation, 17});   // no such sampler
    clip->channels.push_back({4, static_cast<channel_path>(9), 0}); // no such path
    zorl::animation_sampler turn;
    turn.times = {0.0f};
    turn.values = {glm::vec4(0.0f, 0.0f, 0.0f, 2.0f)};
    clip->samplers.push_back(turn);
    clip->channels.push_back({3, channel_path::rotation, 5});
    clip->channels.push_back({3, channel_path::scale, 4});
    animator a(body(), {clip});
    a.play("c", true);
    EXPECT_EQ(a.pose()[4].translation, glm::vec3(0, 6, 0));
    EXPECT_EQ(a.pose()[3].scale, glm::vec3(0, 6, 0));
    EXPECT_EQ(a.pose()[3].rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(position(a, 4), glm::vec3(0, 8, 0));
}

TEST(animator, skin_matrices_follow_the_pose)
{
    auto s = body();
    s->skins.push_back({"partial", {3, 42, -1}, {glm::translate(glm::mat4(1.0f), glm::vec3(-1, -2, 0))}});
    animator a(s, {slide("lift", 1.0f, {0}, {0, 2, 0}, {0, 2, 0})});
    a.play("lift", true);
    ASSERT_EQ(a.skin_matrices(1).size(), 3u);
    // The arm moved up by one: joint x inverse bind is a pure lift.
    EXPECT_EQ(glm::vec3(a.skin_matrices(1)[0][3]), glm::vec3(0, 1, 0));
    EXPECT_EQ(a.skin_matrices(1)[1], glm::mat4(1.0f)); // joint out of range keeps identity
    EXPECT_EQ(a.skin_matrices(1)[2], glm::mat4(1.0f));
    EXPECT_EQ(glm::vec3(a.skin_matrices(0)[4][3]), glm::vec3(0, 1, 0));
}

TEST(animator, joint_matrices_end_on_a_looped_tree)
{
    auto s = body();
    s->joints[4].children.push_back(2); // head lists the spine: a loop
    s->joints[3].children.push_back(77);
    s->roots = {0, 3};
    animator a(s, {slide("c", 1.0f, {4}, {0, 1, 0}, {0, 1, 0})});
    ASSERT_TRUE(a.play_index(0, true));
    a.advance(0.1f);
    EXPECT_EQ(position(a, 4), glm::vec3(0, 3, 0));
    ASSERT_TRUE(a.play_overlay("c", 2, true));
    EXPECT_EQ(a.overlay_mask(), (std::vector<std::uint8_t>{0, 0, 1, 1, 1}));
}

} // namespace
