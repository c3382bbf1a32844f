/*
 * Draws the game menu and its options pages, which edit the caller's settings record in place.
 * Nothing is applied or saved while drawing: edits raise flags and menu buttons store an action,
 * and the owner collects both through the take methods, which hand each one out once.
 * honour_settings_requests does this for the settings, applying every edit at once but saving only
 * when no slider is held. Key capture spans frames: a click on the keys page marks a row, and
 * capture_key later receives the key. The window's layout relies on sizes measured in the previous
 * frame.
 */
#include "game/ui/menu_panel.h"

#include "engine/console.h"
#include "game/main/apply_settings.h"
#include "game/main/key_bindings.h"
#include "game/main/pad_controls.h"
#include "game/main/pad_focus.h"
#include "game/main/settings.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/hud_layout.h"
#include "game/ui/panel_place.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <exception>
#include <string_view>

namespace vessarine {

namespace {

constexpr int escape_key = 256; // GLFW_KEY_ESCAPE

// Text in the 16 px body font and the disabled-text colour, wrapped at the window's edge.
void hint(const char* text)
{
    ImFont* font = ui::fonts().body;
    if (font)
        ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    if (font)
        ImGui::PopFont();
}

bool fitted_button(const char* label, ui::button_style style)
{
    return ui::button(label, style, ui::fitted_button_width(label));
}

// The index into the window mode combo, so the order must match the two arrays in draw_graphics.
// Unknown text falls through to 2, the plain window.
int window_mode_entry(std::string_view mode)
{
    if (mode == "fullscreen")
        return 0;
    if (mode == "borderless")
        return 1;
    return 2;
}

} // namespace

// Lists the usual caps up to the screen's rate, then adds that rate and the current cap if they
// are missing. A 144 Hz screen with a cap of 50 gives 30, 50, 60, 75, 90, 100, 120, 144, 0.
void frame_cap_entries(std::int32_t refresh_rate, std::int32_t max_fps, std::vector<std::int32_t>& out)
{
    constexpr std::int32_t caps[] = {30, 60, 75, 90, 100, 120, 144, 165, 240, 360};
    out.clear();
    for (const std::int32_t cap : caps)
        if (cap <= refresh_rate)
            out.push_back(cap);
    const auto among = [&](std::int32_t value) { return std::find(out.begin(), out.end(), value) != out.end(); };
    if (!among(refresh_rate))
        out.push_back(refresh_rate);
    if (max_fps > 0 && !among(max_fps))
        out.push_back(max_fps);
    std::sort(out.begin(), out.end());
    // Zero stands for unlimited. It is added after the sort so that it comes last instead of
    // first, and it also means the list is never empty.
    out.push_back(0);
}

// Closing also leaves the options, so the next opening starts at the menu's buttons.
void menu_panel::set_open(bool open)
{
    menu_open_ = open;
    if (!open)
        options_open_ = false;
}

void menu_panel::toggle() { set_open(!menu_open_); }

// Only notes the page's label; the next draw of the options selects the tab. The text must equal
// the tab's label exactly, otherwise no tab is forced to the front.
void menu_panel::open_options_at(const std::string& page_label)
{
    menu_open_ = true;
    options_open_ = true;
    tab_to_select_ = page_label;
}

// Reading the action clears it, so one click is acted on once. Only the latest action is kept.
std::int32_t menu_panel::take_action()
{
    const std::int32_t taken = action_;
    action_ = no_action;
    return taken;
}

bool menu_panel::take_settings_changed()
{
    const bool taken = settings_changed_;
    settings_changed_ = false;
    return taken;
}

// Stays false while a control is held and keeps the save pending, so a whole slider drag ends in
// one write after the release.
bool menu_panel::take_save_due()
{
    if (!save_pending_ || control_held_)
        return false;
    save_pending_ = false;
    return true;
}

// Raises two separate flags because they are collected at different times: the change at the next
// request, the save only once no control is held.
void menu_panel::changed()
{
    settings_changed_ = true;
    save_pending_ = true;
}

// Gives the pressed key to the row that is waiting. Escape, or a call when no valid row is
// waiting, ends the capture without changing the record.
void menu_panel::capture_key(int key, settings& record)
{
    const auto rows = static_cast<std::int32_t>(key_bindings().size());
    if (capturing_ < 0 || capturing_ >= rows || key == escape_key) {
        capturing_ = -1;
        return;
    }
    if (rebind_key(record.keys, key_bindings()[static_cast<std::size_t>(capturing_)].action, key)) {
        key_message_.clear();
        capturing_ = -1;
        changed();
        return;
    }
    // A refused key leaves capturing_ set, so the row goes on waiting and the next key press is
    // tried.
    key_message_ = key_name(key) + " is kept by the game; choose another.";
}

void menu_panel::draw(glm::vec2 display_size, settings& record)
{
    // Cleared before the early return, so a closed menu cannot leave a control marked as held and
    // block the pending save. The pages set it again while they draw.
    control_held_ = false;
    if (!menu_open_)
        return;
    // In the screen's middle, raised where it would reach the bar, and no taller than the
    // room above it (the options' page scrolls): the bar's names, drawn in front of
    // every window, never cover it.
    const float room = hud::window_room(display_size).max.y;
    const float w = options_open_ ? 440.0f : 280.0f;
    // The window sizes itself to its content, so its height is known only after drawing; the
    // height measured in the last frame is used to place it.
    hud::place_fitted_panel(ImVec2(display_size.x / 2.0f, display_size.y / 2.0f), drawn_height_, w, w);
    const ImVec2 margin(20.0f, 14.0f);
    // ImGui reads the window padding when the window begins, so it is pushed before that and can
    // be popped right after.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 7.0f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
    const bool shown = ui::begin_window(options_open_ ? "Options" : "Menu", nullptr, flags);
    ImGui::PopStyleVar(2);
    if (shown) {
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
        if (options_open_)
            draw_options(record);
        else
            draw_menu();
        // With a room of 700, a cursor at 500, a margin of 14 and a page part of 300, everything
        // besides the page takes 214, which leaves the next page 486.
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        // What the window holds besides its page (its whole content less the page's part,
        // scrolled or not, and the margin under it), for the next frame's page room.
        if (options_open_)
            page_room_ = room - (ImGui::GetCursorPosY() + margin.y - page_shown_);
        drawn_height_ = ImGui::GetWindowHeight();
    }
    ImGui::End();
}

// Resume and Disconnect close the menu at once. Disconnect and Exit only store an action, which
// the owner fetches with take_action.
void menu_panel::draw_menu()
{
    if (fitted_button("Resume", ui::button_style::primary))
        set_open(false);
    if (fitted_button("Options", ui::button_style::secondary))
        options_open_ = true;
    if (fitted_button("Disconnect", ui::button_style::secondary)) {
        action_ = disconnect;
        set_open(false);
    }
    ui::ornament_separator();
    if (fitted_button("Exit", ui::button_style::secondary))
        action_ = exit; // the menu stays up until the program ends
}

// Draws the tab in front inside a scrolling region and gathers its edits into one call of changed
// at the end. The gameplay page returns nothing and reports its own edits.
void menu_panel::draw_options(settings& record)
{
    // The request is used up here, so the tab is forced for one frame only and the player can
    // switch away afterwards. A moved-from string has no guaranteed content, hence the explicit
    // clear.
    const std::string select = std::move(tab_to_select_);
    tab_to_select_.clear();
    const auto page = [&](const char* label) {
        return ImGui::BeginTabItem(label, nullptr, select == label ? ImGuiTabItemFlags_SetSelected : 0);
    };
    // Keeps 110 pixels for the labels ImGui draws to the right of a control: 400 pixels of content
    // give controls 290 wide.
    const float control_width = ImGui::GetContentRegionAvail().x - 110.0f;
    bool edited = false;
    bool keys_in_front = false;
    // A page taller than the room above the bar leaves scrolls in a region of its own,
    // so that Back, under it, is always in view: the window scrolled, and Back with it.
    const auto begin_page = [&] {
        // At least three rows stay visible even if the measured room is tiny or not yet known.
        const float room = std::max(page_room_, 3.0f * ImGui::GetFrameHeightWithSpacing());
        // Uses the height measured in the last frame. With a room of 486, a page of 350 is shown
        // whole and one of 600 is cut to 486 and scrolls. Before any measurement the page takes
        // the whole room.
        page_shown_ = page_height_ > 0.0f ? std::min(page_height_, room) : room;
        ImGui::BeginChild("##page", ImVec2(0.0f, page_shown_));
    };
    const auto end_page = [&] {
        // The cursor after the last control gives the full content height, independent of how far
        // the page is scrolled.
        page_height_ = ImGui::GetCursorPosY();
        ImGui::EndChild();
        ImGui::EndTabItem();
    };
    if (ImGui::BeginTabBar("##options")) {
        if (page("Graphics")) {
            begin_page();
            edited |= draw_graphics(record, control_width);
            end_page();
        }
        if (page("Sound")) {
            begin_page();
            edited |= draw_sound(record, control_width);
            end_page();
        }
        if (page("Gameplay")) {
            begin_page();
            draw_gameplay(record);
            end_page();
        }
        if (page("Keys")) {
            keys_in_front = true;
            begin_page();
            edited |= draw_keys(record);
            end_page();
        }
        if (controller_connected_ && page("Controller")) {
            begin_page();
            draw_controller();
            end_page();
        }
        ImGui::EndTabBar();
    }
    // Leaving the keys page ends a capture, so a key pressed on another page is not bound to a row
    // that is out of sight.
    if (!keys_in_front)
        capturing_ = -1;
    ui::ornament_separator();
    if (fitted_button("Back", ui::button_style::secondary)) {
        options_open_ = false;
        capturing_ = -1;
    }
    if (edited)
        changed();
}

bool menu_panel::draw_graphics(settings& record, float control_width)
{
    bool edited = false;
    // A slider edits the record on every frame of its drag; held keeps the save
    // back until it is let go.
    const auto edit = [&](bool result) {
        edited |= result;
        control_held_ |= ImGui::IsItemActive();
    };
    ImGui::PushItemWidth(control_width);

    ui::field_label("How far things are drawn");
    edit(ImGui::SliderFloat("props", &record.prop_distance, 20.0f, 600.0f, "%.0f"));
    edit(ImGui::SliderFloat("people", &record.npc_distance, 20.0f, 600.0f, "%.0f"));
    edit(ImGui::SliderFloat("monsters", &record.monster_distance, 20.0f, 600.0f, "%.0f"));

    ui::ornament_separator();
    ui::field_label("Screen");
    // The labels shown and the texts stored in the record are matched by index, so both arrays
    // must keep the same order.
    static const char* const modes[] = {"Fullscreen", "Borderless window", "Window"};
    static const char* const mode_names[] = {"fullscreen", "borderless", "windowed"};
    int mode = window_mode_entry(record.window_mode);
    if (ImGui::Combo("window", &mode, modes, 3) && mode >= 0 && mode < 3) {
        // Only a pick rewrites the text, so an unknown mode in the file stays until then.
        record.window_mode = mode_names[mode];
        edited = true;
    }
    // Refers to the combo just above, so no other widget may be drawn between the two.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          "Fullscreen takes the screen over. A borderless window covers it and\n"
                          "switches away instantly, but a desktop may keep its taskbar on top.");

