#include "engine/platform/imgui_layer.h"

#include "engine/platform/window_glfw.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"
#include "tests/support/window_test.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Counts the frames the OpenGL back end really renders: the callback command runs
// only when a frame's draw data is played.
int rendered = 0;
void count_render(const ImDrawList*, const ImDrawCmd*) { ++rendered; }

// Puts a red square at the top left and the counter into the current frame.
void draw_marker()
{
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(0, 0), ImVec2(40, 40), IM_COL32(255, 0, 0, 255));
    list->AddCallback(count_render, nullptr);
}

class gl_imgui_layer : public zorl::test::window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rendered = 0;
        layer = std::make_shared<zorl::imgui_layer>(window, 330);
        layer->set_ini_file(""); // no settings file in the build tree
    }
    void TearDown() override
    {
        layer.reset();
        window_test::TearDown();
    }
    // The window's width and height fields are the loop's; these tests draw outside it.
    void clear_black()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // One frame of two text fields; the first asks for the keyboard when told to.
    void typing_frame(bool focus)
    {
        layer->begin_frame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("typing");
        if (focus)
            ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##first", first, sizeof first);
        ImGui::InputText("##second", second, sizeof second);
        second_at = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                           (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        ImGui::End();
        layer->end_frame();
    }
    // Frames until the first field has the keyboard; false when it never does.
    bool first_field_has_the_keyboard()
    {
        typing_frame(true);
        for (int i = 0; i < 5 && !layer->wants_text_input(); ++i)
            typing_frame(false);
        return layer->wants_text_input();
    }
    std::shared_ptr<zorl::imgui_layer> layer;
    char first[32] = {}, second[32] = {};
    ImVec2 second_at; // the second field's centre as last drawn
};

TEST_F(gl_imgui_layer, two_begins_and_one_end_render_one_frame)
{
    clear_black();
    EXPECT_FALSE(layer->frame_started());
    layer->begin_frame();
    EXPECT_TRUE(layer->frame_started());
    draw_marker();
    layer->begin_frame(); // a second caller in the same frame
    EXPECT_EQ(ImGui::GetFrameCount(), 1) << "one ImGui frame begun";
    layer->end_frame();
    EXPECT_FALSE(layer->frame_started());
    EXPECT_EQ(rendered, 1);
    layer->end_frame();
    EXPECT_EQ(rendered, 1) << "a second end renders nothing";

    EXPECT_EQ(zorl::test::read_pixel(20, 20, 240), (zorl::test::rgba8{255, 0, 0, 255}));
    EXPECT_EQ(zorl::test::read_pixel(100, 100, 240), (zorl::test::rgba8{0, 0, 0, 255}));
    zorl::test::save_framebuffer_png("gl_imgui_layer_marker", 320, 240);

    // After the device objects are dropped the next frame rebuilds them and draws again.
    layer->invalidate_device_objects();
    clear_black();
    layer->begin_frame();
    draw_marker();
    layer->end_frame();
    EXPECT_EQ(rendered, 2);
    EXPECT_EQ(zorl::test::read_pixel(20, 20, 240), (zorl::test::rgba8{255, 0, 0, 255}));
}

TEST_F(gl_imgui_layer, end_without_begin_does_nothing)
{
    layer->end_frame();
    EXPECT_EQ(ImGui::GetFrameCount(), 0);
    EXPECT_EQ(ImGui::GetDrawData(), nullptr) << "nothing was rendered";
    EXPECT_FALSE(layer->frame_started());
}

TEST_F(gl_imgui_layer, ini_file_is_the_layers_own_copy)
{
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr) << "an empty path turns the settings file off";

    zorl::test::temp_dir dir;
    {
        std::string path = (dir / "ui.ini").string();
        layer->set_ini_file(path);
        path.assign(path.size(), 'x'); // the caller's string changes; ImGui's name must not
    }
    EXPECT_EQ(std::string(ImGui::GetIO().IniFilename), (dir / "ui.ini").string());

    layer->begin_frame();
    ImGui::Begin("settings to keep");
    ImGui::End();
    layer->end_frame();
    layer.reset(); // ImGui writes its settings as the context goes
    EXPECT_TRUE(std::filesystem::exists(dir / "ui.ini"));
}

