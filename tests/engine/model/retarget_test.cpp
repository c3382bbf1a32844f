/*
 * Checks how animation clips made for one humanoid skeleton are turned into clips for another of
 * different shape, naming and rest pose. The usual path is to build two rigs, pair their joints
 * with match_humanoid_joints, pass the clip and that map to retarget_clip, and then either inspect
 * the keys or play both clips side by side and compare joint matrices. Maps are indexed by target
 * joint and hold a source joint, or -1 for none, so a map must be built in the same direction as
 * the clip travels. The last tests cover borrowing whole clip lists on top of this.
 */
#include "engine/model/retarget.h"

#include "engine/model/animator.h"
#include "tests/support/console_capture.h"
#include "tests/support/humanoid_rig.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using zorl::test::make_humanoid_rig;
using zorl::test::make_wave_clip;
using zorl::test::rig_options;

// The options not set here stay at the builder's defaults, which include clavicles and toes. Those
// are the joints target_rig leaves out, so the two rigs cannot be paired one to one.
rig_options source_rig()
{
    rig_options o;
    o.prefix = "src_";
    o.twisted_rest = true;
    o.fingers = 1;
    return o;
}

// Another naming, no clavicles or toes, a shorter spine, an armature node, longer legs,
// bigger, arms hanging in an A pose and rest rotations of its own.
rig_options target_rig()
{
    rig_options o;
    o.prefix = "dst_";
    o.clavicles = false;
    o.toes = false;
    o.spine_joints = 2;
    o.armature = true;
    o.size = 1.5f;
    o.leg_length = 1.2f;
    o.arm_droop_degrees = 45.0f;
    o.twisted_rest = true;
    return o;
}

// Zero means the same rotation. The result is a difference between quaternion components, not an
// angle, so the limits in the tests are not in radians or degrees.
float rotation_gap(const glm::quat& a, const glm::quat& b)
{
    // Largest component difference, with q and -q taken as the same rotation.
    const float sign = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
    // For a = (1, 0, 0, 0) and b = (-1, 0, 0, 0) the dot product is -1, b is flipped, and the gap
    // is 0 instead of 2.
    float gap = 0.0f;
    for (int k = 0; k < 4; ++k) {
        gap = std::max(gap, std::fabs(a[k] - sign * b[k]));
    }
    return gap;
}

TEST(retarget, matched_joints_turn_as_their_sources_over_the_whole_clip)
{
    struct case_t {
        const char* what;
        rig_options from;
        rig_options to;
    };
    rig_options plain;
    plain.prefix = "p_";
    // The first two cases swap the same pair of rigs, so joints are missing once on the target
    // side and once on the source side. The third has no missing body joints and isolates the
    // effect of different rest rotations.
    const case_t cases[] = {
        {"to a rig without clavicles or toes", source_rig(), target_rig()},
        {"to a rig with clavicles and toes", target_rig(), source_rig()},
        {"between rigs of the same shape and other rest turns", plain, source_rig()},
    };
    for (const auto& c : cases) {
        const auto from = std::make_shared<zorl::skeleton>(make_humanoid_rig(c.from));
        const auto to = std::make_shared<zorl::skeleton>(make_humanoid_rig(c.to));
        const auto clip = make_wave_clip(*from, "wave", 2.0f, 15.0f);
        const auto map = zorl::match_humanoid_joints(*from, *to);
        const auto out = zorl::retarget_clip(*clip, *from, *to, map);
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(out->name, "wave");
        EXPECT_FLOAT_EQ(out->duration, 2.0f);

        std::vector<glm::quat> correction(to->joints.size());
        int matched = 0;
        for (std::size_t j = 0; j < to->joints.size(); ++j) {
            // The correction depends on the two rest poses and the map but not on time, so it is
            // worked out once per joint before the clip is played.
            correction[j] = zorl::joint_rest_correction(*from, *to, map, static_cast<int>(j));
            // The comparison counts as 1 or 0, so this adds up the joints that have a source. The
            // lower bound after the loop keeps the comparison further down from passing because
            // nearly everything was skipped.
            matched += map[j] >= 0;
        }
        EXPECT_GE(matched, 15) << c.what; // the body, bar the joints one rig has and the other lacks

        zorl::animator source(from, {clip});
        zorl::animator target(to, {out});
        source.play_index(0, false);
        target.play_index(0, false);
        float worst = 0.0f;
        // The samplers of a retargeted clip share one list of times, so the first stands for the
        // rest. Testing at the keys compares values that were stored, not ones blended between two
        // keys.
        for (const float t : out->samplers.front().times) {
            source.set_time(t);
            target.set_time(t);
            for (std::size_t j = 0; j < to->joints.size(); ++j) {
                if (map[j] < 0) {
                    continue;
                }
                const glm::quat got = zorl::matrix_rotation(target.joint_matrix(static_cast<int>(j)));
                // Both sides are rotations in model space. The correction is multiplied on the
                // right, so it acts first and the source's current rotation is applied to its
                // result; the other order would turn the limb about the wrong axes.
                const glm::quat want = zorl::matrix_rotation(source.joint_matrix(map[j])) * correction[j];
                worst = std::max(worst, rotation_gap(got, want));
            }
        }
        EXPECT_LT(worst, 1e-5f) << c.what;
    }
}

