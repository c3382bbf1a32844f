#include "tests/support/imgui_frame.h"

#include <imgui_internal.h>

#include <cstdint>

namespace zorl::test {

imgui_frame::imgui_frame(ImVec2 display_size)
{
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display_size;
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
}

imgui_frame::~imgui_frame()
{
    ImGui::SetCurrentContext(context_);
    if (in_frame_) ImGui::EndFrame();
    ImGui::DestroyContext(context_);
}

void imgui_frame::begin()
{
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (io.Fonts->Fonts.Size == 0) io.Fonts->AddFontDefault();
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        if (!io.Fonts->TexID) io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    }
    ImGui::NewFrame();
    in_frame_ = true;
}

void imgui_frame::end()
{
    ImGui::Render();
    in_frame_ = false;
}

void imgui_frame::mouse(ImVec2 pos, bool down)
{
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    io.MouseDown[0] = down;
}

scratch_draw_list::scratch_draw_list() : list_(ImGui::GetDrawListSharedData())
{
    list_._ResetForNewFrame();
    list_.PushClipRectFullScreen();
    list_.PushTextureID(ImGui::GetIO().Fonts->TexID);
}

std::vector<ImDrawVert> scratch_draw_list::vertices(int first) const
{
    return std::vector<ImDrawVert>(list_.VtxBuffer.Data + first, list_.VtxBuffer.Data + list_.VtxBuffer.Size);
}

} // namespace zorl::test
