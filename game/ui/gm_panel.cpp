/*
 * Draws the game master's window and turns its presses into text commands that wait in command_
 * until the caller collects them. Each call to draw first files the server's replies, then, if the
 * window is open, places it and draws the chosen tab. A press goes through set_command, which
 * overwrites whatever was still waiting, so take_command belongs after draw in every frame. Kick,
 * ban and closing a level go through confirmed_button; they share one pair of fields, so at most
 * one question stands at a time.
 */
#include "game/ui/gm_panel.h"

#include "game/items/bag.h"
#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_tooltip.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/net/client_records.h"
#include "game/ui/hud_layout.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstring>
#include <utility>

namespace vessarine {

namespace {

constexpr std::size_t reply_lines = 6;

// The detour through unsigned char matters: std::tolower is undefined for negative values, which
// bytes above 127 are where char is signed. Work is byte by byte, so in the default C locale only
// A to Z change and UTF-8 sequences stay whole.
std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Unlike ImGui::TextDisabled this takes no format string, so a percent sign in a reply is drawn as
// it stands.
void disabled_text(const std::string& text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopStyleColor();
}

} // namespace

// Because the fields are joined before the search, a filter may run across two of them: id
// "iron_sword" and name "Iron Sword" give "iron_sword iron sword ...", which "sword iron" finds.
// The caller must lower the filter first; a capital letter in it would match nothing.
bool gm_item_matches(const item_def& item, const std::string& lowered_filter)
{
    if (lowered_filter.empty())
        return true;
    const std::string search =
        lowered(item.id + " " + item.name + " " + rarity_name(item.rarity) + " " + item_kind_name(item.kind));
    return search.find(lowered_filter) != std::string::npos;
}

// A stack_max of 1 gives 12 and one of 20 gives 80. Zero or less also gives 12, so the upper bound
// of the clamp in draw_items does not fall below its lower bound of 1.
std::int32_t gm_most_items(const item_def& item) { return item.stack_max <= 1 ? 12 : 4 * item.stack_max; }

// Closing drops an unanswered question, so the window does not reopen with a "yes" ready to press.
// The chosen item, the chosen boss and the typed names outlive the closing.
void gm_panel::set_open(bool open)
{
    open_ = open;
    if (!open) {
        confirming_ = 0;
        confirming_subject_.clear();
    }
}

// There is one slot and the last press wins. The pending flag is what tells a waiting command from
// none, since code 0 is a real command.
void gm_panel::set_command(gm_code code, std::string text)
{
    command_.pending = true;
    command_.code = static_cast<std::uint8_t>(code);
    command_.text = std::move(text);
}

// A moved-from string has no promised contents, so the slot is reset outright. This also clears
// pending, and a second call before the next press returns an empty command.
gm_panel::command gm_panel::take_command()
{
    command taken = std::move(command_);
    command_ = command{};
    return taken;
}

// The question shows only while both the button's id and its subject match the stored pair. With
// "Ann" typed and "kick" pressed, editing the name to "Anna" brings the plain button back, so
// "yes" cannot hit a name that was not asked about. The stored pair is not cleared by such an
// edit: typing "Ann" again shows the question again. Pressing another confirmed button moves the
// question there. It returns true only in the frame in which "yes" is pressed.
bool gm_panel::confirmed_button(const char* id, const char* label, bool small, const std::string& subject)
{
    const auto press = [small](const char* text) { return small ? ImGui::SmallButton(text) : ImGui::Button(text); };
    // Known by its place in the window's id stack, so each row's button is its own.
    const ImGuiID key = ImGui::GetID(id);
    ImGui::PushID(id);
    bool confirmed = false;
    if (confirming_ == key && confirming_subject_ == subject) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label);
        ImGui::SameLine(0.0f, 2.0f);
        ImGui::TextUnformatted("?");
        ImGui::SameLine();
        if (press("yes")) {
            confirmed = true;
            confirming_ = 0;
            confirming_subject_.clear();
        }
        ImGui::SameLine();
        if (press("no")) {
            confirming_ = 0;
            confirming_subject_.clear();
        }
    } else if (press(label)) {
        confirming_ = key;
        confirming_subject_ = subject;
    }
    ImGui::PopID();
    return confirmed;
}

