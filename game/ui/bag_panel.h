// The "Bag" window: the paper doll of worn items, the wearer's attributes with what
// the gear adds, the 24 bag slots and coins, and what the player does with them:
// click to wear or take off, drag a slot onto another to move or stack it, drag it
// onto a worn cell to wear it, drag it out of every window to throw it away after a
// confirmation. It changes the bag directly and answers, each frame, whether it did;
// the caller then reports the whole bag to the server. Also the "bag_slot" drag
// payload that every window accepting a dragged bag slot reads.
//
// One panel owned by play for the run; main thread only, inside the ImGui frame.
// Item names and ids come from data and are drawn unformatted, never as ids.
#pragma once

#include "game/items/bag.h"

#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vessarine {

class icon_cache;

// The drag payload of a bag slot: the slot index, then the item id cut to 63
// characters, NUL-terminated within 64 bytes.
inline constexpr const char* bag_slot_payload_type = "bag_slot";
inline constexpr std::size_t bag_slot_payload_size = 72;

struct bag_slot_payload {
    std::uint64_t index = 0;
    std::string item_id;
};

// The 72 bytes of a payload for the slot.
void write_bag_slot_payload(std::uint64_t index, const std::string& item_id, unsigned char out[72]);
// The payload read back, or nothing when the size is not 72 or the id has no NUL
// within its 64 bytes.
std::optional<bag_slot_payload> read_bag_slot_payload(const void* data, std::size_t size);
// ImGui's payload when it is a "bag_slot" of exactly 72 bytes (nullptr is nothing).
std::optional<bag_slot_payload> read_bag_slot_payload(const ImGuiPayload* payload);

class bag_panel {
public:
    static constexpr float message_time = 3.5f; // seconds

    void set_open(bool value) { open = value; }
    void toggle() { open = !open; }
    bool is_open() const { return open; }
    void allow_combining(bool allowed) { combining_allowed = allowed; }
    void show_message(const std::string& text);

    // Draws the window for this frame; true when it changed the bag (a wear, a
    // take-off, a move, a throw-away). While closed only the throw-away confirmation runs.
    // above: the y the bag ends 8 px above, where the toolbar stands raised in its column
    // (0: nothing there).
    bool draw(ImVec2 display_size, bag& b, icon_cache& icons, float above = 0);

    // While the throw-away confirmation is up, the keys are its own, and so is the
    // Escape that closed it for the rest of that frame (the game's key handling comes
    // after the interface): the game's keys and its back step must not act on them.
    bool holds_keys() const { return throw_pending || closed_by_escape; }
    bool throw_confirming() const { return throw_pending; }
    const std::string& last_message() const { return message; }
    float message_left() const { return message_seconds; }
    int hovered_slot() const { return hovered; }
    // Where the last drawn frame put a bag cell's or a worn cell's centre (screen
    // pixels), for pointing at a cell (a tutorial arrow, a test's mouse).
    ImVec2 slot_centre(unsigned index) const { return index < bag::slot_count ? slot_centres[index] : ImVec2(); }
    ImVec2 worn_centre(worn_slot which) const
    {
        return worn_centres[static_cast<std::uint8_t>(which) % bag::worn_count];
    }

private:
    void draw_cell(const bag_slot& slot, unsigned index, float size, icon_cache& icons, bool& clicked,
                   bag_slot& clicked_slot, bool& shift);
    void draw_worn_grid(bag& b, icon_cache& icons, bool& changed);
    void draw_worn_cell(bag& b, worn_slot which, icon_cache& icons, bool& changed);
    void draw_stats(const bag& b);
    void draw_summary(const bag& b);
    void check_drop_outside(const bag& b);
    bool run_click(bag& b, const bag_slot& slot, bool shift);
    bool run_throw_confirmation(bag& b, icon_cache& icons);

    bool open = false;
    int hovered = -1;
    bool dropped = false;
    std::uint64_t drop_from = 0;
    std::uint64_t drop_to = 0;
    bool throw_pending = false;
    bool closed_by_escape = false; // in the last draw
    std::uint64_t throw_index = 0;
    bag_slot throw_record;
    bool combining_allowed = false;
    std::string message;
    float message_seconds = 0; // seconds
    std::array<ImVec2, bag::slot_count> slot_centres{};
    std::array<ImVec2, bag::worn_count> worn_centres{};
};

// Paints a filled item's icon, glow and edge over the last item's rectangle, and
// its level at the top left; the count at the bottom right when with_count.
void draw_item_cell_face(const bag_slot& slot, ImVec2 min, ImVec2 max, icon_cache& icons, bool with_count);

} // namespace vessarine
