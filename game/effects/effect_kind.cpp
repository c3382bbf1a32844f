/*
 * Maps an effect's kind and time fraction to the share of its strength that shows. It keeps no
 * state, and the curve kind passes the blink flag on to flash_curve.
 */
#include "game/effects/effect_kind.h"

#include "game/effects/effect_curves.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

float clamp_unit(float a) { return std::clamp(a, 0.0f, 1.0f); }

} // namespace

float effect_envelope(effect_kind kind, float t, bool double_blink)
{
    switch (kind) {
    case effect_kind::glow:
        if (t < 0.12f)
            return clamp_unit(t / 0.12f);
        if (t > 0.75f)
            return clamp_unit(4.0f * (1.0f - t));
        return 1.0f;
    case effect_kind::linger:
        if (t < 0.12f)
            return clamp_unit(t / 0.12f);
        if (t > 0.65f)
            return clamp_unit((1.0f - t) / 0.35f);
        return 1.0f;
    case effect_kind::hold:
        if (t < 0.08f)
            return clamp_unit(t / 0.08f);
        if (t > 0.85f)
            return clamp_unit((1.0f - t) / 0.15f);
        return 1.0f;
    case effect_kind::curve:
        return flash_curve(double_blink, t);
    case effect_kind::sweep:
        if (t < 0.45f)
            return 1.0f;
        // The inner max keeps the base of pow from going negative past t 1, where a fractional
        // exponent would give NaN.
        return clamp_unit(std::pow(std::max(0.0f, (1.0f - t) / 0.55f), 1.5f));
    case effect_kind::charge:
        // Starts at 0.25, so it is visible at once; halfway it is 0.4375 and at the end 1.
        return 0.75f * t * t + 0.25f;
    case effect_kind::grow:
        return std::pow(std::max(0.0f, 1.0f - t), 1.4f);
    case effect_kind::flash:
        if (t < 0.04f)
            return clamp_unit(t / 0.04f);
        if (t < 0.2f)
            return 1.0f;
        return clamp_unit(std::pow(std::max(0.0f, (1.0f - t) / 0.8f), 1.6f));
    case effect_kind::widen:
    // Sharing the label with default gives an unlisted value a valid envelope, in step with the
    // default case in effect_manager::update.
    default:
        if (t < 0.1f)
            return clamp_unit(t / 0.1f);
        return clamp_unit(std::pow(std::max(0.0f, 1.0f - (t - 0.1f) / 0.9f), 1.5f));
    }
}

} // namespace vessarine
