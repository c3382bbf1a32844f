// Fitting a cast clip to a cast: speed, start and hold, and the seconds of the pose.
#include "game/world/cast_motion.h"
#include "game/world/spell.h"

#include <gtest/gtest.h>

namespace {

using vessarine::cast_clip_fit;
using vessarine::spell;

TEST(cast_motion, fit_and_pose_by_case)
{
    struct row {
        const char* what;
        float cast_time, speed, from, release;
        bool fit;
        float duration;
        float want_speed, want_start, want_hold, want_pose;
    };
    const row rows[] = {
        // The release lands on the end of the cast: 1 s of clip over 2 s, then the tail.
        {"fitted, slowed", 2.0f, 1, 0, 1.0f, true, 1.5f, 0.5f, 0.0f, 1.0f, 3.0f},
        // Too short a cast: the speed stops at 4 and the clip starts late to make up.
        {"fitted, capped", 0.1f, 1, 0, 1.0f, true, 2.0f, 4.0f, 0.6f, 0.225f, 0.55f},
        // An instant spell shows the clip up to the release and at most 0.9 s after it.
        {"instant", 0.0f, 1, 0, 0.4f, true, 1.2f, 1.0f, 0.0f, 1.2f, 1.2f},
        {"instant, long tail cut", 0.0f, 2, 0, 0.4f, true, 3.0f, 2.0f, 0.0f, 0.65f, 0.65f},
        // Not fitted: the spell's own speed and start, and what outlasts the cast.
        {"unfitted", 1.0f, 2, 0.2f, 1.0f, false, 1.5f, 2.0f, 0.2f, 0.0f, 1.0f},
        // No release moment: the whole clip is stretched over the cast.
        {"no release, fitted", 2.0f, 1, 0, 0, true, 1.0f, 0.5f, 0.0f, 0.0f, 2.0f},
        {"no release, start past the clip", 0.0f, 1.5f, 3.0f, 0, true, 2.0f, 1.5f, 0.0f, 0.0f, 2.0f / 1.5f},
        // A release before the start gives no usable moment either.
        {"release before start", 1.0f, 1, 0.8f, 0.5f, true, 2.0f, 2.0f, 0.8f, 0.0f, 1.0f},
    };
    for (const row& r : rows) {
        spell s;
        s.cast_time = r.cast_time;
        s.animation_speed = r.speed;
        s.animation_from = r.from;
        s.animation_release = r.release;
        s.fit_animation = r.fit;
        const cast_clip_fit fit = vessarine::fit_cast_clip(s, r.duration);
        EXPECT_NEAR(fit.speed, r.want_speed, 1e-5f) << r.what;
        EXPECT_NEAR(fit.start, r.want_start, 1e-5f) << r.what;
        EXPECT_NEAR(fit.hold, r.want_hold, 1e-5f) << r.what;
        EXPECT_NEAR(vessarine::cast_pose_seconds(&s, fit, r.duration), r.want_pose, 1e-5f) << r.what;
    }
}

TEST(cast_motion, without_a_spell_the_pose_is_the_clip_at_least_055)
{
    const cast_clip_fit plain;
    EXPECT_FLOAT_EQ(vessarine::cast_pose_seconds(nullptr, plain, 1.8f), 1.8f);
    EXPECT_FLOAT_EQ(vessarine::cast_pose_seconds(nullptr, plain, 0.3f), 0.55f);
    cast_clip_fit stopped;
    stopped.speed = 0;
    EXPECT_FLOAT_EQ(vessarine::cast_pose_seconds(nullptr, stopped, 2.0f), 0.55f);
}

} // namespace
