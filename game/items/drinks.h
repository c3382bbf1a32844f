// Drinking: the player's request to drink one item from the bag, and the showing of
// the server's answer. The client only asks; the server decides, and its next
// inventory replaces the bag. Main thread only.
#pragma once

#include "game/items/bag.h"
#include "game/items/item_def.h"

#include <glm/vec4.hpp>

#include <functional>
#include <string>

namespace vessarine {

class unit;

// The log line colours (RGBA).
inline constexpr glm::vec4 drink_line_colour{0.55f, 0.9f, 0.5f, 1.0f};
inline constexpr glm::vec4 drink_refusal_colour{0.85f, 0.82f, 0.72f, 1.0f};

// Seconds after a drink request before the next one is taken.
inline constexpr float drink_wait = 1.0f;

// What play owns and lends the drink operations for one call.
struct drink_context {
    const bag* hero_bag = nullptr;
    unit* player = nullptr;
    float* drink_cooldown = nullptr; // seconds; play lowers it every frame
    std::function<void(const std::string& item_id)> send_drink;
    std::function<void(const std::string& text, const glm::vec4& colour)> log;
};

// Health, mana, or a status that lasts.
bool is_drink(const item_def& item);

// Asks the server to drink one level-0 copy of the item, or logs why not.
void drink_from_bag(drink_context& context, const std::string& item_id);

// Shows the server's answer: restores the mana share locally, leaves health and
// status effects to the server, and logs "+h hp, +m mana (name)". apply changes
// nothing; shown_health is the health the server reports.
void apply_drink(drink_context& context, const item_def& item, bool apply, float shown_health);

} // namespace vessarine
