// The one "back" step that Escape and the gamepad's Start share: it undoes the
// innermost thing the player has open, one thing per press, and opens the game menu
// when nothing is open. Main thread only; callers run it only while the world is in
// play.
#pragma once

#include <functional>

namespace vessarine {

class player;
struct play_state;

// A window's open flag as the back step reads and sets it. An empty switch stands
// for a window the game does not have: it is never open.
struct open_switch {
    std::function<bool()> is_open;
    std::function<void(bool)> set_open;

    bool open() const { return is_open && is_open(); }
    void close() const
    {
        if (set_open)
            set_open(false);
    }
};

// The switch of any window with is_open and set_open.
template <class window_type>
open_switch switch_of(window_type& window)
{
    return {[&window] { return window.is_open(); }, [&window](bool open) { window.set_open(open); }};
}

struct back_targets {
    int* pending_ground_slot = nullptr; // -1 when no bar slot waits for a ground point
    open_switch menu;                   // the game menu (options window)
    open_switch marketplace;
    open_switch letters;
    open_switch world_map;
    open_switch bag;
    open_switch skills;
    player* user = nullptr;
    // True while a confirmation holds the keys (the bag's throw-away): Escape is its
    // own then, and the back step does nothing. May be empty.
    std::function<bool()> confirmation_holds_keys;
};

// The first of these that applies, and nothing else: nothing while a confirmation
// holds the keys; the ground aim cancelled; the menu, the marketplace, the letters,
// the world map, the bag, the skills window closed; the player's target cleared; else
// the game menu opened. Other windows (chat, guild, party, trader, altar, quests) are
// left as they are.
void back_and_escape(const back_targets& targets);

// The same over play's windows, ground aim and player.
back_targets back_targets_of(play_state& state);
void back_and_escape(play_state& state);

} // namespace vessarine
