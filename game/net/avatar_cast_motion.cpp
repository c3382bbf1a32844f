// Other players' avatars acting their casts.
#include "engine/model/animation_clip.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "game/net/remote_players.h"
#include "game/world/cast_motion.h"
#include "game/world/skills.h"
#include "game/world/spell.h"

#include <algorithm>
#include <optional>

namespace vessarine {

// The skill's spell names the clip, with the look's casting clip as second choice; an id that
// leads to no spell uses "Interact". The cast then goes one of three ways: a plain clip at speed
// 1, an overlay above the walk, or the whole body at the fitted speed. Without an instance or
// animator the avatar's fields stay as they were.
void remote_players::avatar::start_cast_motion(const std::string& skill_id)
{
    if (!instance)
        return;
    const skill* known = find_skill(skill_id);
    const std::optional<spell> cast = known ? spell_of_skill(*known) : std::nullopt;
    const std::string clip = cast ? cast->animation : std::string("Interact");
    const std::shared_ptr<zorl::animator> animator = instance->animator();
    if (!animator)
        return;
    if (cast_on_upper_body) {
        cast_on_upper_body = false;
        animator->stop_overlay();
    }
    cast_clip = clip;
    const std::string& fallback = look.clip(class_clip::casting);
    const auto play_cast_clip = [&] { return animator->play(clip, false) || animator->play(fallback, false); };

    if (!cast) {
        cast_may_move_up = true;
        whole_body_cast = false;
        play_cast_clip();
        cast_speed = 1;
        animator->set_speed(1);
        // The floor holds a short clip's pose: 0.3 seconds becomes 0.55, while 1.2 stays 1.2.
        cast_time_left = std::max(0.55f, animator->current_duration());
        return;
    }
    whole_body_cast = cast->whole_body;
    // A spell cast while moving never holds the avatar still.
    cast_may_move_up = !cast->roots;

    const bool moving = shown_mode == 1 || shown_mode == 2;
    if (moving && cast->roots && !cast->whole_body) {
        // Over the legs: the walk goes on where it was, the cast plays from the spine up.
        const std::shared_ptr<zorl::animation_clip> walking = animator->current_clip();
        // Name and time are read before the cast clip is played, since the animator would then
        // report the cast's.
        const std::string walk = walking ? walking->name : std::string();
        const float walked = animator->time();
        cast_clip_fit fit;
        // Played here just to learn its duration for the fit; the walk is put back right after.
        if (play_cast_clip())
            fit = fit_cast_clip(*cast, animator->current_duration());
        cast_speed = fit.speed;
        animator->set_speed(1);
        animator->play(walk, true);
        animator->set_time(walked);
        // If the overlay cannot play, the code below plays the cast in place of the walk just
        // restored.
        if (play_overlay_clip(fit.start)) {
            cast_time_left = cast_pose_seconds(&*cast, fit, animator->overlay_duration());
            return;
        }
    }
    play_cast_clip();
    const float duration = animator->current_duration();
    const cast_clip_fit fit = fit_cast_clip(*cast, duration);
    cast_speed = fit.speed;
    animator->set_speed(fit.speed);
    if (fit.start > 0)
        animator->set_time(fit.start);
    cast_time_left = cast_pose_seconds(&*cast, fit, duration);
}

// The overlay flag is cleared even when the animator is gone; the main clip is left alone and
// refresh is raised.
void remote_players::avatar::end_cast_motion()
{
    cast_time_left = 0;
    if (cast_on_upper_body) {
        cast_on_upper_body = false;
        if (const auto animator = instance ? instance->animator() : nullptr)
            animator->stop_overlay();
    }
    refresh = true;
}

} // namespace vessarine
