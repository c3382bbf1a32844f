#include "engine/model/animation_clip.h"
#include "engine/model/skeleton.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>

namespace {

using zorl::animation_sampler;
using zorl::interpolation;

animation_sampler track(interpolation kind, std::vector<float> times, std::vector<glm::vec4> values)
{
    animation_sampler s;
    s.times = std::move(times);
    s.values = std::move(values);
    s.interpolation = kind;
    return s;
}

glm::vec4 v(float x) { return glm::vec4(x, 2.0f * x, -x, 0.0f); }

TEST(animation_sampler, find_key_intervals)
{
    const auto s = track(interpolation::linear, {0.0f, 1.0f, 3.0f, 3.0f, 4.0f}, {});
    struct case_t {
        float t;
        std::size_t index;
        float fraction;
    };
    const case_t cases[] = {
        {-5.0f, 0, 0.0f},                                                                      // before the first key
        {0.0f, 0, 0.0f},  {0.5f, 0, 0.5f}, {1.0f, 1, 0.0f}, {2.5f, 1, 0.75f}, {3.5f, 3, 0.5f}, // past the doubled key
        {4.0f, 3, 1.0f}, // at and after the last key: last interval, fraction 1
        {9.0f, 3, 1.0f},
    };
    for (const auto& c : cases) {
        std::size_t i = 99;
        float f = -1.0f;
        s.find_key(c.t, i, f);
        EXPECT_EQ(i, c.index) << "t " << c.t;
        EXPECT_FLOAT_EQ(f, c.fraction) << "t " << c.t;
    }

    // Two keys with equal times give fraction 0 rather than a division by zero.
    const auto flat = track(interpolation::linear, {1.0f, 1.0f, 1.0f}, {});
    std::size_t i = 0;
    float f = -1.0f;
    flat.find_key(1.0f, i, f);
    EXPECT_EQ(f, 0.0f);
    // A NaN time, or keys out of order, still name a real interval.
    const auto messy = track(interpolation::linear, {0.0f, 5.0f, 1.0f, 2.0f}, {});
    for (const float t : {std::nanf(""), 1.5f, 0.5f}) {
        messy.find_key(t, i, f);
        EXPECT_LT(i + 1, messy.times.size());
    }
}

TEST(animation_sampler, vector_sampling_table)
{
    const std::vector<float> times{0.0f, 1.0f, 3.0f};
    const std::vector<glm::vec4> values{v(1.0f), v(3.0f), v(7.0f)};
    // A cubic spline: in-tangent, value, out-tangent per key. Tangents are per second, and
    // the second interval lasts 2 s, so they must be scaled by 2 there.
    const std::vector<glm::vec4> spline{v(0.0f), v(0.0f), v(1.0f), v(-1.0f), v(2.0f),
                                        v(4.0f), v(0.0f), v(5.0f), v(0.0f)};
    struct case_t {
        const char* what;
        animation_sampler s;
        float t;
        glm::vec4 expected;
    };
    // Hermite on the second interval at s = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125,
    // d = 2: 0.5 * 2 + 0.125 * 2 * 4 + 0.5 * 5 - 0.125 * 2 * 0 = 4.5.
    const case_t cases[] = {
        {"linear before the first key", track(interpolation::linear, times, values), -1.0f, v(1.0f)},
        {"linear inside", track(interpolation::linear, times, values), 2.0f, v(5.0f)},
        {"linear after the last key", track(interpolation::linear, times, values), 5.0f, v(7.0f)},
        {"linear with too few values", track(interpolation::linear, times, {v(1.0f), v(3.0f)}), 2.0f, v(3.0f)},
        {"step inside an interval", track(interpolation::step, times, values), 2.9f, v(3.0f)},
        {"step at the last key", track(interpolation::step, times, values), 3.0f, v(7.0f)},
        {"step after the last key", track(interpolation::step, times, values), 8.0f, v(7.0f)},
        {"step clamps short values", track(interpolation::step, times, {v(1.0f)}), 8.0f, v(1.0f)},
        {"cubic at a key", track(interpolation::cubic_spline, times, spline), 1.0f, v(2.0f)},
        {"cubic with scaled tangents", track(interpolation::cubic_spline, times, spline), 2.0f, v(4.5f)},
        {"cubic past the end is the last value", track(interpolation::cubic_spline, times, spline), 4.0f, v(5.0f)},
        {"cubic before the start", track(interpolation::cubic_spline, times, spline), -4.0f, v(0.0f)},
        {"cubic with short values", track(interpolation::cubic_spline, times, {v(0.0f), v(6.0f), v(0.0f), v(0.0f)}),
         0.5f, v(6.0f)},
        {"one-key cubic gives its value", track(interpolation::cubic_spline, {2.0f}, {v(9.0f), v(4.0f), v(9.0f)}), 0.0f,
         v(4.0f)},
        {"one key", track(interpolation::linear, {2.0f}, {v(4.0f)}), 7.0f, v(4.0f)},
        {"one-key cubic with a single value", track(interpolation::cubic_spline, {2.0f}, {v(4.0f)}), 7.0f, v(4.0f)},
        {"no values", track(interpolation::linear, times, {}), 1.0f, glm::vec4(0.0f)},
        {"unknown interpolation is linear", track(static_cast<interpolation>(7), times, values), 0.5f, v(2.0f)},
    };
    for (const auto& c : cases) {
        const glm::vec4 got = c.s.sample_vec4(c.t);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[k], c.expected[k], 1e-5f) << c.what << ", component " << k;
        }
    }
    const auto t = track(interpolation::linear, times, values);
    EXPECT_EQ(t.sample_vec3(2.0f), glm::vec3(v(5.0f)));
}

