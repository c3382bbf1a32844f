#include "game/main/play_interface.h"

#include "game/main/play_state.h"

namespace vessarine {

// The heads-up display and the panels (game/ui/) are drawn from here, between the
// interface layer's begin and end, once they exist.
void draw_interface(play_state& state) {}

} // namespace vessarine
