// The game's title logo: an emblem picture beside "Vessarine" in the title font
// over the letter-spaced word "VEVOZE", on a soft dark halo. Drawn by the loading
// screen on any draw list.
#pragma once

#include <imgui.h>

namespace vessarine::ui {

// size in pixels (the logo is about 0.78 × size high), alpha 0..1. Loads the
// emblem (<assets_root>/ui/emblem.png) at its first call.
void draw_title_logo(ImDrawList* draw_list, ImVec2 centre, float size, float alpha);

// Releases the emblem's texture. Shutdown calls it while the GL context still
// exists; a later draw_title_logo loads the emblem again.
void release_title_logo();

} // namespace vessarine::ui
