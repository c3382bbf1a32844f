/*
 * Appends log lines to a deque and draws them, joined by one flag: add raises follow_, and the
 * next frame that draws the lines uses it up. draw places the outer window and leaves its inside
 * to draw_lines. The scrolling happens in a child region there, so the outer window has no
 * scrollbar of its own.
 */
#include "game/ui/log_panel.h"

#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_window.h"

#include <algorithm>

namespace vessarine {

void log_panel::add(const std::string& text, const ImVec4& colour)
{
    // Refusals, news and names come from the server: one entry is one line.
    std::string shown = ui::outside_line(text);
    if (shown.empty())
        return;
    lines_.push_back(log_line{std::move(shown), colour});
    follow_ = true;
    while (lines_.size() > max_lines)
        lines_.pop_front();
}

void log_panel::draw_lines()
{
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 6.0f);
    if (ImGui::BeginChild("##log-lines", ImVec2(0, 0), false, ImGuiWindowFlags_NoNav)) {
        // Both values still describe the content as last laid out, so they tell whether the reader
        // stood at the bottom before the new lines came.
        const float scroll = ImGui::GetScrollY();
        const float scroll_max = ImGui::GetScrollMaxY();
        ImGui::PushTextWrapPos(0.0f);
        for (const log_line& line : lines_) {
            ImGui::PushStyleColor(ImGuiCol_Text, line.colour);
            ImGui::TextUnformatted(line.text.c_str(), line.text.c_str() + line.text.size());
            ImGui::PopStyleColor();
        }
        ImGui::PopTextWrapPos();
        if (follow_ && scroll >= scroll_max - 1.0f)
            ImGui::SetScrollHereY(1.0f);
        // Dropped even when the view did not move: a reader who had scrolled up is not pulled down
        // later by an old line.
        follow_ = false;
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

void log_panel::draw(ImVec2 toolbar_position, ImVec2 toolbar_size, float highest)
{
    const float w = toolbar_size.x;
    // On a short screen the log gives up height rather than reach over the minimap;
    // it keeps enough for a few lines.
    const auto height = [&](float bottom) { return std::max(std::min(190.0f, bottom - highest), 80.0f); };
    if (w > 0.0f) {
        ImGui::SetNextWindowPos(ImVec2(toolbar_position.x + w, toolbar_position.y - 6.0f), ImGuiCond_Always,
                                ImVec2(1, 1));
        ImGui::SetNextWindowSize(ImVec2(w, height(toolbar_position.y - 6.0f)));
    } else {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(display.x - 16.0f, display.y - 16.0f), ImGuiCond_Always, ImVec2(1, 1));
        ImGui::SetNextWindowSize(ImVec2(300.0f, height(display.y - 16.0f)));
    }
    ImGui::SetNextWindowBgAlpha(0.55f);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoNav;
    if (ui::begin_window("log", nullptr, flags))
        draw_lines();
    ImGui::End();
}

} // namespace vessarine
