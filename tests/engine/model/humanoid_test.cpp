#include "engine/model/humanoid.h"

#include "tests/support/humanoid_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using zorl::test::make_humanoid_rig;
using zorl::test::rig_options;

zorl::humanoid recognise(const zorl::skeleton& s) { return zorl::find_humanoid(zorl::make_bind_pose(s)); }

std::vector<std::string> names(const zorl::skeleton& s, const std::vector<std::int32_t>& chain,
                               const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto j : chain) {
        out.push_back(s.joints[j].name.substr(prefix.size()));
    }
    return out;
}

using roles = std::vector<std::string>;

TEST(humanoid, recognises_the_body_from_geometry)
{
    rig_options o;
    o.prefix = "q";
    o.armature = true;
    o.twisted_rest = true;
    o.fingers = 2; // arms run past four joints and are cut
    const auto s = make_humanoid_rig(o);
    const auto h = recognise(s);
    ASSERT_GE(h.hips, 0);
    EXPECT_EQ(s.joints[h.hips].name, "qhips");
    EXPECT_EQ(names(s, h.spine, "q"), (roles{"spine0", "spine1", "spine2"}));
    EXPECT_EQ(names(s, h.neck, "q"), (roles{"neck", "head"}));
    EXPECT_EQ(names(s, h.high_x_leg, "q"), (roles{"upper_leg.h", "lower_leg.h", "foot.h", "toe.h"}));
    EXPECT_EQ(names(s, h.low_x_leg, "q"), (roles{"upper_leg.l", "lower_leg.l", "foot.l", "toe.l"}));
    EXPECT_EQ(names(s, h.high_x_arm, "q"), (roles{"clavicle.h", "upper_arm.h", "forearm.h", "hand.h"}));
    EXPECT_EQ(names(s, h.low_x_arm, "q"), (roles{"clavicle.l", "upper_arm.l", "forearm.l", "hand.l"}));

    const auto pose = zorl::make_bind_pose(s);
    EXPECT_FALSE(pose.in_skin[0]); // the armature node
    EXPECT_EQ(pose.parent[h.hips], -1);
    // Hips to head in model space (the builder places joints in model space, through the
    // armature's turn and scale).
    EXPECT_NEAR(zorl::body_height(pose, h), std::sqrt(0.6f * 0.6f + 0.02f * 0.02f), 1e-5f);
}

TEST(humanoid, shapes_that_are_not_humanoid)
{
    struct case_t {
        const char* what;
        zorl::skeleton s;
        bool humanoid;
    };
    auto no_skin = make_humanoid_rig({});
    no_skin.skins.clear();
    auto nine = rig_options{};
    nine.spine_joints = 9;
    auto ten = rig_options{};
    ten.spine_joints = 10;
    // Hips with only two skinned children.
    zorl::test::rig_builder two;
    const int hips = two.add("a", -1, {0, 1, 0});
    two.add("b", hips, {0.1f, 0.5f, 0});
    two.add("c", hips, {0, 1.5f, 0});
    two.skin({0, 1, 2});
    // A spine that ends before anything branches.
    zorl::test::rig_builder stub;
    const int h2 = stub.add("a", -1, {0, 1, 0});
    stub.add("b", h2, {0.1f, 0.5f, 0});
    stub.add("c", h2, {-0.1f, 0.5f, 0});
    const int sp = stub.add("d", h2, {0, 1.2f, 0});
    stub.add("e", sp, {0, 1.4f, 0});
    stub.skin({0, 1, 2, 3, 4});

    const case_t cases[] = {
        {"no skins", no_skin, false},
        {"hips with two children", two.take(), false},
        {"spine ending without a branch", stub.take(), false},
        {"nine spine joints", make_humanoid_rig(nine), true},
        {"ten spine joints", make_humanoid_rig(ten), false},
    };
    for (const auto& c : cases) {
        const auto h = recognise(c.s);
        EXPECT_EQ(h.hips >= 0, c.humanoid) << c.what;
        if (!c.humanoid) {
            EXPECT_TRUE(h.spine.empty() && h.neck.empty() && h.high_x_leg.empty() && h.low_x_leg.empty() &&
                        h.high_x_arm.empty() && h.low_x_arm.empty())
                << c.what;
            EXPECT_EQ(zorl::match_humanoid_joints(c.s, make_humanoid_rig({})),
                      zorl::joint_map(make_humanoid_rig({}).joints.size(), -1))
                << c.what;
        } else {
            EXPECT_EQ(h.spine.size(), 9u) << c.what;
        }
    }
}

