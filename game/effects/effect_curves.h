// The envelope curves the effect meshes and the effect manager share: the clamped
// smooth step, the brightness profiles of a ground glow across its radius and the
// flash envelope over an effect's life (plain, or blinking twice).
#pragma once

namespace vessarine {

// 0 below 0, 1 above 1, otherwise t^2 (3 - 2t).
float smooth_step(float t);

// The ground glow's brightness at the radius fraction x (0 centre, 1 rim):
// 0 a soft filled disc, 1 a ring with a faint fill, any other value a soft spot.
float ground_profile(int profile, float x);

// An envelope over the time fraction t, 0..1: a quick rise, a hold and a fall; with
// double_blink two bright blinks with a dim gap between them, then a squared fall.
float flash_curve(bool double_blink, float t);

} // namespace vessarine