TEST(retarget, rest_corrections_point_target_limbs_along_the_source_bones)
{
    const auto from = make_humanoid_rig(source_rig());
    const auto to = make_humanoid_rig(target_rig());
    const auto map = zorl::match_humanoid_joints(from, to);
    const auto fp = zorl::make_bind_pose(from);
    const auto tp = zorl::make_bind_pose(to);
    const auto body = zorl::find_humanoid(tp);
    // The result has one entry per target joint. These corrections act on directions in model
    // space, which is why they are applied straight to bone vectors below.
    const auto k = zorl::rest_corrections(fp, tp, body, map);
    ASSERT_EQ(k.size(), to.joints.size());
    const auto pos = [](const zorl::bind_pose& p, int j) { return zorl::matrix_position(p.bind[j]); };
    for (const auto* arm : {&body.high_x_arm, &body.low_x_arm}) {
        // Without clavicles the target arm is upper arm, forearm and hand: three joints, and so
        // two bones with a direction to check.
        ASSERT_EQ(arm->size(), 3u);
        // The upper arm pairs with the source's upper arm, not the first joint of its arm
        // (the clavicle), so it is corrected: the A-pose arm turned up into the T pose.
        for (std::size_t i = 0; i + 1 < arm->size(); ++i) {
            // A bone's direction runs from its joint to the next one in the chain. It is
            // normalised because the rigs differ in size and just the direction has to agree.
            const glm::vec3 t = glm::normalize(pos(tp, (*arm)[i + 1]) - pos(tp, (*arm)[i]));
            // The source bone is found through the map at both ends, so it joins the partners of
            // the two target joints even where the source chain has further joints.
            const glm::vec3 s = glm::normalize(pos(fp, map[(*arm)[i + 1]]) - pos(fp, map[(*arm)[i]]));
            const glm::vec3 turned = k[(*arm)[i]] * t;
            EXPECT_NEAR(glm::length(turned - s), 0.0f, 1e-5f);
        }
        // The target's arms droop by 45 degrees, so bringing them up takes a turn of about that
        // size. The limit of 40 leaves some room and still rules out a correction that barely does
        // anything.
        EXPECT_GT(std::fabs(glm::angle(k[(*arm)[0]])), glm::radians(40.0f));
        EXPECT_EQ(k[arm->back()], k[(*arm)[arm->size() - 2]]); // the last joint copies the one before
    }
    for (const int j : body.spine) {
        // The spine is left uncorrected, like the hips below. The entries are compared exactly
        // because they should be the untouched identity and not the result of a calculation that
        // comes close to it.
        EXPECT_EQ(k[j], glm::quat(1, 0, 0, 0));
    }
    EXPECT_EQ(k[body.hips], glm::quat(1, 0, 0, 0));

    // Back the other way the target's clavicle pairs with the source's first arm joint and
    // keeps the identity.
    const auto back = zorl::match_humanoid_joints(to, from);
    // The poses trade places and the body is now taken from fp, since it must describe the rig
    // that receives the motion.
    const auto kb = zorl::rest_corrections(tp, fp, zorl::find_humanoid(fp), back);
    EXPECT_EQ(kb[from.find_joint("src_clavicle.h")], glm::quat(1, 0, 0, 0));
    EXPECT_NE(kb[from.find_joint("src_upper_arm.h")], glm::quat(1, 0, 0, 0));

    // Single joints without a source, and joints out of range, answer the identity.
    const glm::quat identity(1, 0, 0, 0);
    // The index just below the range and the one just above it both have to be caught before the
    // map is read.
    EXPECT_EQ(zorl::joint_rest_correction(from, to, map, -1), identity);
    EXPECT_EQ(zorl::joint_rest_correction(from, to, map, static_cast<int>(map.size())), identity);
    EXPECT_EQ(zorl::joint_rest_correction(from, to, map, to.find_joint("dst_armature")), identity);
}

