// Dear ImGui over the engine's window, with ImGui's GLFW and OpenGL 3 back ends.
// begin_frame and end_frame are idempotent, so the game's interface callback and its
// loading screen may both call them in one frame and ImGui still draws once. The
// game asks wants_mouse / wants_keyboard / wants_text_input before it acts on input.
// Keys, characters, the pointer, its buttons and the wheel reach ImGui through the
// layer's queue (imgui_input_queue.h), in the order they came and none lost, however
// slow the frames.
//
// One layer per process, made with std::make_shared; it owns ImGui's current
// context and must go while the window and its GL context still exist. Main thread only.
#pragma once

#include "engine/platform/imgui_input_queue.h"

#include <memory>
#include <string>

namespace zorl {

class window_glfw;

class imgui_layer {
public:
    // glsl_version as a number (330 for the 3.3 core context): the back end's
    // shaders begin "#version <glsl_version>".
    imgui_layer(std::shared_ptr<window_glfw> window, unsigned glsl_version);
    ~imgui_layer();
    imgui_layer(const imgui_layer&) = delete;
    imgui_layer& operator=(const imgui_layer&) = delete;

    // Starts an ImGui frame unless one is started.
    void begin_frame();
    // Renders the started frame into the bound framebuffer; without one, nothing.
    void end_frame();
    bool frame_started() const { return frame_started_; }

    // ImGui's settings file; an empty path turns it off. The layer keeps the copy
    // ImGui points at.
    void set_ini_file(const std::string& path);
    // Drops the back end's GL objects (buffers, shader, font texture); the next
    // begin_frame rebuilds them, e.g. after fonts were added to the atlas.
    void invalidate_device_objects();

    // ImGui's WantCaptureMouse, WantCaptureKeyboard and WantTextInput; false when
    // there is no current ImGui context.
    bool wants_mouse() const;
    bool wants_keyboard() const;
    bool wants_text_input() const;

    // What GLFW's input callbacks heard and ImGui has not yet been fed.
    imgui_input_queue& input_queue() { return input_; }

private:
    std::shared_ptr<window_glfw> window_;
    bool frame_started_ = false;
    std::string ini_file_;
    std::string glsl_version_; // "#version 330", kept to restart the OpenGL back end
    imgui_input_queue input_;
};

} // namespace zorl
