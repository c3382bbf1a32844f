#include "engine/platform/imgui_layer.h"

#include "engine/platform/window_glfw.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace zorl {

imgui_layer::imgui_layer(std::shared_ptr<window_glfw> window, unsigned glsl_version)
    : window_(std::move(window))
    , glsl_version_("#version " + std::to_string(glsl_version))
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // The GLFW back end installs its input callbacks on the window, chaining to any
    // already there, and reads the window's size each frame. Both would dereference
    // a null window, so without one it installs nothing and its frame step is skipped.
    GLFWwindow* native = window_ ? window_->glfw_window() : nullptr;
    ImGui_ImplGlfw_InitForOpenGL(native, native != nullptr);
    ImGui_ImplOpenGL3_Init(glsl_version_.c_str());
    ImGui::StyleColorsDark();
}

imgui_layer::~imgui_layer()
{
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

void imgui_layer::begin_frame()
{
    if (frame_started_)
        return;
    ImGui_ImplOpenGL3_NewFrame();
    if (window_ && window_->glfw_window()) {
        ImGui_ImplGlfw_NewFrame();
    } else {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(0.0f, 0.0f);
        io.DeltaTime = 1.0f / 60.0f;
    }
    ImGui::NewFrame();
    frame_started_ = true;
}

void imgui_layer::end_frame()
{
    if (!frame_started_)
        return;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    frame_started_ = false;
}

void imgui_layer::set_ini_file(const std::string& path)
{
    ini_file_ = path;
    ImGui::GetIO().IniFilename = ini_file_.empty() ? nullptr : ini_file_.c_str();
}

void imgui_layer::invalidate_device_objects()
{
    // Dear ImGui 1.86's DestroyDeviceObjects deletes the vertex and index buffers but
    // keeps their recorded sizes, so the next frame writes past fresh, empty buffers
    // (GL_INVALID_VALUE, nothing drawn). Restarting the back end drops the same
    // objects (buffers, shader, font texture) and forgets the sizes with them.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplOpenGL3_Init(glsl_version_.c_str());
}

bool imgui_layer::wants_mouse() const { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse; }

bool imgui_layer::wants_keyboard() const { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureKeyboard; }

bool imgui_layer::wants_text_input() const { return ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput; }

} // namespace zorl
