// How a cast clip is fitted to a cast: the playback speed and starting point that make
// the clip's release moment fall on the end of the cast, how long the clip goes on
// after it, and how long the caster holds the cast pose. Other players' avatars act
// their casts with it (remote_players::avatar::start_cast_motion).
#pragma once

namespace vessarine {

struct spell;

struct cast_clip_fit {
    float speed = 1;
    float start = 0; // seconds into the clip
    float hold = 0;  // seconds the clip goes on after the cast time
};

// The fit of a clip of `duration` seconds to the spell's cast time, animation speed,
// clip start, release moment and fit flag.
cast_clip_fit fit_cast_clip(const spell& cast, float duration);

// Seconds the caster holds the pose: the cast time and the hold with a spell (the
// clip's own playing time without one), never less than 0.55.
float cast_pose_seconds(const spell* cast, const cast_clip_fit& fit, float duration);

} // namespace vessarine
