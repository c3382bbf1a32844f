// The keys and characters the window hears between two frames, handed to Dear ImGui
// in the order they came. The ImGui in use (1.86) reads keys as state once a frame
// (io.KeysDown, and from it io.KeysDownDuration), so a key pressed and let go between
// two frames is never seen and of several presses in a frame at most one; its text
// field takes the frame's characters first and then one key of the keys it acts on.
// The layer (imgui_layer) queues what GLFW's key and character callbacks hear, and
// each frame feeds ImGui as much of it as ImGui can read without losing or reordering
// anything; the rest waits for the next frames:
// - a key ImGui acts on (Backspace, Delete, Enter, Escape, Tab, the arrows, Home, End,
//   the page keys, Insert; A, C, V, X, Y, Z while Ctrl or Super is held) going down
//   is the last thing a frame takes, so each such press is seen alone and after the
//   characters typed before it;
// - a key ImGui reads (any of its named keys, Space included) goes down or up at most
//   once a frame, except that one let go and pressed again within the frame is seen
//   as a new press;
// - modifiers (Shift, Ctrl, Alt, Super), and keys ImGui never reads, change freely:
//   they matter only as they stand when a key ImGui acts on goes down.
// Key codes are GLFW's, the indices of io.KeysDown. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImGuiIO;

namespace zorl {

class imgui_input_queue {
public:
    // What the queue holds at most; later events are dropped until frames take some
    // (only a run of many seconds without an ImGui frame comes near it).
    static constexpr std::size_t capacity = 4096;

    // A key went down (pressed) or up; GLFW's repeats are not events (ImGui repeats a
    // held key itself). Codes outside io.KeysDown are ignored.
    void key(int key, bool pressed);
    // A typed character (a Unicode code point).
    void character(unsigned codepoint);

    // This frame's share into io (io.KeysDown and the modifier flags, io.KeysDownDuration
    // for a key pressed anew, the characters); call just before ImGui::NewFrame.
    void feed(ImGuiIO& io);

    // Events not yet fed.
    std::size_t waiting() const { return events_.size() - next_; }

private:
    enum class kind : std::uint8_t { press, release, character };
    struct event {
        kind what;
        unsigned value; // key code or code point
    };
    void push(event e);

    std::vector<event> events_; // fed from next_ on; emptied once all are fed
    std::size_t next_ = 0;
    std::vector<std::uint8_t> changed_; // per key code, this frame: 0 no, 1 down, 2 up
};

} // namespace zorl