TEST(humanoid, chest_rules)
{
    // Without a neck the chest has two children on opposite sides: both are arms, the neck is
    // empty and the body is measured hips to chest.
    rig_options o;
    o.neck = false;
    const auto s = make_humanoid_rig(o);
    const auto h = recognise(s);
    ASSERT_GE(h.hips, 0);
    EXPECT_TRUE(h.neck.empty());
    EXPECT_EQ(names(s, h.high_x_arm, "j_").front(), "clavicle.h");
    EXPECT_EQ(names(s, h.low_x_arm, "j_").front(), "clavicle.l");
    EXPECT_NEAR(zorl::body_height(zorl::make_bind_pose(s), h), 0.4f, 1e-5f);

    // Two children on the same side do not end the spine: it goes on into the heavier one.
    zorl::test::rig_builder b;
    const int hips = b.add("h", -1, {0, 1, 0});
    b.add("ll", hips, {-0.1f, 0.5f, 0});
    b.add("rl", hips, {0.1f, 0.5f, 0});
    const int s0 = b.add("s0", hips, {0, 1.2f, 0});
    b.add("pouch", s0, {0.2f, 1.2f, 0}); // same side as the next spine joint
    const int s1 = b.add("s1", s0, {0.01f, 1.4f, 0});
    b.add("la", s1, {-0.3f, 1.45f, 0});
    b.add("ra", s1, {0.3f, 1.45f, 0});
    b.skin({0, 1, 2, 3, 4, 5, 6, 7});
    const auto side = b.take();
    const auto hs = recognise(side);
    ASSERT_GE(hs.hips, 0);
    EXPECT_EQ(names(side, hs.spine, ""), (roles{"s0", "s1"}));
    EXPECT_EQ(names(side, hs.high_x_arm, ""), (roles{"ra"}));
    EXPECT_EQ(names(side, hs.low_x_arm, ""), (roles{"la"}));
}

TEST(humanoid, chain_spans_in_body_heights)
{
    zorl::test::rig_builder b;
    b.add("a", -1, {0, 0, 0});
    b.add("b", 0, {0, 2, 0});
    b.add("c", 1, {0, 3, 0});
    b.add("d", 2, {0, 3.01f, 0});
    const auto pose = zorl::make_bind_pose(b.take());
    using spans = std::vector<std::pair<float, float>>;
    EXPECT_EQ(zorl::chain_spans(pose, {}, 2.0f), spans{});
    EXPECT_EQ(zorl::chain_spans(pose, {1}, 2.0f), (spans{{0.0f, 0.1f}}));
    const auto three = zorl::chain_spans(pose, {0, 1, 2}, 2.0f);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[1].first, 1.0f);
    EXPECT_FLOAT_EQ(three[2].first, 1.5f);
    EXPECT_FLOAT_EQ(three[2].second, 1.75f); // half the last bone beyond the last joint
    const auto short_end = zorl::chain_spans(pose, {2, 3}, 1.0f);
    EXPECT_NEAR(short_end[1].second - short_end[1].first, 0.02f, 1e-6f); // at least 0.02
}

struct pairing {
    std::string target;
    std::string source; // empty: no source
};

void expect_map(const zorl::skeleton& from, const std::string& fp, const zorl::skeleton& to, const std::string& tp,
                const zorl::joint_map& map, const std::vector<pairing>& expected)
{
    ASSERT_EQ(map.size(), to.joints.size());
    std::vector<bool> listed(to.joints.size(), false);
    for (const auto& p : expected) {
        const int t = to.find_joint(tp + p.target);
        ASSERT_GE(t, 0) << p.target;
        listed[t] = true;
        const int s = p.source.empty() ? -1 : from.find_joint(fp + p.source);
        EXPECT_EQ(map[t], s) << p.target << " should map to " << (p.source.empty() ? "nothing" : p.source);
    }
    for (std::size_t j = 0; j < to.joints.size(); ++j) {
        if (!listed[j]) {
            EXPECT_EQ(map[j], -1) << to.joints[j].name << " is off the body's chains";
        }
    }
}

