#include "engine/platform/imgui_layer.h"

#include "engine/platform/window_glfw.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace zorl {

namespace {

// The layer's input callbacks, in place of the back end's (which would write keys,
// buttons and the wheel straight into io, where a press let go before the next frame
// is lost and a click is read with the keys typed after it). Each calls what the
// window had before the back end came, then queues. One layer per process, so one
// set. Main thread only, as GLFW calls them.
struct layer_callbacks {
    GLFWwindow* window = nullptr;
    imgui_input_queue* queue = nullptr;
    GLFWkeyfun earlier_key = nullptr;
    GLFWcharfun earlier_char = nullptr;
    GLFWmousebuttonfun earlier_button = nullptr;
    GLFWcursorposfun earlier_cursor = nullptr;
    GLFWcursorenterfun earlier_enter = nullptr;
    GLFWscrollfun earlier_scroll = nullptr;

    imgui_input_queue* queue_of(GLFWwindow* of) const { return of == window ? queue : nullptr; }
};
layer_callbacks layer_glfw;

void queue_key(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    if (layer_glfw.earlier_key)
        layer_glfw.earlier_key(window, key, scancode, action, mods);
    if (imgui_input_queue* queue = layer_glfw.queue_of(window); queue && action != GLFW_REPEAT)
        queue->key(key, action == GLFW_PRESS);
}

void queue_char(GLFWwindow* window, unsigned codepoint)
{
    if (layer_glfw.earlier_char)
        layer_glfw.earlier_char(window, codepoint);
    if (imgui_input_queue* queue = layer_glfw.queue_of(window))
        queue->character(codepoint);
}

void queue_button(GLFWwindow* window, int button, int action, int mods)
{
    if (layer_glfw.earlier_button)
        layer_glfw.earlier_button(window, button, action, mods);
    if (imgui_input_queue* queue = layer_glfw.queue_of(window))
        queue->button(button, action == GLFW_PRESS);
}

void queue_cursor(GLFWwindow* window, double x, double y)
{
    if (layer_glfw.earlier_cursor)
        layer_glfw.earlier_cursor(window, x, y);
    if (imgui_input_queue* queue = layer_glfw.queue_of(window))
        queue->pointer_moved(x, y);
}

void queue_enter(GLFWwindow* window, int entered)
{
    if (layer_glfw.earlier_enter)
        layer_glfw.earlier_enter(window, entered);
    // Coming in, GLFW reports where the pointer is as a move of its own.
    if (imgui_input_queue* queue = layer_glfw.queue_of(window); queue && !entered)
        queue->pointer_left();
}

void queue_scroll(GLFWwindow* window, double x, double y)
{
    if (layer_glfw.earlier_scroll)
        layer_glfw.earlier_scroll(window, x, y);
    if (imgui_input_queue* queue = layer_glfw.queue_of(window))
        queue->wheel(x, y);
}

// The callback a window has now (setting one returns the one it replaces: read and
// put back).
template <class callback>
callback current(GLFWwindow* window, callback (*set)(GLFWwindow*, callback))
{
    const callback now = set(window, nullptr);
    set(window, now);
    return now;
}

} // namespace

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
    if (native) {
        layer_glfw.earlier_key = current(native, glfwSetKeyCallback);
        layer_glfw.earlier_char = current(native, glfwSetCharCallback);
        layer_glfw.earlier_button = current(native, glfwSetMouseButtonCallback);
        layer_glfw.earlier_cursor = current(native, glfwSetCursorPosCallback);
        layer_glfw.earlier_enter = current(native, glfwSetCursorEnterCallback);
        layer_glfw.earlier_scroll = current(native, glfwSetScrollCallback);
    }
    ImGui_ImplGlfw_InitForOpenGL(native, native != nullptr);
    if (native) {
        // The back end's shutdown puts back the callbacks it found, which are the
        // earlier ones: the layer's go with it. Its own focus and monitor callbacks stay.
        layer_glfw.window = native;
        layer_glfw.queue = &input_;
        glfwSetKeyCallback(native, queue_key);
        glfwSetCharCallback(native, queue_char);
        glfwSetMouseButtonCallback(native, queue_button);
        glfwSetCursorPosCallback(native, queue_cursor);
        glfwSetCursorEnterCallback(native, queue_enter);
        glfwSetScrollCallback(native, queue_scroll);
    }
    ImGui_ImplOpenGL3_Init(glsl_version_.c_str());
    ImGui::StyleColorsDark();
}

imgui_layer::~imgui_layer()
{
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    if (layer_glfw.queue == &input_) {
        // The back end puts back only the callbacks it installed itself; the pointer's
        // moves it never listened to.
        if (current(layer_glfw.window, glfwSetCursorPosCallback) == queue_cursor)
            glfwSetCursorPosCallback(layer_glfw.window, layer_glfw.earlier_cursor);
        layer_glfw = {};
    }
    ImGui::DestroyContext();
}

void imgui_layer::begin_frame()
{
    if (frame_started_)
        return;
    ImGui_ImplOpenGL3_NewFrame();
    if (window_ && window_->glfw_window()) {
        ImGui_ImplGlfw_NewFrame();
        input_.feed(ImGui::GetIO());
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
