// The upgrade altar's window: the player lays out an item of which they carry three
// at the same level, sees what the combined item would be and the chance, and
// presses "combine". The window only chooses and shows; the caller combines
// (bag::combine_three), flashes the outcome here and reports the whole bag.
//
// One panel owned by play for the run; main thread only, inside the ImGui frame.
#pragma once

#include "game/items/bag.h"

#include <cstdint>
#include <string>

namespace vessarine {

class icon_cache;

class altar_panel {
public:
    static constexpr float flash_seconds = 0.75f;

    void open() { open_ = true; }
    void close() { open_ = false; }
    void toggle() { open_ = !open_; }
    bool is_open() const { return open_; }
    // The visible title; "Altar" for an empty name. The window's id stays the same.
    void set_title(const std::string& name);
    const std::string& title() const { return title_; }

    const std::string& item_id() const { return item_; }
    std::uint8_t level() const { return level_; }
    // Lays an item on the bench, as the "lay out" button does.
    void lay_out(const std::string& id, std::uint8_t item_level);
    void clear_item();
    bool can_combine(const bag& b) const;
    // Starts the flash of the last combine's outcome at the current interface time.
    void show_outcome(bool succeeded);

    // Draws the window for this frame; true when "combine" was pressed. icons may be
    // null: pictures are left out then.
    bool draw(const bag& b, icon_cache* icons);

private:
    void draw_bench_cell(icon_cache* icons, bool enabled);

    bool open_ = false;
    float drawn_height_ = 0; // pixels: the window as last drawn
    std::string title_ = "Altar";
    std::string item_;
    std::uint8_t level_ = 0;
    double outcome_time_ = -1.0; // interface seconds
    bool outcome_ = true;
};

// What the caller does with a true answer of draw: combines with the bag's own
// roll, flashes the outcome and answers whether the bag changed (and must be reported).
bool combine_on_altar(altar_panel& altar, bag& b);

} // namespace vessarine