TEST_F(gl_imgui_layer, want_queries_without_a_context)
{
    layer->begin_frame();
    layer->end_frame();
    EXPECT_FALSE(layer->wants_mouse()); // nothing is hovered
    ImGuiContext* context = ImGui::GetCurrentContext();
    ImGui::GetIO().WantCaptureMouse = true;
    ImGui::GetIO().WantCaptureKeyboard = true;
    ImGui::GetIO().WantTextInput = true;
    EXPECT_TRUE(layer->wants_mouse());
    EXPECT_TRUE(layer->wants_keyboard());
    EXPECT_TRUE(layer->wants_text_input());

    ImGui::SetCurrentContext(nullptr);
    EXPECT_FALSE(layer->wants_mouse());
    EXPECT_FALSE(layer->wants_keyboard());
    EXPECT_FALSE(layer->wants_text_input());
    ImGui::SetCurrentContext(context);
}

// The key and character callbacks the window has once the layer is made, called as
// GLFW calls them when it takes events: a burst of them between two frames reaches a
// text field whole and in order.
TEST_F(gl_imgui_layer, keys_typed_between_two_frames_reach_the_text_field_in_order)
{
    GLFWwindow* native = window->glfw_window();
    const GLFWkeyfun key = glfwSetKeyCallback(native, nullptr); // read, and put back
    glfwSetKeyCallback(native, key);
    const GLFWcharfun character = glfwSetCharCallback(native, nullptr);
    glfwSetCharCallback(native, character);
    ASSERT_TRUE(key && character);

    ASSERT_TRUE(first_field_has_the_keyboard());

    for (const char c : std::string("Gorm")) {
        const int code = GLFW_KEY_A + (std::tolower(c) - 'a');
        key(native, code, 0, GLFW_PRESS, 0);
        character(native, static_cast<unsigned char>(c));
        key(native, code, 0, GLFW_RELEASE, 0);
    }
    for (int i = 0; i < 3; ++i) {
        key(native, GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
        key(native, GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    }
    for (int i = 0; i < 10; ++i)
        typing_frame(false);
    EXPECT_STREQ(first, "G");
    EXPECT_EQ(layer->input_queue().waiting(), 0u);
}

// The pointer's callbacks queue as the keys' do: a click into the second field and
// the typing after it, between two frames, land there. A layer made again on the same
// window finds the callbacks the window had, not the last layer's.
TEST_F(gl_imgui_layer, a_click_and_the_typing_after_it_land_in_the_field_clicked)
{
    GLFWwindow* native = window->glfw_window();
    layer.reset();
    EXPECT_EQ(glfwSetCursorPosCallback(native, nullptr), nullptr) << "the layer left its pointer callback behind";
    layer = std::make_shared<zorl::imgui_layer>(window, 330);
    layer->set_ini_file("");

    const GLFWcursorposfun moved = glfwSetCursorPosCallback(native, nullptr);
    glfwSetCursorPosCallback(native, moved);
    const GLFWmousebuttonfun button = glfwSetMouseButtonCallback(native, nullptr);
    glfwSetMouseButtonCallback(native, button);
    const GLFWcharfun character = glfwSetCharCallback(native, nullptr);
    glfwSetCharCallback(native, character);
    ASSERT_TRUE(moved && button && character);

    std::strcpy(first, "al");
    ASSERT_TRUE(first_field_has_the_keyboard());

    moved(native, second_at.x, second_at.y);
    button(native, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    button(native, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    for (const char c : std::string("sec"))
        character(native, static_cast<unsigned char>(c));
    for (int i = 0; i < 6; ++i)
        typing_frame(false);
    EXPECT_STREQ(first, "al");
    EXPECT_STREQ(second, "sec");
    EXPECT_EQ(layer->input_queue().waiting(), 0u);
}

// Without a window the GLFW back end is left out; frames still begin and end.
class gl_imgui_layer_without_window : public zorl::test::gl_test {};

TEST_F(gl_imgui_layer_without_window, frames_run_without_the_glfw_back_end)
{
    rendered = 0;
    auto layer = std::make_shared<zorl::imgui_layer>(nullptr, 330);
    layer->set_ini_file("");
    layer->begin_frame();
    draw_marker();
    layer->end_frame();
    EXPECT_EQ(ImGui::GetFrameCount(), 1);
    EXPECT_FALSE(layer->wants_mouse());
}

} // namespace
