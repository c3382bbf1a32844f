// The game's key and mouse listeners, installed on the window's input handler at
// start-up; each works on play's state. What they open and close in the interface
// (panels, menus, the back-and-escape handler) they reach through input_hooks, which
// play fills at start-up; an empty hook does nothing (tests leave some empty).
#pragma once

#include "game/world/caster.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zorl {
struct ray;
}

namespace vessarine {

struct bar_slot_context;
struct play_state;
struct settings;

struct input_hooks {
    std::function<bool()> capturing_key;  // the options window waits for a key to bind
    std::function<void(int)> capture_key; // ... and takes this one
    std::function<void()> back_or_escape;
    std::function<void()> focus_chat;
    std::function<void()> talk_to_nearest_npc;
    std::function<void()> toggle_bag;
    std::function<void()> toggle_world_map;
    std::function<void()> toggle_guild;
    std::function<void()> toggle_gm;
    std::function<void()> toggle_marketplace;
    // The townsperson with a service on the ray under the cursor, served or told to
    // come closer; false when there is none.
    std::function<bool(const zorl::ray&)> click_townsperson;
    std::function<bool()> has_player_menu;
    std::function<void()> clear_player_menu;
    // (player id, name, same side, may invite)
    std::function<void(std::uint32_t, const std::string&, bool, bool)> ask_player_menu;
    // Fills what the bar needs of the bag and the party (drinks, arrows, weapons).
    std::function<void(bar_slot_context&)> fill_bar_context;
};

// Fills every hook over play's windows and panels (game/main/play_hooks.cpp).
void fill_input_hooks(play_state& state);

// Takes the window's input handler into the state, shows the cursor and appends the
// game's key and button listeners.
void add_input_listeners(play_state& state);

// The key listener: one call per key press (GLFW code).
void on_key(play_state& state, int key);
// The mouse-button listener: one call per button change.
void on_mouse_button(play_state& state, int button, bool pressed);

// The code a pressed key stands for: the default key of the lowest action bound to it;
// -1 for a default key whose action was bound elsewhere; else the key itself.
int key_to_handle(const settings& record, int key);

// A bar slot pressed (key, click or pad) with play's objects.
void use_bar_slot_of_play(play_state& state, std::size_t slot);

} // namespace vessarine