TEST(retarget, matrix_rotation_ignores_scale)
{
    const glm::quat q = glm::angleAxis(2.5f, glm::normalize(glm::vec3(1.0f, -2.0f, 0.5f)));
    // The scale stands to the right of the rotation, so it stretches the columns by 3, 0.2 and 7
    // and leaves them at right angles. Dividing out their lengths gives the rotation back.
    const glm::mat4 m = glm::mat4_cast(q) *
        glm::mat4(glm::vec4(3, 0, 0, 0), glm::vec4(0, 0.2f, 0, 0), glm::vec4(0, 0, 7, 0), glm::vec4(1, 2, 3, 1));
    EXPECT_LT(rotation_gap(zorl::matrix_rotation(m), q), 1e-6f);
    // The columns of a zero matrix have no length to divide by, so the answer is the identity
    // instead of NaN values.
    EXPECT_EQ(zorl::matrix_rotation(glm::mat4(0.0f)), glm::quat(1, 0, 0, 0));
}

// A two-key clip on the source.
std::shared_ptr<zorl::animation_clip> keyed(const zorl::skeleton& s, std::vector<float> times)
{
    // One key is made per time given, whatever their number, so an empty list yields a sampler
    // without keys.
    auto clip = std::make_shared<zorl::animation_clip>("keys");
    zorl::animation_sampler a;
    a.times = times;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const glm::quat q = s.joints[1].rotation * glm::angleAxis(0.2f * k, glm::vec3(1, 0, 0));
        // Samplers store a rotation as x, y, z, w, while the glm constructor used elsewhere takes
        // w first. Mixing up the two orders still compiles and gives a wrong rotation.
        a.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    clip->channels.push_back({1, zorl::channel_path::rotation, 0});
    clip->samplers.push_back(a);
    clip->update_duration();
    return clip;
}

TEST(retarget, key_times_are_merged)
{
    const auto from = make_humanoid_rig(source_rig());
    const auto to = make_humanoid_rig(target_rig());
    const auto map = zorl::match_humanoid_joints(from, to);
    struct case_t {
        std::vector<std::vector<float>> tracks;
        std::vector<float> merged;
    };
    // Times from the tracks are sorted together, and one that follows the last kept time by less
    // than 1e-4 is dropped. In the first case 0.00005 is too close to 0. In the last, 2.0 comes
    // 0.00005 after 1.99995 and goes, so the earlier time stays; the NaN and the empty track add
    // nothing.
    const case_t cases[] = {
        {{{0.0f, 0.5f}, {0.00005f}}, {0.0f, 0.5f}},
        {{{0.0f, 1e-4f}}, {0.0f, 1e-4f}}, // a gap of exactly 1e-4 is kept
        {{{0.3f}}, {0.3f}},
        {{{1.0f, 2.0f}, {0.0f, 1.99995f, std::nanf("")}, {}}, {0.0f, 1.0f, 1.99995f}},
    };
    for (const auto& c : cases) {
        auto clip = std::make_shared<zorl::animation_clip>("c");
        for (const auto& times : c.tracks) {
            clip->samplers.push_back(keyed(from, times)->samplers.front());
            // The channel count is read before the new channel is added, so the first track drives
            // joint 1 from sampler 0, the second joint 2 from sampler 1, and so on. No two tracks
            // share a joint.
            clip->channels.push_back({static_cast<std::int32_t>(clip->channels.size()) + 1,
                                      zorl::channel_path::rotation, static_cast<std::int32_t>(clip->channels.size())});
        }
        clip->update_duration();
        const auto out = zorl::retarget_clip(*clip, from, to, map);
        ASSERT_TRUE(out);
        for (const auto& s : out->samplers) {
            EXPECT_EQ(s.times, c.merged);
            EXPECT_EQ(s.values.size(), c.merged.size()); // a key for every joint at every time
            EXPECT_EQ(s.interpolation, zorl::interpolation::linear);
        }
        // The duration follows the merged keys: in the last case it is 1.99995 and not the 2.0 the
        // source clip had.
        EXPECT_EQ(out->duration, c.merged.back());
    }
}

