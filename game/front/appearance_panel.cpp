/*
 * Lets the player try on owned skins and ask for one to be worn. Each frame reads the worn and
 * owned skins afresh from the store link, keeps those the catalogue has for the class, draws them
 * as a list on the left and hands the current pick to the preview on the right. The pick stays
 * local until the button sends it, and what counts as worn is what the link reports.
 */
#include "game/front/appearance_panel.h"

#include "game/front/character_preview.h"
#include "game/front/skin_catalogue.h"
#include "game/front/store_link.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace vessarine {

namespace {

constexpr float look_width = 260.0f; // pixels

// The kit's secondary button sized from its label (the kit fills the width otherwise).
bool text_button(const char* label)
{
    // The label is measured in the kit's button font, or in ImGui's current one when that is not
    // set, and 24 pixels are added: a 60 pixel label gives a button 84 wide.
    ImFont* font = ui::fonts().button ? ui::fonts().button : ImGui::GetFont();
    const float width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, label).x + 24.0f;
    return ui::button(label, ui::button_style::secondary, width, 0.0f);
}

} // namespace

void appearance_panel::open(const std::string& townsperson)
{
    open_ = true;
    npc_name_ = townsperson;
    // There is no link to ask here, so the first draw after opening takes the worn skin as the
    // pick.
    choice_set_ = false;
}

void appearance_panel::draw(ImVec2 display_size, net::client& client, character_preview* preview,
                            const std::string& class_name, const std::string& side_name, const outfit& worn)
{
    client_store_link link(client);
    draw(display_size, link, preview, class_name, side_name, worn);
}

void appearance_panel::draw(ImVec2 display_size, store_link& client, character_preview* preview,
                            const std::string& class_name, const std::string& side_name, const outfit& worn)
{
    if (!open_)
        return;
    const std::string worn_skin = client.skin_worn();
    if (!choice_set_) {
        choice_ = worn_skin;
        choice_set_ = true;
    }
    // Owned ids the catalogue has nothing for under this class drop out, so these pointers are
    // never null.
    std::vector<const skin*> wearable;
    for (const std::string& id : client.skins_owned())
        if (const skin* found = skin_catalogue::find_for_class(id, class_name))
            wearable.push_back(found);

    // With a display 800 high and a room bottom of 500, the height is 420 and the middle min(360,
    // 290) = 290, so the window spans 80 to 500. With the default bottom the middle is 360.
    const float height = std::min(420.0f, room_bottom_);
    const float middle = std::min(0.45f * display_size.y, room_bottom_ - 0.5f * height);
    ImGui::SetNextWindowPos(ImVec2(0.5f * display_size.x, middle), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(560, height), ImGuiCond_Appearing);
    bool still_open = true;
    if (ui::begin_window("Appearance", &still_open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::BeginChild("##choices", ImVec2(ImGui::GetContentRegionAvail().x - look_width - 8, 0));
        ui::section_title(npc_name_.c_str());
        if (ImGui::Selectable("Your own clothes", choice_.empty()))
            choice_.clear();
        for (std::size_t i = 0; i < wearable.size(); ++i) {
            const skin& shown = *wearable[i];
            // The name comes from data: never part of an ImGui label.
            const std::string text = shown.id == worn_skin ? shown.name + "   (worn)" : shown.name;
            // Every row has the label "##skin"; the index keeps their ImGui ids apart.
            ImGui::PushID(static_cast<int>(i));
            // Taken before the Selectable moves the cursor on, so that the name lands on its own
            // row.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            if (ImGui::Selectable("##skin", choice_ == shown.id))
                choice_ = shown.id;
            ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
            ImGui::PopID();
        }
        if (wearable.empty()) {
            ImGui::Spacing();
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextDisabled("You own no skins your class can wear. The store has them.");
            ImGui::PopTextWrapPos();
        }
        ImGui::Spacing();
        // Compared with the skin the link reports, not the one last sent, so the button stays
        // until the link reports the change. Taking a skin off sends an empty id.
        if (choice_ == worn_skin) {
            ImGui::TextDisabled("%s", worn_skin.empty() ? "In your own clothes." : "Wearing it.");
        } else if (text_button(choice_.empty() ? "Take it off" : "Wear it")) {
            client.send_wear_skin(choice_);
        }
        ImGui::EndChild();

        ImGui::SameLine();
        ImGui::BeginChild("##look", ImVec2(look_width, 0));
        if (preview) {
            // A copy, so that the pick is tried on over the real armour while the worn outfit
            // stays as it is.
            outfit dressed = worn;
            dressed.skin = choice_;
            preview->set_look(class_name, side_name, dressed);
            preview->draw(glm::vec2(look_width, std::max(ImGui::GetContentRegionAvail().y - 24.0f, 1.0f)));
        }
        ImGui::TextDisabled("drag to turn");
        ImGui::EndChild();
    }
    // ImGui needs End after every begin, also when the window is collapsed and its body was
    // skipped.
    ImGui::End();
    if (!still_open)
        open_ = false;
}

} // namespace vessarine