TEST(humanoid, matches_rigs_of_different_shape)
{
    // Source: clavicles, toes, three spine joints, fingers. Target: other names, no clavicles,
    // no toes, two spine joints, an armature node above the hips, longer legs, bigger, A pose.
    rig_options src;
    src.prefix = "mx:";
    src.fingers = 1;
    rig_options dst;
    dst.prefix = "Bip01 ";
    dst.clavicles = false;
    dst.toes = false;
    dst.spine_joints = 2;
    dst.armature = true;
    dst.size = 1.6f;
    dst.leg_length = 1.3f;
    dst.arm_droop_degrees = 40.0f;
    dst.twisted_rest = true;
    const auto from = make_humanoid_rig(src);
    const auto to = make_humanoid_rig(dst);
    const auto map = zorl::match_humanoid_joints(from, to);
    std::vector<pairing> expected = {
        {"hips", "hips"}, {"spine0", "spine0"}, {"spine1", "spine2"}, // chest to chest; a middle joint drops out
        {"neck", "neck"}, {"head", "head"},
    };
    for (const std::string s : {".h", ".l"}) {
        expected.push_back({"upper_leg" + s, "upper_leg" + s});
        expected.push_back({"lower_leg" + s, "lower_leg" + s});
        // Measured in body heights the longer target leg reaches past the source's foot: its
        // foot (spanning 1.89 to 2.34) lies nearest the source's toe (1.67 to 1.79).
        expected.push_back({"foot" + s, "toe" + s});
        expected.push_back({"upper_arm" + s, "upper_arm" + s}); // the source clavicle is passed over
        expected.push_back({"forearm" + s, "forearm" + s});
        expected.push_back({"hand" + s, "hand" + s});
    }
    expect_map(from, "mx:", to, "Bip01 ", map, expected);

    // The other way round the target chains are the longer ones. The clavicle (0 to 0.22)
    // overlaps the source's upper arm (0 to 0.45) best, and each joint after it takes the next
    // source joint until they run out: the hand and the toe stay without a source.
    const auto back = zorl::match_humanoid_joints(to, from);
    std::vector<pairing> expected_back = {
        {"hips", "hips"},     {"spine0", "spine0"}, {"spine1", ""},
        {"spine2", "spine1"}, {"neck", "neck"},     {"head", "head"},
    };
    for (const std::string s : {".h", ".l"}) {
        expected_back.push_back({"upper_leg" + s, "upper_leg" + s});
        expected_back.push_back({"lower_leg" + s, "lower_leg" + s});
        expected_back.push_back({"foot" + s, "foot" + s});
        expected_back.push_back({"toe" + s, ""});
        expected_back.push_back({"clavicle" + s, "upper_arm" + s});
        expected_back.push_back({"upper_arm" + s, "forearm" + s});
        expected_back.push_back({"forearm" + s, "hand" + s});
        expected_back.push_back({"hand" + s, ""});
    }
    expect_map(to, "Bip01 ", from, "mx:", back, expected_back);
}

TEST(humanoid, matching_a_rig_with_itself_is_the_identity_on_the_body)
{
    rig_options o;
    o.fingers = 2;
    o.armature = true;
    const auto s = make_humanoid_rig(o);
    const auto map = zorl::match_humanoid_joints(s, s);
    const auto h = recognise(s);
    std::vector<bool> on_body(s.joints.size(), false);
    on_body[h.hips] = true;
    for (const auto* c : {&h.spine, &h.neck, &h.high_x_leg, &h.low_x_leg, &h.high_x_arm, &h.low_x_arm}) {
        for (const auto j : *c) {
            on_body[j] = true;
        }
    }
    for (std::size_t j = 0; j < s.joints.size(); ++j) {
        EXPECT_EQ(map[j], on_body[j] ? static_cast<int>(j) : -1) << s.joints[j].name;
    }
    EXPECT_EQ(map[s.find_joint("j_armature")], -1);  // never part of the body
    EXPECT_EQ(map[s.find_joint("j_finger0.h")], -1); // beyond the cut at four
}

TEST(humanoid, unskinned_joints_still_place_the_ones_below)
{
    // An unskinned node between the hips and the legs lifts them; the reduced tree links the
    // legs straight to the hips, and the legs' heights include the lift.
    zorl::skeleton s;
    s.joints.resize(4);
    s.joints[0].translation = {0, 1, 0};
    s.joints[0].children = {1, 3};
    s.joints[1].parent = 0;
    s.joints[1].translation = {0, 0.5f, 0};
    s.joints[1].children = {2};
    s.joints[2].parent = 1;
    s.joints[2].translation = {0.1f, -1.0f, 0};
    s.joints[3].parent = 0;
    s.roots = {0};
    s.skins.push_back({"", {0, 2, 3, 99, -4}, {}});
    const auto pose = zorl::make_bind_pose(s);
    EXPECT_EQ(pose.in_skin, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(pose.parent, (std::vector<std::int32_t>{-1, -1, 0, 0}));
    EXPECT_EQ(pose.children[0], (std::vector<std::int32_t>{2, 3}));
    EXPECT_NEAR(pose.bind[2][3][1], 0.5f, 1e-6f);
    EXPECT_NEAR(pose.rest[2][3][1], 0.5f, 1e-6f);

    // A loop of parent links among skinned joints cannot hold the climb or the recognition.
    s.joints[0].parent = 2;
    const auto looped = zorl::make_bind_pose(s);
    EXPECT_EQ(looped.parent, (std::vector<std::int32_t>{2, -1, 0, 0}));
    EXPECT_EQ(recognise(s).hips, -1); // no skinned joint is left without a parent
}

} // namespace
