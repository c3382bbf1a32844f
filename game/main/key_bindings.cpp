/*
 * Lays the player's saved keys over a fixed table of actions. bound_keys merges the two by row id,
 * and key_for and action_of_key search the merged map in either direction. rebind_key uses all
 * three but writes only to the saved map, so bindings computed before a rebind are out of date and
 * must be computed again.
 */
#include "game/main/key_bindings.h"

#include <GLFW/glfw3.h>

namespace vessarine {

const std::vector<key_binding>& key_bindings()
{
    // The ids are what saved keys are found by, so renaming one drops the player's key for that
    // row back to the default. The action numbers key the effective map and must stay unique.
    static const std::vector<key_binding> table = {
        {0, "slot_1", "Bar slot 1", GLFW_KEY_1},
        {1, "slot_2", "Bar slot 2", GLFW_KEY_2},
        {2, "slot_3", "Bar slot 3", GLFW_KEY_3},
        {3, "slot_4", "Bar slot 4", GLFW_KEY_4},
        {4, "slot_5", "Bar slot 5", GLFW_KEY_5},
        {5, "slot_6", "Bar slot 6", GLFW_KEY_6},
        {6, "slot_7", "Bar slot 7", GLFW_KEY_7},
        {7, "slot_8", "Bar slot 8", GLFW_KEY_8},
        {8, "page_1", "Bar page 1", GLFW_KEY_F1},
        {9, "page_2", "Bar page 2", GLFW_KEY_F2},
        {10, "page_3", "Bar page 3", GLFW_KEY_F3},
        {11, "page_4", "Bar page 4", GLFW_KEY_F4},
        {12, "target", "Target the enemy ahead", GLFW_KEY_TAB},
        {13, "interact", "Talk / open a chest", GLFW_KEY_E},
        {14, "rest", "Sit down / get up", GLFW_KEY_C},
        {15, "autorun", "Run on", GLFW_KEY_X},
    };
    return table;
}

bool is_reserved_key(int key)
{
    // Default keys in the table must stay off this list, because bound_keys checks only the saved
    // keys against it.
    switch (key) {
    case GLFW_KEY_UNKNOWN:
    case GLFW_KEY_A:
    case GLFW_KEY_B:
    case GLFW_KEY_D:
    case GLFW_KEY_G:
    case GLFW_KEY_H:
    case GLFW_KEY_K:
    case GLFW_KEY_M:
    case GLFW_KEY_S:
    case GLFW_KEY_W:
    case GLFW_KEY_ESCAPE:
    case GLFW_KEY_ENTER:
    case GLFW_KEY_F9:
    case GLFW_KEY_KP_ENTER:
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
        return true;
    default:
        return false;
    }
}

int default_key(int action)
{
    for (const auto& row : key_bindings()) {
        if (row.action == action)
            return row.key;
    }
    // The same value as GLFW_KEY_UNKNOWN, which is_reserved_key refuses.
    return -1;
}

effective_bindings bound_keys(const saved_bindings& saved)
{
    effective_bindings bindings;
    // Going through the rows rather than the saved map leaves out saved ids that no row has. Two
    // rows saved with the same key both keep it; action_of_key then gives the lower action.
    for (const auto& row : key_bindings()) {
        int key = row.key;
        const auto found = saved.find(row.id);
        if (found != saved.end() && !is_reserved_key(found->second))
            key = found->second;
        bindings[row.action] = key;
    }
    return bindings;
}

int key_for(const effective_bindings& bindings, int action)
{
    const auto found = bindings.find(action);
    return found != bindings.end() ? found->second : default_key(action);
}

std::optional<int> action_of_key(const effective_bindings& bindings, int key)
{
    // The map is ordered by action, so the first match is the lowest.
    for (const auto& [action, bound] : bindings) {
        if (bound == key)
            return action;
    }
    return std::nullopt;
}

bool rebind_key(saved_bindings& saved, int action, int key)
{
    if (is_reserved_key(key))
        return false;
    // Taken before anything is written, so both sides of the swap see the keys as they were.
    const auto bindings = bound_keys(saved);
    const int old_key = key_for(bindings, action);
    const auto other = action_of_key(bindings, key);
    // With the defaults, binding autorun (X) to E finds interact on E: interact is saved as X,
    // then autorun as E. Binding an action to the key it already has skips the swap.
    if (other && *other != action) {
        for (const auto& row : key_bindings()) {
            if (row.action == *other)
                saved[row.id] = old_key;
        }
    }
    for (const auto& row : key_bindings()) {
        if (row.action == action)
            saved[row.id] = key;
    }
    return true;
}

std::string key_name(int key)
{
    // Labels follow the key code, not the keyboard layout: GLFW names keys by their US positions,
    // so the key marked Z on a German keyboard is labelled "Y".
    if (key == GLFW_KEY_SPACE)
        return "Space";
    switch (key) {
    case GLFW_KEY_APOSTROPHE:
    case GLFW_KEY_COMMA:
    case GLFW_KEY_MINUS:
    case GLFW_KEY_PERIOD:
    case GLFW_KEY_SLASH:
    case GLFW_KEY_SEMICOLON:
    case GLFW_KEY_EQUAL:
    case GLFW_KEY_LEFT_BRACKET:
    case GLFW_KEY_BACKSLASH:
    case GLFW_KEY_RIGHT_BRACKET:
    case GLFW_KEY_GRAVE_ACCENT:
        // GLFW's printable key codes are their ASCII characters.
        return std::string(1, char(key));
    default:
        break;
    }
    if ((key >= GLFW_KEY_0 && key <= GLFW_KEY_9) || (key >= GLFW_KEY_A && key <= GLFW_KEY_Z))
        return std::string(1, char(key));
    // GLFW numbers the function keys in a row, as it does the keypad digits, so the distance from
    // the first gives the number: F11 lies 10 after F1, and 10 + 1 = 11.
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25)
        return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return "Num" + std::to_string(key - GLFW_KEY_KP_0);
    switch (key) {
    case GLFW_KEY_TAB:
        return "Tab";
    case GLFW_KEY_BACKSPACE:
        return "Back";
    case GLFW_KEY_INSERT:
        return "Ins";
    case GLFW_KEY_DELETE:
        return "Del";
    case GLFW_KEY_RIGHT:
        return "Right";
    case GLFW_KEY_LEFT:
        return "Left";
    case GLFW_KEY_DOWN:
        return "Down";
    case GLFW_KEY_UP:
        return "Up";
    case GLFW_KEY_PAGE_UP:
        return "PgUp";
    case GLFW_KEY_PAGE_DOWN:
        return "PgDn";
    case GLFW_KEY_HOME:
        return "Home";
    case GLFW_KEY_END:
        return "End";
    case GLFW_KEY_CAPS_LOCK:
        return "Caps";
    case GLFW_KEY_NUM_LOCK:
        return "NumLk";
    case GLFW_KEY_KP_DECIMAL:
        return "Num.";
    case GLFW_KEY_KP_DIVIDE:
        return "Num/";
    case GLFW_KEY_KP_MULTIPLY:
        return "Num*";
    case GLFW_KEY_KP_SUBTRACT:
        return "Num-";
    case GLFW_KEY_KP_ADD:
        return "Num+";
    case GLFW_KEY_LEFT_CONTROL:
        return "Ctrl";
    case GLFW_KEY_LEFT_ALT:
        return "Alt";
    case GLFW_KEY_RIGHT_CONTROL:
        return "RCtrl";
    case GLFW_KEY_RIGHT_ALT:
        return "AltGr";
    default:
        return "?";
    }
}

} // namespace vessarine
