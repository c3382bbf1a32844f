/*
 * Draws the row of toolbar buttons as one ImGui window and remembers which button was pressed.
 * draw places the window, builds each tooltip in a shared string and hands it to draw_button,
 * which fetches its picture through the icon cache and reports the press. The press ends up in
 * pending_, where it stays until take_action collects it. draw also stores the window's rectangle
 * with the frame number, and window_size uses that number to tell a fresh rectangle from an old
 * one.
 */
#include "game/ui/toolbar.h"

#include "engine/gpu/texture.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/ui/hud_layout.h"

#include <imgui.h>

#include <cstdint>

namespace vessarine {

namespace {

// The tooltip, with "  (hint)" after it when the hint is not empty.
const std::string& with_hint(std::string& out, const char* text, const std::string& hint)
{
    // The text is built in the caller's string and returned by reference, so it has to be used
    // before the next button overwrites it.
    out = text;
    if (!hint.empty()) {
        out += "  (";
        out += hint;
        out += ")";
    }
    return out;
}

} // namespace

toolbar::toolbar(std::string assets_folder) : assets_folder_(std::move(assets_folder)) {}

toolbar::~toolbar() = default;

// Reading clears the action, so one press is carried out once even if the toolbar is not drawn in
// the next frame.
std::uint32_t toolbar::take_action()
{
    const std::uint32_t action = pending_;
    pending_ = toolbar_none;
    return action;
}

glm::vec2 toolbar::window_size() const
{
    // The context is tested first because GetFrameCount needs one. frame_ starts at -1, so the
    // size is also zero before the first draw.
    if (ImGui::GetCurrentContext() == nullptr || frame_ != ImGui::GetFrameCount())
        return {0, 0};
    return size_;
}

// Loads a picture on first use and answers from icons_ afterwards. The result is null when there
// is no assets folder, so callers have to test it.
std::shared_ptr<zorl::texture> toolbar::icon(std::string_view file_name)
{
    if (const auto found = icons_.find(file_name); found != icons_.end())
        return found->second;
    std::shared_ptr<zorl::texture> made;
    if (!assets_folder_.empty())
        made = std::make_shared<zorl::texture>(
            assets_folder_ + "/ui/fantasy-rpg-toolbar-icons/png-64/toolbar/" + std::string(file_name), false, 1);
    icons_.emplace(std::string(file_name), made); // kept also when empty: the file is looked for once
    return made;
}

bool toolbar::draw_button(const char* id, std::string_view icon_file, const std::string& tooltip, bool active,
                          bool alert, float gauge)
{
    const float b = button_side;
    // Taken before the button is submitted, because submitting it moves the cursor on.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 q(p.x + b, p.y + b);
    // The button itself only handles the mouse; everything visible is painted over its square
    // through the draw list, and later layers cover earlier ones.
    const bool pressed = ImGui::InvisibleButton(id, ImVec2(b, b));
    const bool hovered = ImGui::IsItemHovered();
    // While the button is held the picture shrinks by 1.5 pixels on each side, which makes it look
    // pressed.
    const float inset = ImGui::IsItemActive() ? 1.5f : 0.0f;
    ImDrawList* list = ImGui::GetWindowDrawList();

    const std::shared_ptr<zorl::texture> picture = icon(icon_file);
    // A texture object with id 0 has nothing to show, so it gets the dark square just as a null
    // one does.
    if (picture && picture->id() != 0) {
        const ImU32 tint = hovered ? IM_COL32(255, 255, 255, 255) : IM_COL32(215, 210, 200, 255);
        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture->id())),
                       ImVec2(p.x + inset, p.y + inset), ImVec2(q.x - inset, q.y - inset), ImVec2(0, 0), ImVec2(1, 1),
                       tint);
    } else {
        list->AddRectFilled(p, q, IM_COL32(40, 36, 30, 230), 4.0f);
    }
    if (gauge >= 0) {
        // The fill grows from the bottom edge. A gauge of 0.25 on a 38 pixel button starts 28.5
        // pixels down and covers the lowest 9.5; values above 1 fill the whole square.
        const float rise = gauge <= 1 ? (1 - gauge) * b : 0.0f;
        list->AddRectFilled(ImVec2(p.x, p.y + rise), q, IM_COL32(210, 165, 60, 140), 4.0f);
    }
    if (active) {
        list->AddRectFilled(p, q, IM_COL32(250, 222, 150, 38), 0.16f * b);
        list->AddRect(ImVec2(p.x + 1, p.y + 1), ImVec2(q.x - 1, q.y - 1), IM_COL32(250, 222, 150, 255), 0.16f * b, 0,
                      2.0f);
    }
    if (hovered) {
        list->AddRect(p, q, IM_COL32(255, 220, 140, 200), 5.0f, 0, 1.5f);
        // The tooltip goes through "%s" so that a percent sign in it is not read as a format.
        ImGui::SetTooltip("%s", tooltip.c_str());
    }
    if (alert)
        ui::draw_alert_badge(list, ImVec2(q.x - 0.12f * b, p.y + 0.12f * b), 0.4f * b);
    return pressed;
}