glm::vec4 as_key(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }

void expect_rotation(const glm::quat& got, const glm::quat& expected, const char* what)
{
    EXPECT_NEAR(glm::length(got), 1.0f, 1e-6f) << what;
    EXPECT_GT(std::fabs(glm::dot(got, expected)), 1.0f - 1e-6f) << what;
}

TEST(animation_sampler, rotation_sampling)
{
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::quat a = glm::angleAxis(0.0f, up);
    const glm::quat b = glm::angleAxis(glm::radians(90.0f), up);

    // Keys are x, y, z, w in the file: a quarter turn about y stored that way comes back as one.
    auto slerp = track(interpolation::linear, {0.0f, 1.0f}, {as_key(a), as_key(b)});
    expect_rotation(slerp.sample_rotation(0.5f), glm::angleAxis(glm::radians(45.0f), up), "slerp midway");
    expect_rotation(slerp.sample_rotation(0.25f), glm::angleAxis(glm::radians(22.5f), up), "slerp a quarter");
    expect_rotation(slerp.sample_rotation(1.0f), b, "slerp at the end");
    const glm::quat mid = slerp.sample_rotation(0.5f);
    EXPECT_GT(mid.w, 0.9f); // w really is the scalar part, not x
    EXPECT_NEAR(mid.y, std::sin(glm::radians(22.5f)), 1e-6f);

    // Between q and -q (the same orientation) nothing turns: the second key is negated first.
    auto flip = track(interpolation::linear, {0.0f, 1.0f}, {as_key(b), -as_key(b)});
    expect_rotation(flip.sample_rotation(0.5f), b, "shortest path");
    // Between q and -q' with q' a quarter turn away the turn is a quarter, not three quarters.
    auto far = track(interpolation::linear, {0.0f, 1.0f}, {as_key(a), -as_key(b)});
    expect_rotation(far.sample_rotation(0.5f), glm::angleAxis(glm::radians(45.0f), up), "negated neighbour");

    // Nearly identical neighbours are lerped and still come out unit length.
    const glm::quat c = glm::angleAxis(1e-5f, up);
    auto close = track(interpolation::linear, {0.0f, 1.0f}, {as_key(a), as_key(c)});
    expect_rotation(close.sample_rotation(0.5f), glm::angleAxis(0.5e-5f, up), "lerp of close keys");

    // Step and cubic go through the vector sampler and are normalised.
    auto step = track(interpolation::step, {0.0f, 1.0f}, {as_key(a) * 3.0f, as_key(b) * 2.0f});
    expect_rotation(step.sample_rotation(0.5f), a, "step");
    expect_rotation(step.sample_rotation(1.0f), b, "step at the end");
    auto cubic = track(interpolation::cubic_spline, {0.0f, 1.0f},
                       {glm::vec4(0.0f), as_key(a), glm::vec4(0.0f), glm::vec4(0.0f), as_key(b), glm::vec4(0.0f)});
    expect_rotation(cubic.sample_rotation(1.0f), b, "cubic at the end");
    EXPECT_NEAR(glm::length(cubic.sample_rotation(0.3f)), 1.0f, 1e-6f);

    // Nothing usable gives the identity.
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(track(interpolation::linear, {0.0f, 1.0f}, {}).sample_rotation(0.5f), identity);
    EXPECT_EQ(track(interpolation::linear, {0.0f, 1.0f}, {glm::vec4(0.0f), glm::vec4(0.0f)}).sample_rotation(0.5f),
              identity);
    EXPECT_EQ(track(interpolation::step, {0.0f}, {glm::vec4(0.0f)}).sample_rotation(0.5f), identity);
    // A single value under two key times is that value, not a read past the end.
    expect_rotation(track(interpolation::linear, {0.0f, 1.0f}, {as_key(b)}).sample_rotation(0.5f), b, "short values");
}

