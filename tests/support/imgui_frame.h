// A headless Dear ImGui context for tests of interface code: no window and no
// renderer. The font atlas is built in memory (its pixels are never uploaded), so
// frames run and draw lists fill as they would on screen.
#pragma once

#include <imgui.h>

#include <vector>

namespace zorl::test {

class imgui_frame {
public:
    explicit imgui_frame(ImVec2 display_size = ImVec2(1280, 800));
    ~imgui_frame();
    imgui_frame(const imgui_frame&) = delete;
    imgui_frame& operator=(const imgui_frame&) = delete;

    // Builds the atlas when needed and starts a frame of 1/60 s.
    void begin();
    // Ends the frame (ImGui::Render).
    void end();
    // The mouse the next frame sees: at pos, the left button down or not.
    void mouse(ImVec2 pos, bool down);

    ImGuiContext* context() const { return context_; }

private:
    ImGuiContext* context_ = nullptr;
    bool in_frame_ = false;
};

// A stand-alone draw list over the current context's shared data (fonts included),
// for painters called outside a window. Make it inside a frame (the shared data
// gets its font at the frame's start).
class scratch_draw_list {
public:
    scratch_draw_list();
    ImDrawList* get() { return &list_; }
    ImDrawList* operator->() { return &list_; }
    // Vertices from index first on.
    std::vector<ImDrawVert> vertices(int first = 0) const;

private:
    ImDrawList list_;
};

} // namespace zorl::test