void toolbar::draw(const glm::vec2& screen_size, const toolbar_view& view)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // Beside the bar where the row fits there, over the bar's zone where it would not.
    const float margin = style.WindowPadding.y;
    // button_count has to match the number of buttons submitted below, since the corner is worked
    // out from it. Adding a button means changing both.
    const glm::vec2 corner = hud::toolbar_box(screen_size, button_count(view.game_master), margin).max;
    // The pivot (1, 1) makes the given point the window's lower right corner, so the row grows to
    // the left and upwards.
    ImGui::SetNextWindowPos(ImVec2(corner.x, corner.y), ImGuiCond_Always, ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.72f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    // Only the horizontal spacing is replaced here, and only the horizontal padding in the next
    // push; the vertical values are read from the current style and pushed back unchanged.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(5.0f, style.ItemSpacing.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, style.WindowPadding.y));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##toolbar", nullptr, flags)) {
        // There is a single slot for the action, so a later press replaces one that has not been
        // taken yet.
        const auto press = [&](bool pressed, std::uint32_t action) {
            if (pressed)
                pending_ = action;
        };
        std::string& tip = tooltip_;
        const bool town =
            draw_button("##town", "01-return-to-town.png",
                        with_hint(tip, "Town -- stand still for a moment and you are home.", view.hints[0]), false,
                        false, view.return_progress);
        // While a return is under way the button still shows its gauge, but a press is dropped, so
        // the return cannot be started over from here.
        press(town && view.return_progress < 0, toolbar_town);
        ImGui::SameLine();
        press(draw_button("##rest", "07-sit.png",
                          with_hint(tip, view.resting ? "Get up" : "Sit down -- get your breath back.", view.hints[1]),
                          view.resting, false, -1),
              toolbar_rest);
        ImGui::SameLine();
        press(draw_button("##run_on", "08-run-on.png",
                          with_hint(tip, view.run_on ? "Stop running on" : "Run on -- keep going with nothing held.",
                                    view.hints[2]),
                          view.run_on, false, -1),
              toolbar_run_on);
        ImGui::SameLine();
        press(
            draw_button("##skills", "02-skill-and-stats.png",
                        with_hint(tip, view.points_waiting ? "Skills and stats -- points to spend" : "Skills and stats",
                                  view.hints[3]),
                        false, view.points_waiting, -1),
            toolbar_skills);
        ImGui::SameLine();
        press(draw_button("##bag", "03-bag.png", with_hint(tip, "Bag", view.hints[4]), false, false, -1), toolbar_bag);
        ImGui::SameLine();
        // Letters and the store have no entry in view.hints, so their tooltips are set without
        // with_hint.
        tip = view.unread_letters ? "Letters -- something has come" : "Letters";
        press(draw_button("##letters", "09-letters.png", tip, false, view.unread_letters, -1), toolbar_letters);
        ImGui::SameLine();
        press(draw_button("##map", "10-map.png", with_hint(tip, "Map", view.hints[5]), false, false, -1), toolbar_map);
        ImGui::SameLine();
        tip = "Store -- skins, bought on the website";
        press(draw_button("##store", "05-store.png", tip, false, false, -1), toolbar_store);
        if (view.game_master) {
            ImGui::SameLine();
            press(draw_button("##game_master", "11-game-master.png", with_hint(tip, "Game master", view.hints[6]),
                              false, false, -1),
                  toolbar_game_master);
        }
        ImGui::SameLine();
        press(draw_button("##options", "06-options.png", with_hint(tip, "Options", view.hints[7]), false, false, -1),
              toolbar_options);
        // Read inside the window, after the last button. When Begin returns false this is skipped,
        // and window_size then reports zero for the frame.
        const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        position_ = {at.x, at.y};
        size_ = {size.x, size.y};
        frame_ = ImGui::GetFrameCount();
    }
    // End has to be called whatever Begin returned, and the pop count has to equal the four pushes
    // above.
    ImGui::End();
    ImGui::PopStyleVar(4);
}

} // namespace vessarine
