#include "engine/platform/imgui_input_queue.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace {

// ImGui's named keys on GLFW's codes, as ImGui's GLFW back end maps them.
void map_keys(ImGuiIO& io)
{
    const std::pair<ImGuiKey, int> keys[] = {
        {ImGuiKey_Tab, GLFW_KEY_TAB},
        {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
        {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
        {ImGuiKey_UpArrow, GLFW_KEY_UP},
        {ImGuiKey_DownArrow, GLFW_KEY_DOWN},
        {ImGuiKey_Home, GLFW_KEY_HOME},
        {ImGuiKey_End, GLFW_KEY_END},
        {ImGuiKey_Delete, GLFW_KEY_DELETE},
        {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
        {ImGuiKey_Space, GLFW_KEY_SPACE},
        {ImGuiKey_Enter, GLFW_KEY_ENTER},
        {ImGuiKey_Escape, GLFW_KEY_ESCAPE},
        {ImGuiKey_A, GLFW_KEY_A},
        {ImGuiKey_C, GLFW_KEY_C},
        {ImGuiKey_V, GLFW_KEY_V},
        {ImGuiKey_X, GLFW_KEY_X},
        {ImGuiKey_Y, GLFW_KEY_Y},
        {ImGuiKey_Z, GLFW_KEY_Z},
    };
    for (const auto& [named, code] : keys)
        io.KeyMap[named] = code;
}

// One text field in a headless ImGui context whose keys are mapped to GLFW's codes
// as ImGui's GLFW back end maps them; each frame takes the queue's share first, as
// the layer's begin_frame does. The field has the keyboard from the first frame on.
class text_field_frames {
public:
    text_field_frames()
    {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        map_keys(io);
    }
    ~text_field_frames() { ImGui::DestroyContext(context_); }

    void frame()
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 0.2f; // five frames a second, as on a slow machine
        queue.feed(io);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("field");
        if (frames_++ == 0 || refocus_) {
            ImGui::SetKeyboardFocusHere();
            refocus_ = false;
        }
        if (ImGui::InputText("##text", text, sizeof text, ImGuiInputTextFlags_EnterReturnsTrue)) {
            sent.push_back(text);
            text[0] = '\0';
            refocus_ = true; // as the chat does, the field takes the keyboard again
        }
        ImGui::InputText("##other", other, sizeof other);
        other_at = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                          (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        ImGui::End();
        ImGui::Render();
    }
    // Frames until the queue is empty, and a few more for the field to settle.
    void settle()
    {
        for (int i = 0; i < 200 && queue.waiting() > 0; ++i)
            frame();
        for (int i = 0; i < 4; ++i)
            frame();
    }

    // A key pressed and let go; a character typed on its key.
    void tap(int key)
    {
        queue.key(key, true);
        queue.key(key, false);
    }
    void type(const std::string& ascii)
    {
        for (char c : ascii) {
            const int key = c >= 'a' && c <= 'z' ? c - 'a' + GLFW_KEY_A : c;
            queue.key(key, true);
            queue.character(static_cast<unsigned char>(c));
            queue.key(key, false);
        }
    }

    zorl::imgui_input_queue queue;
    char text[64] = {};
    char other[64] = {}; // a second field, below the first
    ImVec2 other_at;     // its centre as last drawn
    std::vector<std::string> sent;

private:
    ImGuiContext* context_ = nullptr;
    int frames_ = 0;
    bool refocus_ = false;
};

// Every burst arrives between two frames, as keys typed quicker than the frames come.
TEST(imgui_input_queue, a_burst_between_two_frames_reaches_the_field_in_order)
{
    struct burst_case {
        const char* what;
        void (*burst)(text_field_frames& f);
        const char* text;
    };
    const burst_case cases[] = {
        {"three Backspaces after the name",
         [](text_field_frames& f) {
             f.type("gorm");
             for (int i = 0; i < 3; ++i)
                 f.tap(GLFW_KEY_BACKSPACE);
         },
         "g"},
        {"characters and Backspaces interleaved",
         [](text_field_frames& f) {
             f.type("ab");
             f.tap(GLFW_KEY_BACKSPACE);
             f.type("c");
             f.tap(GLFW_KEY_BACKSPACE);
             f.tap(GLFW_KEY_BACKSPACE);
             f.type("dd");
         },
         "dd"},
        {"a character after an arrow lands where the arrow put the cursor",
         [](text_field_frames& f) {
             f.type("ac");
             f.tap(GLFW_KEY_LEFT);
             f.type("b");
             f.tap(GLFW_KEY_END);
             f.type("d");
         },
         "abcd"},
        {"Ctrl+A reads the Ctrl held around it, the character after it replaces all",
         [](text_field_frames& f) {
             f.type("hello");
             f.queue.key(GLFW_KEY_LEFT_CONTROL, true);
             f.tap(GLFW_KEY_A);
             f.queue.key(GLFW_KEY_LEFT_CONTROL, false);
             f.type("x");
         },
         "x"},
    };
    for (const burst_case& c : cases) {
        SCOPED_TRACE(c.what);
        text_field_frames f;
        f.frame(); // the field takes the keyboard
        f.frame();
        c.burst(f);
        f.settle();
        EXPECT_EQ(std::string(f.text), c.text);
        for (bool down : ImGui::GetIO().KeysDown)
            ASSERT_FALSE(down) << "every key let go";
    }
}

TEST(imgui_input_queue, enter_in_a_burst_sends_the_line)
{
    text_field_frames f;
    f.frame();
    f.frame();
    f.type("hi");
    f.tap(GLFW_KEY_ENTER);
    f.settle();
    f.type("yo");
    f.tap(GLFW_KEY_ENTER);
    f.settle();
    EXPECT_EQ(f.sent, (std::vector<std::string>{"hi", "yo"}));
}

TEST(imgui_input_queue, a_full_queue_drops_what_comes_after)
{
    zorl::imgui_input_queue queue;
    for (std::size_t i = 0; i < zorl::imgui_input_queue::capacity + 10; ++i)
        queue.character('a');
    EXPECT_EQ(queue.waiting(), zorl::imgui_input_queue::capacity);
    queue.key(-1, true); // GLFW's unknown key
    queue.key(512, true);
    EXPECT_EQ(queue.waiting(), zorl::imgui_input_queue::capacity);
}

TEST(imgui_input_queue, a_click_and_the_typing_after_it_land_in_the_field_clicked)
{
    text_field_frames f;
    f.frame(); // the first field takes the keyboard
    f.frame();
    f.type("al");
    f.settle();
    // Into the other field and on typing, all between two frames.
    f.queue.pointer_moved(f.other_at.x, f.other_at.y);
    f.queue.button(0, true);
    f.queue.button(0, false);
    f.type("secret");
    f.settle();
    EXPECT_STREQ(f.text, "al");
    EXPECT_STREQ(f.other, "secret");
}

// What ImGui is given frame by frame, read from io after each feed, where ImGui's
// NewFrame would take it: the pointer, the left button, the wheel, the characters and
// Space as they stand.
std::vector<std::string> fed_frames(zorl::imgui_input_queue& queue, int frames, int held = 0)
{
    ImGuiIO io;
    map_keys(io);
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
        if (i < held)
            queue.hold_next_frame();
        queue.feed(io);
        std::string frame;
        if (io.MousePos.x > -1e30f)
            frame += "at " + std::to_string(int(io.MousePos.x)) + "," + std::to_string(int(io.MousePos.y)) + " ";
        if (io.MouseDown[0])
            frame += "down ";
        if (io.MouseWheel != 0)
            frame += "wheel " + std::to_string(int(io.MouseWheel)) + " ";
        for (const ImWchar c : io.InputQueueCharacters)
            frame += char(c);
        if (io.KeysDown[GLFW_KEY_SPACE])
            frame += "space";
        while (!frame.empty() && frame.back() == ' ')
            frame.pop_back();
        seen.push_back(frame);
        io.InputQueueCharacters.resize(0);
        io.MouseWheel = 0;
    }
    return seen;
}

TEST(imgui_input_queue, each_frame_gets_what_it_can_read_in_order)
{
    using frames = std::vector<std::string>;
    struct order_case {
        const char* what;
        void (*events)(zorl::imgui_input_queue& q);
        frames fed;
        int held = 0; // frames held back first
    };
    const order_case cases[] = {
        {"a click, then typing: the characters wait for the frames of its press and its release",
         [](zorl::imgui_input_queue& q) {
             q.pointer_moved(10, 20);
             q.button(0, true);
             q.button(0, false);
             q.character('a');
             q.character('b');
         },
         {"at 10,20 down", "at 10,20", "at 10,20 ab"}},
        {"typing, then a click: the characters reach what had the focus first",
         [](zorl::imgui_input_queue& q) {
             q.character('a');
             q.pointer_moved(10, 20);
             q.button(0, true);
         },
         {"at 10,20 a", "at 10,20 down"}},
        {"a drag within one frame: the moves are seen with the button held, then it is let go",
         [](zorl::imgui_input_queue& q) {
             q.pointer_moved(10, 20);
             q.button(0, true);
             q.pointer_moved(20, 30);
             q.pointer_moved(30, 40);
             q.button(0, false);
         },
         {"at 10,20 down", "at 30,40 down", "at 30,40"}},
        {"the wheel turns where the pointer was; turns and moves in a row add up",
         [](zorl::imgui_input_queue& q) {
             q.pointer_moved(10, 20);
             q.wheel(0, 1);
             q.wheel(0, 2);
             q.pointer_moved(30, 40);
             q.wheel(0, -1);
             q.button(0, true);
         },
         {"at 10,20 wheel 3", "at 30,40 wheel -1", "at 30,40 down"}},
        {"the pointer out of the window: nowhere",
         [](zorl::imgui_input_queue& q) {
             q.pointer_moved(10, 20);
             q.button(0, true);
             q.pointer_left();
         },
         {"at 10,20 down", "down"}},
        {"a Space tap within one frame: seen down, its release in the frame after",
         [](zorl::imgui_input_queue& q) {
             q.key(GLFW_KEY_SPACE, true);
             q.key(GLFW_KEY_SPACE, false);
             q.character('x');
         },
         {"space", "x"}},
        {"held frames take nothing; what waited comes after, in order",
         [](zorl::imgui_input_queue& q) {
             q.character('a');
             q.pointer_moved(10, 20);
             q.character('b');
         },
         {"", "", "at 10,20 ab"},
         2},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.what);
        zorl::imgui_input_queue queue;
        c.events(queue);
        EXPECT_EQ(fed_frames(queue, int(c.fed.size()), c.held), c.fed);
        EXPECT_EQ(queue.waiting(), 0u);
    }
}

} // namespace
