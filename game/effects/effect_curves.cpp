/*
 * Stateless brightness curves over distance or time; smooth_step clamps its input, so
 * ground_profile can pass it shifted fractions without range checks.
 */
#include "game/effects/effect_curves.h"

#include <algorithm>

namespace vessarine {

float smooth_step(float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

float ground_profile(int profile, float x)
{
    switch (profile) {
    case 0:
        return (0.8f + 0.2f * (1.0f - x * x)) * (1.0f - smooth_step((x - 0.4f) / 0.6f));
    case 1:
        // The ring starts at 0.45, is full at 0.85 and reaches zero at the rim, over a faint fill
        // that fades from 0.25.
        return 0.25f * (1.0f - smooth_step(x)) +
            0.85f * smooth_step((x - 0.45f) / 0.4f) * (1.0f - smooth_step((x - 0.85f) / 0.15f));
    default: {
        const float spot = 1.0f - smooth_step(x);
        return spot * spot;
    }
    }
}

float flash_curve(bool double_blink, float t)
{
    if (!double_blink) {
        if (t < 0.1f)
            return std::clamp(t / 0.1f, 0.0f, 1.0f);
        if (t < 0.6f)
            return 1.0f;
        return std::clamp((1.0f - t) / 0.4f, 0.0f, 1.0f);
    }
    if (t < 0.16f)
        return 1.0f;
    if (t < 0.26f)
        return 0.08f;
    if (t < 0.46f)
        return 1.0f;
    // Begins at 1 when t is 0.46, so the second blink falls without a jump; t 0.73 gives 0.5
    // squared, 0.25.
    const float c = (1.0f - t) / 0.54f;
    if (c < 0.0f)
        return 0.0f;
    if (c > 1.0f)
        return 1.0f;
    return c * c;
}

} // namespace vessarine