void gm_panel::draw(const std::vector<net::player_entry>& players, std::vector<std::string> new_replies,
                    const std::vector<net::gm_boss>& bosses)
{
    for (const std::string& line : new_replies)
        replies_.push_back(ui::outside_line(line));
    // With six lines kept and three new ones, end minus 6 is index 3, so the three oldest go. The
    // size test is needed because with fewer than six lines that iterator would lie before begin.
    if (replies_.size() > reply_lines)
        replies_.erase(replies_.begin(), replies_.end() - static_cast<std::ptrdiff_t>(reply_lines));
    if (!open_)
        return;

    // In the screen's middle, raised (and no taller than the room) where it would reach
    // the bar.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const glm::vec2 screen(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
    const float height = std::min(520.0f, hud::window_room(screen).max.y);
    const float middle = viewport->WorkPos.y + viewport->WorkSize.y / 2.0f;
    // The pivot of 0.5, 0.5 makes the given point the window's centre. Place and size are set only
    // when the window appears, so a screen resized meanwhile counts from the next opening.
    ImGui::SetNextWindowPos(
        ImVec2(viewport->WorkPos.x + viewport->WorkSize.x / 2.0f, hud::fit_middle(screen, middle, height)),
        ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420.0f, height), ImGuiCond_Appearing);
    // The window gets a local flag instead of open_, so that closing it runs through set_open and
    // drops a standing question too.
    bool stay = true;
    if (ui::begin_window("game master", &stay, ImGuiWindowFlags_NoMove)) {
        if (ImGui::BeginTabBar("##gm")) {
            if (ImGui::BeginTabItem("Items")) {
                draw_items();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Bosses")) {
                draw_bosses(bosses);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Players & levels")) {
                draw_players(players);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        ImGui::Separator();
        for (const std::string& line : replies_)
            disabled_text(line); // the server's words, kept as one line each
    }
    // End stands outside the if because ImGui wants it after every Begin, even one that returned
    // false. EndTabBar and EndTabItem are owed only after a true.
    ImGui::End();
    if (!stay)
        set_open(false);
}

void gm_panel::draw_items()
{
    ImGui::TextDisabled("find");
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##item_filter", "name, id, rarity or kind", item_filter_, sizeof item_filter_);
    // Lowered once per frame, after the input field, so this frame's typing counts and the loop
    // below need not repeat it for each item.
    lowered_ = lowered(item_filter_);

    if (ImGui::BeginChild("##items", ImVec2(0.0f, 240.0f), true)) {
        const std::vector<item_def>& items = item_defs();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const item_def& item = items[i];
            if (item.retired || !gm_item_matches(item, lowered_))
                continue;
            // The index is the one in the full table, not in the filtered list, so a row keeps its
            // ImGui id while the filter changes.
            ImGui::PushID(static_cast<int>(i));
            if (draw_item_label(item.id, 0, item.id == chosen_item_, rarity_name(item.rarity), nullptr))
                chosen_item_ = item.id;
            ImGui::PopID();
        }
    }
    ImGui::EndChild();

    // The choice is kept as an id and looked up each frame. It does not depend on the filter, so
    // an item no longer listed above can still be the one that is made.
    const item_def* chosen = chosen_item_.empty() ? nullptr : find_item_def(chosen_item_);
    if (!chosen) {
        ImGui::TextDisabled("pick something above");
        return;
    }
    // Picking a stacking item sets the level back to 0 for good: an item picked after it starts at
    // +0 again.
    if (chosen->stack_max > 1) {
        item_level_ = 0;
        ImGui::TextDisabled("+0 only: it stacks");
    } else {
        const char* levels[] = {"+0", "+1", "+2", "+3"};
        for (int level = 0; level < 4; ++level) {
            if (level > 0)
                ImGui::SameLine();
            ImGui::RadioButton(levels[level], &item_level_, level);
        }
    }
    ImGui::SetNextItemWidth(120.0f);
    ImGui::InputInt("how many", &item_count_, 1, 100);
    // The field accepts any number, negative ones too, and the limit changes with the item: 80 set
    // for a stack of 20 falls to 12 when an unstackable item is picked. The clamp must come before
    // the label and the command, which both use the count.
    item_count_ = std::clamp(item_count_, 1, gm_most_items(*chosen));

    bag_slot shown;
    shown.id = chosen->id;
    shown.count = 1;
    shown.level = static_cast<std::uint8_t>(item_level_);
    // The item's name is data: shown on the button, never part of its identity.
    const std::string label = "Make " + std::to_string(item_count_) + " x " + item_display_name(shown);
    if (ui::text_button("##make", label.c_str(), ui::button_style::primary))
        set_command(gm_code::make_item,
                    chosen->id + " " + std::to_string(item_level_) + " " + std::to_string(item_count_));
}