    frame_cap_entries(refresh_rate_, record.max_fps, caps_);
    const auto label_of = [&](std::int32_t value) {
        if (value == 0)
            return std::string("unlimited");
        std::string text = std::to_string(value);
        if (value == refresh_rate_)
            text += "  (this screen)";
        return text;
    };
    // Falls back to the first entry when the record's cap is not in the list, as with a negative
    // value. With 30, 60, 0 and a cap of 0 the choice is index 2, shown as unlimited.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < caps_.size(); ++i)
        if (caps_[i] == record.max_fps) {
            chosen = i;
            break;
        }
    if (ImGui::BeginCombo("frames a second", label_of(caps_[chosen]).c_str())) {
        for (std::size_t i = 0; i < caps_.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(label_of(caps_[i]).c_str(), i == chosen)) {
                record.max_fps = caps_[i];
                edited = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    // A cap paces the frames; vertical sync only counts without one.
    ImGui::BeginDisabled(record.max_fps > 0);
    edit(ImGui::Checkbox("vsync (when unlimited)", &record.vsync));
    ImGui::EndDisabled();

    ui::ornament_separator();
    ui::field_label("Bloom -- bright things bleeding into what is near");
    edit(ImGui::Checkbox("on", &record.bloom));
    // The sliders are hidden while bloom is off, but their values stay in the record and return
    // when it is switched on.
    if (record.bloom) {
        edit(ImGui::SliderFloat("threshold", &record.bloom_threshold, 0.2f, 3.0f, "%.2f"));
        edit(ImGui::SliderFloat("strength", &record.bloom_intensity, 0.0f, 2.0f, "%.2f"));
        edit(ImGui::SliderInt("passes", &record.bloom_passes, 1, 8, "%d"));
    }
    ImGui::PopItemWidth();
    return edited;
}

// The held state is read after each slider separately, because ImGui reports only on the latest
// widget.
bool menu_panel::draw_sound(settings& record, float control_width)
{
    bool edited = false;
    ImGui::PushItemWidth(control_width);
    edited |= ImGui::SliderFloat("music", &record.music_volume, 0.0f, 1.0f, "%.2f");
    control_held_ |= ImGui::IsItemActive();
    edited |= ImGui::SliderFloat("effects", &record.sound_volume, 0.0f, 1.0f, "%.2f");
    control_held_ |= ImGui::IsItemActive();
    ImGui::PopItemWidth();
    return edited;
}

// Calls changed itself instead of returning a flag. The notes button only stores an action and
// leaves the menu open.
void menu_panel::draw_gameplay(settings& record)
{
    ui::field_label("What's new");
    if (fitted_button("Read the latest notes again", ui::button_style::secondary))
        action_ = show_notes;
    ui::field_label("Chests");
    if (ImGui::Checkbox("Open chests by walking onto them", &record.auto_loot))
        changed();
    if (record.auto_loot)
        hint("Your own chests open as you reach them.");
    else if (gamepad_drives_interface())
        hint("Stand on a chest and press the left shoulder.");
    else
        hint("Stand on a chest and press the key for talking and opening.");
}

// Shows each action's current key and lets one row at a time wait for a new one. The key itself
// arrives through capture_key, so the returned flag covers only the reset to defaults.
bool menu_panel::draw_keys(settings& record)
{
    bool edited = false;
    const effective_bindings bound = bound_keys(record.keys);
    const auto& rows = key_bindings();
    if (ImGui::BeginTable("##keys", 2, ImGuiTableFlags_SizingStretchProp)) {
        // The label takes what the 120-pixel key button leaves.
        ImGui::TableSetupColumn("##action", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("##key", ImGuiTableColumnFlags_WidthFixed, 120.0f);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto row = static_cast<std::int32_t>(i);
            // The key buttons all use the same id text, so the row number is what tells them
            // apart.
            ImGui::PushID(row);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(rows[i].label.c_str());
            ImGui::TableSetColumnIndex(1);
            const std::string shown =
                capturing_ == row ? std::string("press a key...") : key_name(key_for(bound, rows[i].action));
            // One text line high, so that the sixteen rows fit an 800-pixel screen.
            if (ui::text_button("##key", shown.c_str(), ui::button_style::secondary, 120.0f, ImGui::GetFrameHeight())) {
                // A second click on the waiting row cancels it; a click on another row moves the
                // capture there and drops an old refusal message.
                if (capturing_ == row) {
                    capturing_ = -1;
                } else {
                    key_message_.clear();
                    capturing_ = row;
                }
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // The record holds the player's own bindings, so emptying it brings the defaults back. A
    // waiting capture ends too, or the next key press would rebind a row straight after the reset.
    if (fitted_button("Default keys", ui::button_style::secondary)) {
        record.keys.clear();
        capturing_ = -1;
        key_message_.clear();
        edited = true;
    }
    if (!key_message_.empty())
        hint(key_message_.c_str());
    return edited;
}

void menu_panel::draw_controller()
{
    if (ImGui::BeginTable("##controller", 2, ImGuiTableFlags_SizingStretchProp)) {
        for (const auto& [control, meaning] : gamepad_help()) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::PushStyleColor(ImGuiCol_Text, ui::gold(1.0f));
            ImGui::TextUnformatted(control.c_str());
            ImGui::PopStyleColor();
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(meaning.c_str());
        }
        ImGui::EndTable();
    }
    hint("Windows -- the bag, the skills, a trader's counter -- are worked with a pointer.");
}

// Applies and saves what the menu has collected. A slider edited over 40 frames can be applied 40
// times, yet it is saved once, after the release.
void honour_settings_requests(menu_panel& menu, const std::shared_ptr<zorl::window_glfw>& window,
                              const std::shared_ptr<zorl::renderer_3d>& renderer, const settings& record,
                              const std::string& settings_path)
{
    if (menu.take_settings_changed()) {
        apply_render_settings(renderer, record);
        apply_window_settings(window, record);
        apply_window_extras(window);
        apply_window_mode(window, record);
    }
    if (!menu.take_save_due())
        return;
    // A failed save is reported on the console and the game goes on. The pending flag is already
    // cleared, so the next attempt comes with the next edit.
    try {
        save_settings(record, settings_path);
    } catch (const std::exception& e) {
        zorl::console_red({"vessarine-vevoze: could not save settings:", e.what()});
    }
}

} // namespace vessarine