TEST(animation_clip, duration_is_the_latest_last_key_and_never_negative)
{
    zorl::animation_clip clip("walk");
    EXPECT_EQ(clip.name, "walk");
    EXPECT_EQ(clip.duration, 0.0f);
    clip.update_duration();
    EXPECT_EQ(clip.duration, 0.0f);

    clip.samplers.push_back(track(interpolation::linear, {}, {}));
    clip.samplers.push_back(track(interpolation::linear, {-3.0f, -1.0f}, {}));
    clip.update_duration();
    EXPECT_EQ(clip.duration, 0.0f);

    clip.samplers.push_back(track(interpolation::linear, {0.0f, 2.5f}, {}));
    clip.samplers.push_back(track(interpolation::linear, {0.0f, 1.5f}, {}));
    clip.update_duration();
    EXPECT_EQ(clip.duration, 2.5f);
}

TEST(skeleton, find_joint_is_exact_and_takes_the_first)
{
    zorl::skeleton s;
    EXPECT_EQ(s.find_joint("hips"), -1);
    s.joints.resize(3);
    s.joints[0].name = "Hips";
    s.joints[1].name = "hips";
    s.joints[2].name = "hips";
    EXPECT_EQ(s.find_joint("hips"), 1);
    EXPECT_EQ(s.find_joint("Hips"), 0);
    EXPECT_EQ(s.find_joint("HIPS"), -1);
    EXPECT_EQ(s.find_joint(""), -1);
}

TEST(skeleton, local_matrix_is_translation_rotation_scale)
{
    zorl::joint j;
    j.translation = glm::vec3(1.0f, 2.0f, 3.0f);
    j.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    j.scale = glm::vec3(2.0f, 3.0f, 4.0f);
    const glm::mat4 m = zorl::joint_local_matrix(j);
    // x is scaled by 2, then turned onto y, then moved.
    const glm::vec4 p = m * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 4.0f, 1e-6f);
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);
    const glm::vec4 q = m * glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(q.z, 7.0f, 1e-6f);
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), j.translation) * glm::mat4_cast(j.rotation) *
        glm::scale(glm::mat4(1.0f), j.scale);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(m[c][r], expected[c][r], 1e-6f);
        }
    }
}

TEST(skeleton, walk_order_ends_on_loops_and_bad_indices)
{
    zorl::skeleton s;
    s.joints.resize(4);
    s.joints[0].children = {1, 7, -2};
    s.joints[1].children = {2, 0}; // back to the root
    s.joints[2].children = {1, 3};
    s.joints[3].children = {3};
    s.roots = {0, 9, 2};
    EXPECT_EQ(zorl::joint_walk_order(s), (std::vector<std::int32_t>{0, 1, 2, 3}));

    zorl::skeleton tree;
    tree.joints.resize(5);
    tree.joints[0].children = {2, 1};
    tree.joints[2].children = {4};
    tree.roots = {0, 3};
    // Each joint before its children, children in stored order.
    EXPECT_EQ(zorl::joint_walk_order(tree), (std::vector<std::int32_t>{0, 2, 4, 1, 3}));
}

} // namespace