void gm_panel::draw_bosses(const std::vector<net::gm_boss>& bosses)
{
    ImGui::TextDisabled("call one up where you stand: the whole world is told");
    if (ImGui::BeginChild("##bosses", ImVec2(0.0f, 300.0f), true)) {
        if (bosses.empty())
            ImGui::TextDisabled("the server has named none");
        for (std::size_t i = 0; i < bosses.size(); ++i) {
            const net::gm_boss& boss = bosses[i];
            // The server's texts are drawn beside an id-only row, never as its label.
            ImGui::PushID(static_cast<int>(i));
            // Taken before the Selectable, which moves the cursor on; the text is then painted
            // over the row at this point.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            if (ImGui::Selectable("##boss", boss.id == chosen_boss_))
                chosen_boss_ = boss.id;
            const std::string text = ui::outside_line(boss.name, ui::name_characters) + "  --  level " +
                std::to_string(boss.level) + ", of " + ui::outside_line(boss.origin, ui::name_characters);
            ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.c_str(),
                                                text.c_str() + text.size());
            ImGui::PopID();
        }
    }
    ImGui::EndChild();

    const net::gm_boss* chosen = nullptr;
    // The choice is an id searched for in each frame's list, so a boss that leaves the list only
    // disables the button. The test for an empty choice keeps a boss with an empty id from
    // counting as chosen before anything was picked.
    for (const net::gm_boss& boss : bosses)
        if (!chosen_boss_.empty() && boss.id == chosen_boss_) {
            chosen = &boss;
            break;
        }
    if (chosen) {
        const std::string label = "Call up " + ui::outside_line(chosen->name, ui::name_characters) + " here";
        if (ui::text_button("##call_up", label.c_str(), ui::button_style::primary))
            set_command(gm_code::call_up_boss, chosen->id);
    } else {
        ImGui::BeginDisabled();
        ui::button("Pick one above##call_up", ui::button_style::primary);
        ImGui::EndDisabled();
    }

    ImGui::Spacing();
    if (ui::button("Send away every boss called up in this level", ui::button_style::secondary))
        set_command(gm_code::send_bosses_away, "");
    ImGui::TextDisabled("sent away, nothing falls and nobody is paid");
}

void gm_panel::draw_players(const std::vector<net::player_entry>& players)
{
    // The checkbox has already flipped unseen_ when it returns true, so the command carries the
    // new state. speed_factor follows at once, without waiting for an answer.
    if (ImGui::Checkbox("unseen", &unseen_))
        set_command(unseen_ ? gm_code::unseen_on : gm_code::unseen_off, "");
    ImGui::SameLine();
    ImGui::TextDisabled("(and five times as quick)");
    ImGui::Separator();

    ImGui::TextDisabled("who is here");
    if (ImGui::BeginChild("##present", ImVec2(0.0f, 180.0f), true)) {
        if (players.empty())
            ImGui::TextDisabled("nobody");
        for (const net::player_entry& player : players) {
            // Keyed by the player's id, not by the row: when somebody higher up leaves, an open
            // question stays with its player.
            ImGui::PushID(static_cast<int>(player.id));
            if (confirmed_button("kick", "kick", true, player.name))
                set_command(gm_code::kick, player.name);
            ImGui::SameLine();
            if (confirmed_button("ban", "ban", true, player.name))
                set_command(gm_code::ban, player.name);
            ImGui::SameLine();
            const ui::outside_text name(player.name);
            ImGui::TextUnformatted(name.begin(), name.end());
            ImGui::PopID();
        }
    }
    ImGui::EndChild();

    ImGui::TextDisabled("or by name");
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##typed", typed_name_, sizeof typed_name_);
    // Copied after the field is drawn, so the buttons act on what was typed up to this frame. The
    // buffer holds 47 bytes and the closing zero.
    const std::string typed = typed_name_;
    ImGui::BeginDisabled(typed.empty());
    if (confirmed_button("typed_kick", "kick", false, typed))
        set_command(gm_code::kick, typed);
    ImGui::SameLine();
    if (confirmed_button("typed_ban", "ban", false, typed))
        set_command(gm_code::ban, typed);
    ImGui::SameLine();
    if (ImGui::Button("unban"))
        set_command(gm_code::unban, typed);
    ImGui::EndDisabled();

    ImGui::Separator();
    ImGui::TextDisabled("a level, by its name");
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##level", level_name_, sizeof level_name_);
    // The name is also the question's subject, so editing it after "close it" hides the question.
    const std::string level = level_name_;
    ImGui::BeginDisabled(level.empty());
    if (confirmed_button("close_level", "close it", false, level))
        set_command(gm_code::close_level, level);
    ImGui::SameLine();
    if (ImGui::Button("open it"))
        set_command(gm_code::open_level, level);
    ImGui::EndDisabled();
}

} // namespace vessarine
