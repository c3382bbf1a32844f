// The rebindable keyboard actions: the built-in table of the sixteen actions with
// their default keys, the keys the game keeps for itself, the effective bindings
// computed from the saved ones (the settings' `keys`), rebinding with swaps, and
// the short key labels of the interface. Key codes are GLFW key codes.
//
// The effective bindings are never stored; every user computes them afresh with
// bound_keys. Inside the key handler an action's default key is its identity.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vessarine {

struct key_binding {
    std::int32_t action; // 0..15
    std::string id;      // member name in the "keys" object of settings.json
    std::string label;   // shown in the options window's Keys tab
    std::int32_t key;    // default GLFW key code
};

// Binding id -> key code, as saved (only what the player changed; may hold ids no row has).
using saved_bindings = std::map<std::string, std::int32_t>;
// Action -> key code, one entry per table row.
using effective_bindings = std::map<std::int32_t, std::int32_t>;

// The sixteen rows: bar slots 1-8, bar pages 1-4, target, interact, rest, autorun.
const std::vector<key_binding>& key_bindings();

// Keys no action may take: unknown (-1), A B D G H K M S W, Escape, Enter, F9,
// keypad Enter and both Shift keys.
bool is_reserved_key(int key);

// The default key of the first row with that action; -1 when there is none.
int default_key(int action);

// Each row's default key, or the saved key under its id unless that key is reserved
// (so a hand-edited file cannot put an action on a reserved key).
effective_bindings bound_keys(const saved_bindings& saved);

// The key the map holds for the action, else the action's default key.
int key_for(const effective_bindings& bindings, int action);

// The lowest action whose key is `key`.
std::optional<int> action_of_key(const effective_bindings& bindings, int key);

// Binds `key` to `action` in the saved map; an action that holds the key now takes
// the action's old key in exchange. False (and nothing changed) for a reserved key.
// Saving the settings file is the caller's job.
bool rebind_key(saved_bindings& saved, int action, int key);

// A short label: "Space", "Q", "F11", "Num5", "PgUp"; "?" for a key without one.
std::string key_name(int key);

} // namespace vessarine
