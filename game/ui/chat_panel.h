// The chat: the kept lines of the five channels (at most 300), the "chat" window in
// the lower left corner (higher up, clear of the bar, where the bar leaves it no room
// beside it) with its channel tabs, the line list with item links and the input that
// writes to City, Near or Party. What the player types is
// handed out by take_outgoing for the per-frame interface to send; typing never
// adds to the log. One panel owned by play for the run; main thread only.
#pragma once

#include "game/ui/chat_line.h"
#include "game/ui/chat_links.h"
#include "game/ui/hud_layout.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vessarine {

enum class chat_channel : std::uint8_t { city = 0, near = 1, party = 2, world = 3, news = 4 };

class chat_log {
public:
    static constexpr std::size_t max_lines = 300;

    // Appends a copy, its sender and text as one line each (ui::outside_line, a
    // name's and a line's bound); the oldest go while more than 300 are held.
    void add(const chat_line& line);
    // Every line goes (another hero has entered the world).
    void clear() { lines_.clear(); }
    const std::deque<chat_line>& lines() const { return lines_; }

private:
    std::deque<chat_line> lines_;
};

class chat_panel {
public:
    static constexpr std::size_t input_bytes = 1021; // the NUL included

    chat_log log;
    std::uint8_t filter_channel = 0;
    bool filter_on = false;       // false while "All" is selected
    std::uint8_t say_channel = 0; // 0 City, 1 Near, 2 Party
    char input[input_bytes] = {};
    bool send_pending = false;
    std::string send_text;
    std::uint8_t send_channel = 0;
    int focus_countdown = 0; // frames until the input takes the keyboard
    bool stick_to_end = true;

    // The input takes the keyboard focus on the second frame after.
    void focus_input()
    {
        focus_countdown = 2;
        taking_focus_ = true;
    }
    // From focus_input until the input has the keyboard (or, the window not drawn or
    // another window taking the focus, never will): what is typed meanwhile is the
    // input's, and waits for it rather than reach the game or be lost.
    bool taking_focus() const { return taking_focus_; }
    // The typed line, once: true with channel and text set, else false and both
    // left as they were.
    bool take_outgoing(std::uint8_t& channel, std::string& text);
    // The "chat" window in the place the HUD's layout gives it (hud::chat_box).
    void draw_window(const hud::box& place);
    // The tabs, the line list and the input, into the current window.
    void draw_body();

private:
    void draw_line(const chat_line& line, float tag_width, float available);

    std::vector<chat::text_run> runs_; // reused for every line of every frame
    float last_scroll_ = 0;            // pixels, the line list's scroll at the end of the last frame
    bool taking_focus_ = false;
    int focus_wait_ = 0; // frames the input may still take to become active once asked
};

} // namespace vessarine