TEST(retarget, clip_layout)
{
    const auto from = make_humanoid_rig(source_rig());
    const auto to = make_humanoid_rig(target_rig());
    const auto map = zorl::match_humanoid_joints(from, to);
    const auto out = zorl::retarget_clip(*make_wave_clip(from, "w", 1.0f, 10.0f), from, to, map);
    ASSERT_TRUE(out);
    const auto pose = zorl::make_bind_pose(to);
    const int hips = to.find_joint("dst_hips");
    // One rotation channel per skinned joint in index order, then the hips translation.
    // No scale channel, and nothing for the unskinned armature.
    std::vector<zorl::animation_channel> expected;
    for (std::size_t j = 0; j < to.joints.size(); ++j) {
        if (pose.in_skin[j]) {
            // The size is taken before the push, so channel i reads sampler i.
            expected.push_back({static_cast<std::int32_t>(j), zorl::channel_path::rotation,
                                static_cast<std::int32_t>(expected.size())});
        }
    }
    expected.push_back({hips, zorl::channel_path::translation, static_cast<std::int32_t>(expected.size())});
    // Both counts must match before the loop below indexes the two lists together.
    ASSERT_EQ(out->channels.size(), expected.size());
    ASSERT_EQ(out->samplers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(out->channels[i].joint, expected[i].joint);
        EXPECT_EQ(out->channels[i].path, expected[i].path);
        EXPECT_EQ(out->channels[i].sampler, expected[i].sampler);
    }
    // Keys have four components for rotations and translations alike; a translation fills the
    // first three and leaves w at zero.
    EXPECT_EQ(out->samplers.back().values.front().w, 0.0f);

    // A target joint without a source keeps its own rest rotation at every key.
    auto partial = map;
    const int hand = to.find_joint("dst_hand.h");
    // A single pairing is removed from a copy of the map, so the other joints are still retargeted
    // and the clip is still made.
    partial[hand] = -1;
    const auto kept = zorl::retarget_clip(*make_wave_clip(from, "w", 1.0f, 10.0f), from, to, partial);
    ASSERT_TRUE(kept);
    for (const auto& ch : kept->channels) {
        if (ch.joint != hand || ch.path != zorl::channel_path::rotation) {
            continue;
        }
        for (const auto& v : kept->samplers[ch.sampler].values) {
            EXPECT_LT(rotation_gap(glm::quat(v.w, v.x, v.y, v.z), to.joints[hand].rotation), 1e-6f);
        }
    }
}

TEST(retarget, hips_move_by_the_height_ratio)
{
    rig_options small;
    small.prefix = "s_";
    small.toes = false;
    rig_options tall = small;
    tall.prefix = "t_";
    // The rigs differ in size by a factor of 2 and share their proportions, so the ratio of body
    // heights is 2 as well.
    tall.size = 2.0f;
    tall.armature = true; // the hips' parent is turned and scaled: translations are put in its frame
    const auto from = std::make_shared<zorl::skeleton>(make_humanoid_rig(small));
    const auto to = std::make_shared<zorl::skeleton>(make_humanoid_rig(tall));
    const auto clip = make_wave_clip(*from, "w", 1.0f, 10.0f);
    const auto map = zorl::match_humanoid_joints(*from, *to);
    const auto out = zorl::retarget_clip(*clip, *from, *to, map);
    ASSERT_TRUE(out);
    zorl::animator source(from, {clip});
    zorl::animator target(to, {out});
    source.play_index(0, false);
    target.play_index(0, false);
    const int fh = from->find_joint("s_hips");
    const int th = to->find_joint("t_hips");
    const glm::vec3 f0(source.joint_matrix(fh)[3]);
    // Travel is measured from the bind position and not from the first key, because the wave may
    // already have moved the hips at time 0.
    const glm::vec3 rest_from = zorl::matrix_position(zorl::make_bind_pose(*from).bind[fh]);
    const glm::vec3 rest_to = zorl::matrix_position(zorl::make_bind_pose(*to).bind[th]);
    for (const float t : {0.3f, 0.7f, 1.0f}) {
        source.set_time(t);
        target.set_time(t);
        const glm::vec3 moved_from = glm::vec3(source.joint_matrix(fh)[3]) - rest_from;
        const glm::vec3 moved_to = glm::vec3(target.joint_matrix(th)[3]) - rest_to;
        // If the small hips have moved 0.05 from rest, the tall ones must have moved 0.10 in the
        // same direction. Comparing in model space shows that the parent's turn and scale were
        // undone correctly.
        EXPECT_NEAR(glm::length(moved_to - 2.0f * moved_from), 0.0f, 1e-4f) << "t " << t;
        // Had the source hips not moved, the check above would compare zero with zero and prove
        // nothing.
        EXPECT_GT(glm::length(moved_from), 0.01f);
    }
    (void)f0;

    // Without a source for the hips there is no translation channel.
    auto no_hips = map;
    no_hips[th] = -1;
    const auto still = zorl::retarget_clip(*clip, *from, *to, no_hips);
    ASSERT_TRUE(still);
    for (const auto& ch : still->channels) {
        EXPECT_EQ(ch.path, zorl::channel_path::rotation);
    }
}

