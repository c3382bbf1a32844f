/*
 * Works out clip speed, start and hold in fit_cast_clip, which cast_pose_seconds then turns into
 * the length of the pose.
 */
#include "game/world/cast_motion.h"

#include "game/world/spell.h"

#include <algorithm>

namespace vessarine {

cast_clip_fit fit_cast_clip(const spell& cast, float duration)
{
    const float cast_time = cast.cast_time;
    const float from = std::max(0.0f, cast.animation_from);
    const float release = cast.animation_release;
    const float release_in_clip = std::min(release, duration);
    cast_clip_fit fit;

    if (release > 0 && duration > 0 && from < release_in_clip) {
        // What shows after the release: at most 0.9 s of the clip.
        const float tail = std::min(duration - release_in_clip, 0.9f);
        if (cast.fit_animation && cast_time > 0) {
            // A release 1 s into a 2 s clip with a 2 s cast gives speed 0.5, start 0 and hold 0.9
            // / 0.5 = 1.8 s. With a 0.1 s cast the speed stops at 4, so the clip starts at 0.6 to
            // still reach its release in time.
            fit.speed = std::clamp((release_in_clip - from) / cast_time, 0.25f, 4.0f);
            fit.start = std::max(0.0f, release_in_clip - cast_time * fit.speed);
            fit.hold = tail / fit.speed;
        } else {
            fit.speed = cast.animation_speed > 0 ? cast.animation_speed : 1.0f;
            fit.start = from;
            // What is left of the playing time once the cast time has passed.
            fit.hold = std::max(0.0f, ((release_in_clip - from) + tail) / fit.speed - cast_time);
        }
        return fit;
    }
    // No release moment to aim at: the whole clip is stretched over the cast.
    if (cast.fit_animation && cast_time > 0 && duration > 0)
        fit.speed = std::clamp(duration / cast_time, 0.25f, 4.0f);
    else
        fit.speed = cast.animation_speed;
    fit.start = from < duration ? from : 0.0f;
    fit.hold = 0;
    return fit;
}

float cast_pose_seconds(const spell* cast, const cast_clip_fit& fit, float duration)
{
    // The speed can be 0 here, since the fit without a release takes animation_speed unchecked.
    float seconds = fit.speed > 0 ? (duration - fit.start) / fit.speed : 0.0f;
    if (cast) {
        if (cast->cast_time > 0)
            seconds = cast->cast_time + fit.hold;
        else if (fit.hold > 0)
            seconds = fit.hold + cast->cast_time;
    }
    return std::max(0.55f, seconds);
}

} // namespace vessarine
