#include "game/main/back_and_escape.h"

#include "game/world/player.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/interface_focus.h"
#include "game/main/play_state.h"

namespace vessarine {

void back_and_escape(const back_targets& targets)
{
    // The bag's confirmation closes itself on Escape, the bag under it stays; the
    // trade dialog waits for its buttons.
    if (targets.confirmation_holds_keys && targets.confirmation_holds_keys())
        return;
    if (targets.pending_ground_slot && *targets.pending_ground_slot >= 0) {
        *targets.pending_ground_slot = -1;
        return;
    }
    for (const open_switch* window :
         {&targets.menu, &targets.marketplace, &targets.letters, &targets.world_map, &targets.bag, &targets.skills}) {
        if (window->open()) {
            window->close();
            return;
        }
    }
    if (targets.user && targets.user->target()) {
        targets.user->set_target(nullptr);
        return;
    }
    // The menu is closed here: toggling opens it.
    if (targets.menu.set_open)
        targets.menu.set_open(!targets.menu.open());
}

back_targets back_targets_of(play_state& state)
{
    back_targets targets;
    targets.confirmation_holds_keys = [&state] { return interface_confirmation_holds_keys(state); };
    targets.pending_ground_slot = &state.casting.pending_ground_slot;
    interface_windows& windows = state.interface.windows;
    targets.menu = switch_of(windows.menu);
    targets.marketplace = switch_of(state.marketplace);
    targets.letters = switch_of(windows.letters);
    targets.world_map = switch_of(state.world_map);
    targets.bag = switch_of(state.bag_window);
    if (state.skills)
        targets.skills = switch_of(*state.skills);
    targets.user = state.hero.user.get();
    return targets;
}

void back_and_escape(play_state& state) { back_and_escape(back_targets_of(state)); }

} // namespace vessarine