TEST(retarget, consecutive_keys_stay_in_one_hemisphere)
{
    const auto from = make_humanoid_rig(source_rig());
    const auto to = make_humanoid_rig(target_rig());
    const auto map = zorl::match_humanoid_joints(from, to);
    // The source's forearm spins a full turn in steps of 9 degrees: its quaternion would cross
    // to the other hemisphere on the way.
    auto clip = std::make_shared<zorl::animation_clip>("spin");
    const int forearm = from.find_joint("src_forearm.h");
    zorl::animation_sampler s;
    // There are 41 keys, from 0 to 360 degrees over 4 seconds. A turn by an angle has w =
    // cos(angle / 2), so neighbouring keys are nearly equal, while the full turn has w = cos(180
    // degrees) = -1.
    for (int k = 0; k <= 40; ++k) {
        s.times.push_back(0.1f * k);
        const glm::quat q = from.joints[forearm].rotation * glm::angleAxis(glm::radians(9.0f) * k, glm::vec3(1, 0, 0));
        s.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    clip->samplers.push_back(s);
    clip->channels.push_back({forearm, zorl::channel_path::rotation, 0});
    clip->update_duration();
    const auto out = zorl::retarget_clip(*clip, from, to, map);
    ASSERT_TRUE(out);
    const int target_forearm = to.find_joint("dst_forearm.h");
    bool checked = false;
    for (const auto& ch : out->channels) {
        const auto& values = out->samplers[ch.sampler].values;
        for (std::size_t k = 1; k < values.size(); ++k) {
            // A negative dot product would make linear blending take the long way round between
            // two keys. The hips translation passes this check too: the source hips have no keys,
            // so its value stays the same.
            EXPECT_GE(glm::dot(values[k], values[k - 1]), 0.0f) << "joint " << ch.joint << " key " << k;
        }
        if (ch.joint == target_forearm) {
            checked = true;
            // It really turned: the last key is a full turn round, the same rotation as the first
            // but, kept continuous, its negation.
            EXPECT_LT(glm::dot(values.front(), values.back()), -0.99f);
        }
    }
    // Guards against a clip without the forearm's channel, in which case the full-turn check would
    // never have run.
    EXPECT_TRUE(checked);
}

TEST(retarget, nothing_to_make)
{
    const auto from = make_humanoid_rig(source_rig());
    const auto to = make_humanoid_rig(target_rig());
    const auto map = zorl::match_humanoid_joints(from, to);
    const auto clip = make_wave_clip(from, "w", 1.0f, 10.0f);
    // The map is one entry short for the target. Its entries name joint 0, which exists, so the
    // length alone is the reason for refusing.
    EXPECT_FALSE(zorl::retarget_clip(*clip, from, to, zorl::joint_map(map.size() - 1, 0)));
    EXPECT_FALSE(zorl::retarget_clip(*clip, from, to, zorl::joint_map(map.size(), -1)));
    // Entries naming no joint of the source count as no match rather than being read.
    EXPECT_FALSE(zorl::retarget_clip(*clip, from, to, zorl::joint_map(map.size(), 100000)));
    // The clip has a sampler but that sampler holds no times, so there is no moment at which to
    // sample the source.
    zorl::animation_clip empty("none");
    empty.samplers.emplace_back();
    EXPECT_FALSE(zorl::retarget_clip(empty, from, to, map));
}

std::vector<std::shared_ptr<zorl::animation_clip>> clips_named(const zorl::skeleton& s, std::vector<std::string> names)
{
    std::vector<std::shared_ptr<zorl::animation_clip>> out;
    for (const auto& n : names) {
        // An empty name stands for a null entry, so a test can put a hole in a clip list.
        out.push_back(n.empty() ? nullptr : make_wave_clip(s, n, 0.5f, 10.0f));
    }
    return out;
}

TEST(retarget, borrowing_clips)
{
    const auto from = make_humanoid_rig(source_rig());
    const auto to = make_humanoid_rig(target_rig());
    struct case_t {
        const char* what;
        std::vector<std::string> lent;
        std::vector<std::string> own;
        bool replace;
        std::uint64_t taken;
        std::vector<std::string> after;
        std::vector<bool> retargeted; // per slot of after: a clip made here rather than the borrower's own
    };
    // The count is of clips taken, not of slots gained. In the first case the null is passed over,
    // which leaves 2. In the third, idle is overwritten in slot 0, jump stays and walk is
    // appended, also 2. In the last, the second walk overwrites the one just added, so 2 are taken
    // for a single slot.
    const case_t cases[] = {
        {"new names are appended",
         {"walk", "", "run"},
         {"idle"},
         false,
         2,
         {"idle", "walk", "run"},
         {false, true, true}},
        {"own names are kept", {"idle", "walk"}, {"idle"}, false, 1, {"idle", "walk"}, {false, true}},
        {"own names are replaced in place",
         {"idle", "walk"},
         {"idle", "jump"},
         true,
         2,
         {"idle", "jump", "walk"},
         {true, false, true}},
        {"a second clip of one name is skipped", {"walk", "walk"}, {}, false, 1, {"walk"}, {true}},
        {"a second clip of one name replaces the first", {"walk", "walk"}, {}, true, 2, {"walk"}, {true}},
    };
    for (const auto& c : cases) {
        const auto lent = clips_named(from, c.lent);
        auto own = clips_named(to, c.own);
        // The call changes the list in place, so the old pointers are copied first. They show
        // later which slots still hold the borrower's own clips.
        const auto before = own;
        const auto taken = zorl::borrow_retargeted_clips("a.glb", from, lent, "b.glb", to, own, c.replace);
        EXPECT_EQ(taken, c.taken) << c.what;
        ASSERT_EQ(own.size(), c.after.size()) << c.what;
        for (std::size_t i = 0; i < own.size(); ++i) {
            EXPECT_EQ(own[i]->name, c.after[i]) << c.what;
            // Pointers are compared rather than names, because a replaced clip has the same name
            // as the one it displaced.
            const bool kept = std::find(before.begin(), before.end(), own[i]) != before.end();
            const bool lent_as_is = std::find(lent.begin(), lent.end(), own[i]) != lent.end();
            // A lent clip refers to joints of the lender's skeleton by index, so it must never be
            // put into the borrower's list unchanged.
            EXPECT_FALSE(lent_as_is) << c.what;
            EXPECT_EQ(!kept, c.retargeted[i]) << c.what << " slot " << i;
        }
    }
    // The second of two same-named lent clips is the one that stays with replace.
    auto lent = clips_named(from, {"walk", "walk"});
    // Stretching the second clip's last key from 0.5 to 3 seconds gives the two walks different
    // durations, so the duration of the surviving clip tells which one it came from.
    lent[1]->samplers.front().times.back() = 3.0f;
    lent[1]->update_duration();
    std::vector<std::shared_ptr<zorl::animation_clip>> own;
    zorl::borrow_retargeted_clips("a.glb", from, lent, "b.glb", to, own, true);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_FLOAT_EQ(own[0]->duration, 3.0f);
}

TEST(retarget, borrowing_from_a_rig_that_is_not_humanoid)
{
    auto from = make_humanoid_rig(source_rig());
    // A skeleton without skins is not recognised as a humanoid, so there is nothing to match even
    // though its joints are still in place.
    from.skins.clear();
    const auto to = make_humanoid_rig(target_rig());
    const auto lent = clips_named(from, {"walk", "run"});
    std::vector<std::shared_ptr<zorl::animation_clip>> own;
    zorl::test::console_capture capture;
    const auto taken = zorl::borrow_retargeted_clips("models/crate.glb", from, lent, "models/hero.glb", to, own, false);
    const std::string printed = capture.text();
    EXPECT_EQ(taken, 0u);
    EXPECT_TRUE(own.empty());
    // The borrower is named first and the lender second, the reverse of their order in the call.
    EXPECT_NE(
        printed.find("model_gltf:,models/hero.glb,and,models/crate.glb,are not rigs this can match; no clips borrowed"),
        std::string::npos)
        << printed;
    // Two clips were offered but a single line is printed, so a failed match is reported once for
    // the pair of models and not once per clip.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

} // namespace
