#include "engine/platform/imgui_input_queue.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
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

void imgui_input_queue::pointer_moved(double x, double y)
{
    if (waiting() > 0 && events_.back().what == kind::move) {
        events_.back().x = float(x);
        events_.back().y = float(y);
        return;
    }
    push({kind::move, 0, float(x), float(y)});
}

void imgui_input_queue::pointer_left() { push({kind::leave, 0}); }

void imgui_input_queue::button(int button, bool pressed)
{
    if (button >= 0 && button < button_count)
        push({pressed ? kind::button_down : kind::button_up, unsigned(button)});
}

void imgui_input_queue::wheel(double x, double y)
{
    if (waiting() > 0 && events_.back().what == kind::wheel) {
        events_.back().x += float(x);
        events_.back().y += float(y);
        return;
    }
    push({kind::wheel, 0, float(x), float(y)});
}

void imgui_input_queue::feed(ImGuiIO& io)
{
    changed_.assign(std::size_t(key_table), 0);
    bool typed = false;   // characters, or a change of a key ImGui reads
    bool moved = false;   // the pointer
    bool wheeled = false; // the wheel turned
    enum class step { taken, last, waits };
    const auto take = [&](const event& e) {
        switch (e.what) {
        case kind::character:
            io.AddInputCharacter(e.value);
            typed = true;
            return step::taken;
        case kind::move:
        case kind::leave:
            if (wheeled)
                return step::waits;
            pointer_known_ = true;
            pointer_in_ = e.what == kind::move;
            pointer_x_ = e.x;
            pointer_y_ = e.y;
            moved = true;
            return step::taken;
        case kind::wheel:
            io.MouseWheelH += e.x;
            io.MouseWheel += e.y;
            wheeled = true;
            return step::taken;
        case kind::button_down:
        case kind::button_up:
            if (typed || wheeled || (e.what == kind::button_up && moved))
                return step::waits;
            buttons_[e.value] = e.what == kind::button_down;
            return step::last; // what follows is read once the click has moved the focus
        case kind::press:
        case kind::release:
            break;
        }
        const int key = int(e.value);
        const int named = named_key(io, key); // -1 for the modifiers and the keys ImGui never reads
        // A key ImGui reads is seen down in the frame it went down, and up in one
        // after: its second change waits for the next frame.
        if (named >= 0 && changed_[std::size_t(key)] == went_down)
            return step::waits;
        const bool press = e.what == kind::press;
        // Down at the last frame and pressed now (let go in between): its time held
        // starts over, which NewFrame reads as a new press.
        if (press && io.KeysDownDuration[key] >= 0.0f)
            io.KeysDownDuration[key] = -1.0f;
        io.KeysDown[key] = press;
        changed_[std::size_t(key)] = press ? went_down : went_up;
        update_modifiers(io);
        typed |= named >= 0;
        // What follows a key ImGui acts on would be read before it or with it.
        return press && acts_on_press(io, named) ? step::last : step::taken;
    };
    const bool held = hold_;
    hold_ = false;
    while (!held && next_ < events_.size()) {
        const step done = take(events_[next_]);
        if (done == step::waits)
            break;
        ++next_;
        if (done == step::last)
            break;
    }
    if (pointer_known_)
        io.MousePos = pointer_in_ ? ImVec2(pointer_x_, pointer_y_) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int button = 0; button < button_count; ++button)
        io.MouseDown[button] = buttons_[button];
    if (next_ == events_.size()) {
        events_.clear();
        next_ = 0;
    } else if (next_ > capacity / 2) {
        events_.erase(events_.begin(), events_.begin() + std::ptrdiff_t(next_));
        next_ = 0;
    }
}

} // namespace zorl
