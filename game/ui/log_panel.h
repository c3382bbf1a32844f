// The player's log: coloured lines of what happened (refused casts, drinks, loot,
// resting), at most 500, shown in the small "log" window above the toolbar. Many
// parts of the game add to it; the per-frame interface draws it right after the
// toolbar. One instance owned by play for the run; main thread only.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <deque>
#include <string>

namespace vessarine {

struct log_line {
    std::string text;
    ImVec4 colour{1, 1, 1, 1};
};

class log_panel {
public:
    static constexpr std::size_t max_lines = 500;

    // The text as one line (ui::outside_line): nothing when that is empty; otherwise
    // appended (the oldest go past 500) and the view follows it if it stood at the bottom.
    void add(const std::string& text, const ImVec4& colour);
    // Every line goes (another hero has entered the world).
    void clear()
    {
        lines_.clear();
        follow_ = false;
    }
    // The lines as a scrolling region filling the current window.
    void draw_lines();
    // The "log" window, its bottom-right corner 6 px above the toolbar's top-right
    // corner (toolbar size width > 0), else in the display's bottom-right corner; 190
    // px tall, less what would reach above highest (the minimap's bottom edge and a
    // gap; 0 for no limit).
    void draw(ImVec2 toolbar_position, ImVec2 toolbar_size, float highest = 0);

    const std::deque<log_line>& lines() const { return lines_; }
    bool follow() const { return follow_; }

private:
    std::deque<log_line> lines_;
    bool follow_ = false;
};

} // namespace vessarine
