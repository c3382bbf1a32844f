#include "engine/platform/imgui_input_queue.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <iterator>

namespace zorl {

namespace {

constexpr int key_table = int(sizeof(ImGuiIO::KeysDown) / sizeof(ImGuiIO::KeysDown[0]));
constexpr std::uint8_t went_down = 1, went_up = 2;

// The named key (ImGuiKey_...) the back end mapped this code to, or -1.
int named_key(const ImGuiIO& io, int key)
{
    for (int named = 0; named < ImGuiKey_COUNT; ++named)
        if (io.KeyMap[named] == key)
            return named;
    return -1;
}

// Whether ImGui does something of its own when this key goes down now (a text field
// edits, moves or leaves; navigation moves): the keys whose order against characters
// and other such keys matters. Space only activates what navigation points at.
bool acts_on_press(const ImGuiIO& io, int named)
{
    switch (named) {
    case -1:
    case ImGuiKey_Space:
        return false;
    case ImGuiKey_A:
    case ImGuiKey_C:
    case ImGuiKey_V:
    case ImGuiKey_X:
    case ImGuiKey_Y:
    case ImGuiKey_Z:
        return io.KeyCtrl || io.KeySuper; // shortcuts; alone they only type
    default:
        return true;
    }
}

// As ImGui's GLFW back end sets them after every key event.
void update_modifiers(ImGuiIO& io)
{
    io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
    io.KeyShift = io.KeysDown[GLFW_KEY_LEFT_SHIFT] || io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
    io.KeyAlt = io.KeysDown[GLFW_KEY_LEFT_ALT] || io.KeysDown[GLFW_KEY_RIGHT_ALT];
    io.KeySuper = io.KeysDown[GLFW_KEY_LEFT_SUPER] || io.KeysDown[GLFW_KEY_RIGHT_SUPER];
}

} // namespace

void imgui_input_queue::push(event e)
{
    if (waiting() < capacity)
        events_.push_back(e);
}

void imgui_input_queue::key(int key, bool pressed)
{
    if (key >= 0 && key < key_table)
        push({pressed ? kind::press : kind::release, unsigned(key)});
}

void imgui_input_queue::character(unsigned codepoint) { push({kind::character, codepoint}); }

void imgui_input_queue::feed(ImGuiIO& io)
{
    changed_.assign(std::size_t(key_table), 0);
    for (; next_ < events_.size(); ++next_) {
        const event& e = events_[next_];
        if (e.what == kind::character) {
            io.AddInputCharacter(e.value);
            continue;
        }
        const int key = int(e.value);
        const int named = named_key(io, key); // -1 for the modifiers and the keys ImGui never reads
        // A key ImGui reads is seen down in the frame it went down, and up in one
        // after: its second change waits for the next frame.
        if (named >= 0 && changed_[std::size_t(key)] == went_down)
            break;
        const bool press = e.what == kind::press;
        const bool acts = press && acts_on_press(io, named);
        // Down at the last frame and pressed now (let go in between): its time held
        // starts over, which NewFrame reads as a new press.
        if (press && io.KeysDownDuration[key] >= 0.0f)
            io.KeysDownDuration[key] = -1.0f;
        io.KeysDown[key] = press;
        changed_[std::size_t(key)] = press ? went_down : went_up;
        update_modifiers(io);
        if (acts) {
            ++next_;
            break; // the frame's last: what follows would be read before it or with it
        }
    }
    if (next_ == events_.size()) {
        events_.clear();
        next_ = 0;
    } else if (next_ > capacity / 2) {
        events_.erase(events_.begin(), events_.begin() + std::ptrdiff_t(next_));
        next_ = 0;
    }
}

} // namespace zorl
