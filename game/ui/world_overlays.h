// The texts and marks the per-frame interface draws over the 3D world, on ImGui's
// background draw list behind every window: the centre banner, quest marks over quest
// givers, townsfolk names, statue labels, the election banner and Warchief line, the
// chest hint, the players' name labels, chat speech bubbles and portal labels. Each
// is anchored by projecting a world point with the scene camera; a point behind the
// camera is skipped. Main thread only, inside the ImGui frame.
#pragma once

#include "game/ui/speech_bubble.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <imgui.h>

#include <map>
#include <string>
#include <vector>

namespace zorl {
class camera;
}

namespace vessarine {

struct interface_frame_context;

inline constexpr float quest_mark_range = 70;     // metres, in three dimensions
inline constexpr float townsfolk_name_range = 50; // metres on the ground
inline constexpr float player_label_range = 60;   // metres, in three dimensions
inline constexpr float portal_label_range = 70;   // metres on the ground

// The quest mark's scale at d metres: 14 / d held to 0.6..1.25 (1.25 nearer than 1 m).
float quest_mark_scale(float distance);

// The top-left corner of a portal label moved up, by the text height + 3 at a time and
// at most 8 times, until no corner already drawn lies closer than the text height + 2
// vertically and 150 px horizontally.
ImVec2 stack_portal_label(const std::vector<ImVec2>& drawn, ImVec2 corner, float text_height);

// Erases every bubble whose end time is not after now.
void erase_ended_bubbles(std::map<std::string, speech_bubble>& bubbles, double now);

// The speaker's bubble over position + 1.9 up, raised further when the speaker is in a
// guild (speaker_guild not empty) to clear the guild line of the name label.
void draw_speech_bubble(const std::map<std::string, speech_bubble>& bubbles, const zorl::camera& camera,
                        const glm::vec2& screen_size, double now, const std::string& speaker_guild, ImDrawList* list,
                        const std::string& speaker, const glm::vec3& position);

// Every overlay, in order, on the background draw list.
void draw_world_overlays(interface_frame_context& c);

} // namespace vessarine
