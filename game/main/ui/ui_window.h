// The window helper every panel opens its window with: ImGui::Begin under the
// full title as the window's identity, plus the game's decoration (a warm band
// under the title bar, a bronze inner border, a rule and the centred title,
// diamonds at the top and the bottom corners).
#pragma once

#include <imgui.h>

namespace vessarine::ui {

// Returns what ImGui::Begin returned; always follow it with ImGui::End().
// The window's identity is the whole title (ImGui's "###" rule applies); the
// title shown is the part before "##".
bool begin_window(const char* title, bool* open = nullptr, ImGuiWindowFlags flags = 0);

// The same window with its identity id alone and title shown in full (a "##" in it
// is shown too), for titles that come from data or the server.
bool begin_window_named(const char* id, const char* title, bool* open = nullptr, ImGuiWindowFlags flags = 0);

} // namespace vessarine::ui
