// What the window hears between two frames (keys, characters, the pointer's moves,
// its buttons and the wheel), handed to Dear ImGui in the order it came. The ImGui in
// use (1.86) reads input as state once a frame (io.KeysDown, from it
// io.KeysDownDuration, io.MouseDown, io.MousePos), so a key pressed and let go
// between two frames is never seen, of several presses in a frame at most one, and a
// click and the keys typed after it are read together, before the click has moved
// the focus; its text field takes the frame's characters first and then one key of
// the keys it acts on. The layer (imgui_layer) queues what GLFW's input callbacks
// hear, and each frame feeds ImGui as much of it as ImGui can read without losing
// or reordering anything, as ImGui's own input queue trickles fast input from 1.87
// on; the rest waits for the next frames:
// - a change that moves the focus is the last thing a frame takes, so that what
//   follows it is read once the focus has moved: a key ImGui acts on going down
//   (Backspace, Delete, Enter, Escape, Tab, the arrows, Home, End, the page keys,
//   Insert; A, C, V, X, Y, Z while Ctrl or Super is held), and a mouse button going
//   down or up; a button's change also waits for a frame of its own when the frame
//   has taken characters or a key ImGui reads, so that those reach what had the focus
//   before the click;
// - a key ImGui reads (any of its named keys, Space included) goes down or up at most
//   once a frame, except that one let go and pressed again within the frame is seen
//   as a new press;
// - the pointer's moves and the wheel's turns add up within a frame, but a move or a
//   button's change after the wheel turned waits for the next frame (the wheel
//   scrolls what is under the pointer where it turned), and so does a button let go
//   after the pointer moved (what it dragged is seen moving with the button held);
// - modifiers (Shift, Ctrl, Alt, Super), and keys ImGui never reads, change freely:
//   they matter only as they stand when a key ImGui acts on goes down.
// A frame may be held back as a whole (hold_next_frame): it then takes nothing, and
// everything waits, in order, for a frame that is not held.
// Key codes are GLFW's, the indices of io.KeysDown; buttons are ImGui's (0 left, 1
// right, 2 middle, then 3 and 4); positions are window pixels from the top-left
// corner. Main thread only.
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
    // io.MouseDown's size in the ImGui in use.
    static constexpr int button_count = 5;

    // A key went down (pressed) or up; GLFW's repeats are not events (ImGui repeats a
    // held key itself). Codes outside io.KeysDown are ignored.
    void key(int key, bool pressed);
    // A typed character (a Unicode code point).
    void character(unsigned codepoint);
    // The pointer is at (x, y); moves one after another keep the last.
    void pointer_moved(double x, double y);
    // The pointer left the window: ImGui sees no pointer until it moves in again.
    void pointer_left();
    // A mouse button went down (pressed) or up; buttons beyond io.MouseDown are ignored.
    void button(int button, bool pressed);
    // The wheel turned (steps; y up, x right); turns one after another add up.
    void wheel(double x, double y);

    // This frame's share into io (io.KeysDown and the modifier flags, io.KeysDownDuration
    // for a key pressed anew, the characters, io.MousePos, io.MouseDown and the wheel);
    // call after the GLFW back end's NewFrame (its polled pointer and buttons are
    // replaced by the queue's) and just before ImGui::NewFrame. Until the pointer's
    // first move is heard, io.MousePos stays as the back end read it.
    void feed(ImGuiIO& io);
    // The next feed takes nothing; asked again every frame it should last.
    void hold_next_frame() { hold_ = true; }

    // Events not yet fed.
    std::size_t waiting() const { return events_.size() - next_; }

private:
    enum class kind : std::uint8_t { press, release, character, move, leave, button_down, button_up, wheel };
    struct event {
        kind what;
        unsigned value; // key code, code point or button
        float x = 0, y = 0;
    };
    void push(event e);

    std::vector<event> events_; // fed from next_ on; emptied once all are fed
    std::size_t next_ = 0;
    std::vector<std::uint8_t> changed_; // per key code, this frame: 0 no, 1 down, 2 up
    bool hold_ = false;
    // The pointer and the buttons as fed so far.
    bool pointer_known_ = false;
    float pointer_x_ = 0, pointer_y_ = 0;
    bool pointer_in_ = true;
    bool buttons_[button_count] = {};
};

} // namespace zorl
