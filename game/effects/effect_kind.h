// vessarine::effect_kind: the nine animations an effect of vessarine::effect_manager
// plays over its life, and the envelope (the share of its strength it shows) of each
// at a time fraction. Kinds 5 (sweep), 7 (grow) and 0 (widen) also move the object;
// effect_manager::update does that part.
#pragma once

namespace vessarine {

enum class effect_kind : int {
    widen = 0,  // ground flashes: quick rise, long fall, scale (w, 1, w) from 0.7 to 1
    glow = 1,   // ground glows: rise, hold, quick fall
    linger = 2, // spikes: rise, hold, slow fall
    hold = 3,   // ice blocks: quick rise, long hold, quick fall
    curve = 4,  // beam layers: the flash curve (plain or double blink)
    sweep = 5,  // swing arcs: turn about the local y axis, easing out
    charge = 6, // casting circles: brighten from 0.25 to 1 over the cast
    grow = 7,   // shock rings: grow from the start scale to the end scale, fading
    flash = 8,  // ground cracks: a sharp flash and a long fall
};

// The envelope at the time fraction t (0..1). Kinds 4 and 6 are not clamped; every
// other kind is clamped to 0..1. A value outside the nine animates like widen.
float effect_envelope(effect_kind kind, float t, bool double_blink);

} // namespace vessarine
