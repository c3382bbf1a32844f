/*
 * Draws the party's windows: a pending invitation, the menu for one chosen player, and the member
 * list. The roster and the invitation are only read; a click is left in action, with
 * action_unit_id where a unit is meant, until take_action hands it out. The player menu lives in
 * the menu_ fields from ask_player_menu until clear_player_menu. The member list first works out
 * its layout from the room left above the chat, then draws its rows by hand over invisible
 * buttons.
 */
#include "game/ui/party_panel.h"

#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_window.h"
#include "game/world/character_class.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vessarine {

namespace {

constexpr std::size_t party_size_max = 8;
// Pixels between the two columns.
constexpr float row_gap = 6;

// A class name that does not parse gets grey. Channels are clamped before the conversion, since a
// value over 255 would spill into its neighbour in the packed colour; 0.5 becomes 127.
ImU32 class_colour(const std::string& class_name)
{
    character_class_id id{};
    if (!parse_character_class(class_name, id))
        return IM_COL32(217, 217, 217, 255); // grey 0.85
    const glm::vec3 c = character_class_for(id).colour;
    const auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), 255);
}

bool in_roster(const std::vector<net::party_member>& roster, std::uint32_t unit_id)
{
    return std::any_of(roster.begin(), roster.end(), [&](const net::party_member& m) { return m.unit_id == unit_id; });
}

// The shadow goes first, one pixel right and down, so the text lies over it. There is no wrapping:
// what passes the clip rectangle is cut off.
void text_with_shadow(ImDrawList* list, ImVec2 at, ImU32 colour, int shadow_alpha, const std::string& text,
                      const ImVec4& clip)
{
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    list->AddText(font, size, ImVec2(at.x + 1, at.y + 1), IM_COL32(0, 0, 0, shadow_alpha), text.c_str(),
                  text.c_str() + text.size(), 0.0f, &clip);
    list->AddText(font, size, at, colour, text.c_str(), text.c_str() + text.size(), 0.0f, &clip);
}

} // namespace

// One column is kept while a row can be at least 34 high, counting 4 pixels of gap per row. Five
// members in 200 pixels: 200 / 5 - 4 = 36, one column of 36. Eight: 200 / 8 - 4 = 21, so two
// columns of 4 rows, where 200 / 4 - 4 = 46 is held to 42.
party_list_layout party_layout_for(std::size_t members, float room_for_rows)
{
    party_list_layout out;
    // Returns before the divisions by the number of members and rows.
    if (members == 0)
        return out;
    const float per_member = room_for_rows / static_cast<float>(members) - 4;
    out.two_columns = per_member < 34;
    out.window_width = out.two_columns ? 344.0f : 210.0f;
    // An odd member takes a row alone: five members make three rows.
    out.rows = static_cast<int>(out.two_columns ? (members + 1) / 2 : members);
    const float height = std::floor(room_for_rows / static_cast<float>(out.rows) - 4);
    // The lower limit can make the rows taller than the room, so the caller has to check the
    // total.
    out.row_height = std::clamp(height, 34.0f, 42.0f);
    return out;
}

// Replaces whatever player the menu was open for. Whether that player is already in the party is
// looked up while drawing, as the roster may change while the menu is open.
void party_panel::ask_player_menu(std::uint32_t unit_id, const std::string& name, bool same_side, bool may_party)
{
    menu_open = true;
    menu_unit_id = unit_id;
    menu_name = name;
    menu_same_side = same_side;
    menu_may_party = may_party;
    // A mouse that is nowhere (outside the window) opens the menu mid-screen.
    menu_position = ImGui::IsMousePosValid() ? ImGui::GetIO().MousePos : ImGui::GetMainViewport()->GetCenter();
}

void party_panel::clear_player_menu()
{
    menu_open = false;
    menu_unit_id = 0;
}

// Hands a click out once. action_unit_id and guild_invite_name are not reset, so the caller can
// read them after this call.
party_action party_panel::take_action()
{
    const party_action out = action;
    action = party_action::none;
    return out;
}

void party_panel::draw(const std::vector<net::party_member>& roster, const net::party_invitation& invitation,
                       std::uint32_t own_unit_id)
{
    if (menu_open)
        draw_player_menu(roster);
    if (invitation.pending)
        draw_invitation(invitation);
    draw_members(roster, own_unit_id);
}

void party_panel::draw_invitation(const net::party_invitation& invitation)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(
        ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.28f),
        ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(340, 150));
    if (ui::begin_window("##party_invitation", nullptr,
                         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove)) {
        ImGui::Text("%s asks you into their party.", ui::outside_text(invitation.inviter_name).c_str());
        ImGui::TextDisabled("%.0fs to answer", std::max(0.0f, invitation.seconds_left));
        ImGui::Spacing();
        // The window is 150 high and the buttons 38, so 150 - 38 = 112 less the padding puts them
        // one padding above the bottom edge, however tall the text above is.
        ImGui::SetCursorPosY(112 - ImGui::GetStyle().WindowPadding.y);
        const float width = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) / 2;
        if (ImGui::Button("join", ImVec2(width, 38)))
            action = party_action::join;
        ImGui::SameLine();
        if (ImGui::Button("decline", ImVec2(width, 38)))
            action = party_action::decline;
    }
    ImGui::End();
}

void party_panel::draw_player_menu(const std::vector<net::party_member>& roster)
{
    ImGui::SetNextWindowPos(menu_position, ImGuiCond_Appearing);
    // Equal least and most widths fix the width at 170 while the height follows the contents.
    ImGui::SetNextWindowSizeConstraints(ImVec2(170, 0), ImVec2(170, 1e6f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
    if (ui::begin_window("##player_menu", nullptr, flags)) {
        ImGui::TextUnformatted(ui::outside_text(menu_name).c_str());
        ImGui::Separator();
        const float width = ImGui::GetContentRegionAvail().x;
        // The first reason that holds is shown instead of the button. The roster is looked at on
        // each draw, so the button gives way as soon as the party fills up.
        if (in_roster(roster, menu_unit_id)) {
            ImGui::TextDisabled("already with you");
        } else if (!menu_may_party) {
            ImGui::TextDisabled("not of your side");
        } else if (roster.size() >= party_size_max) {
            ImGui::TextDisabled("your party is full");
        } else if (ImGui::Button("invite to party", ImVec2(width, 0))) {
            action = party_action::invite_to_party;
            // The id must be copied before clear_player_menu, which sets menu_unit_id to 0.
            action_unit_id = menu_unit_id;
            clear_player_menu();
        }
        // Independent of the party choice above: someone already in the party can still be asked
        // into the guild.
        if (can_invite_to_guild && menu_same_side && ImGui::Button("invite to guild", ImVec2(width, 0))) {
            action = party_action::invite_to_guild;
            action_unit_id = menu_unit_id;
            guild_invite_name = menu_name;
            clear_player_menu();
        }
        ImGui::Spacing();
        if (ImGui::Button("cancel", ImVec2(width, 0)))
            clear_player_menu();
    }
    ImGui::End();
}

void party_panel::draw_members(const std::vector<net::party_member>& roster, std::uint32_t own_unit_id)
{
    // Reset first, so that a list not drawn this frame reports 0 and not an old edge.
    drawn_bottom_ = 0;
    if (roster.size() <= 1)
        return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float frame = ImGui::GetFrameHeight();
    // The height that is not rows: title bar, both paddings, the leave button and 8 more. With a
    // font of 14, frame padding 3 and window padding 8 that is 20 + 16 + 20 + 8 = 64.
    const float own_parts = 2 * style.FramePadding.y + ImGui::GetFontSize() + 2 * style.WindowPadding.y + 8 + frame;
    // The room leaves the chat below its whole height; a list that does not fit there
    // even at its tightest takes the chat's room down to the chat's least height.
    const float top = room_.top;
    const float wanted_room = room_.wanted_bottom - top - own_parts;
    const float least_room = room_.least_bottom - top - own_parts;
    // The 4 is the vertical item spacing pushed below and the gap party_layout_for counts; the
    // three must agree or the fit is judged wrongly.
    const auto rows_height = [](const party_list_layout& l) { return static_cast<float>(l.rows) * (l.row_height + 4); };
    party_list_layout layout = party_layout_for(roster.size(), wanted_room);
    // Eight members with 120 pixels wanted: 4 rows at the least height take 4 * 38 = 152, too
    // much. Laid out again for 160 they become 36 high and fill exactly 160; with 140 they stay at
    // 34 and scroll.
    if (rows_height(layout) > wanted_room)
        layout = party_layout_for(roster.size(), least_room);
    // Where even that does not fit (a full party in the smallest window), the rows keep
    // their least height and scroll in the room there is, so that the chat keeps its own.
    const float list_room = std::floor(least_room);
    const bool scrolls = rows_height(layout) > list_room;

    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + 12, viewport->WorkPos.y + top));
    ImGui::SetNextWindowSizeConstraints(ImVec2(layout.window_width, 0), ImVec2(layout.window_width, 1e6f));
    // Pushed before the window begins and popped after it ends, so it holds for the rows and the
    // child alike.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
    if (ui::begin_window("party", nullptr, flags)) {
        // At least one row stays in view. ImGui reads a child height of 0 or less as a request to
        // fill the space left, so a room that small must not reach it.
        if (scrolls)
            ImGui::BeginChild("members", ImVec2(0, std::max(list_room, layout.row_height + 4)));
        // Measured inside the child when there is one, so that the rows leave space for its
        // scrollbar.
        const float available = ImGui::GetContentRegionAvail().x;
        const float row_width = layout.two_columns ? std::floor((available - row_gap) / 2) : available;
        const float row_height = layout.row_height;

        // Stays empty when the own unit is not in the roster; then no member counts as elsewhere.
        std::string own_level;
        for (const net::party_member& m : roster)
            if (m.unit_id == own_unit_id)
                own_level = m.level_name;

        ImDrawList* list = ImGui::GetWindowDrawList();
        ImFont* font = ImGui::GetFont();
        const float font_size = ImGui::GetFontSize();
        int column = 0;
        for (const net::party_member& m : roster) {
            // Here column still tells of the row before: 1 means a left cell was just placed and
            // this one goes beside it. Three members go left, right, then left on the next line.
            if (layout.two_columns && column == 1)
                ImGui::SameLine(0, row_gap);
            column = layout.two_columns ? 1 - column : 0;

            // The rows share one button label, so the unit id is what tells them apart for ImGui.
            ImGui::PushID(static_cast<int>(m.unit_id));
            const ImVec2 lo = ImGui::GetCursorScreenPos();
            const ImVec2 hi(lo.x + row_width, lo.y + row_height);
            // The button takes the row's place in the layout and catches the mouse; the row is
            // then painted over its rectangle, which does not move the cursor.
            if (ImGui::InvisibleButton("##member", ImVec2(row_width, row_height))) {
                action = party_action::aim_at_member;
                action_unit_id = m.unit_id;
            }
            const bool hovered = ImGui::IsItemHovered();
            const bool held = ImGui::IsItemActive();
            if (hovered)
                ImGui::SetTooltip("aim at %s", ui::outside_text(m.name).c_str());

            // An id of 0 means no target and must not match a member.
            const bool targeted = target_unit_id != 0 && m.unit_id == target_unit_id;
            const bool own = m.unit_id == own_unit_id;
            // An unknown level on either side does not count as a difference.
            const bool elsewhere = !own_level.empty() && !m.level_name.empty() && own_level != m.level_name;

            if (targeted) {
                list->AddRectFilled(lo, hi, IM_COL32(120, 88, 34, 150), 5);
                // The corner colours run clockwise from the top left, so the glow fades from the
                // left edge to nothing at 55% of the width.
                list->AddRectFilledMultiColor(lo, ImVec2(lo.x + row_width * 0.55f, hi.y), IM_COL32(250, 222, 150, 70),
                                              IM_COL32(250, 222, 150, 0), IM_COL32(250, 222, 150, 0),
                                              IM_COL32(250, 222, 150, 70));
                list->AddRect(ImVec2(lo.x - 1, lo.y - 1), ImVec2(hi.x + 1, hi.y + 1), ui::light_gold(1), 5, 0, 2.5f);
                list->AddRectFilled(ImVec2(lo.x - 1, lo.y + 4), ImVec2(lo.x + 4, hi.y - 4), ui::light_gold(1), 2);
            } else if (hovered || held) {
                list->AddRectFilled(lo, hi, IM_COL32(250, 222, 150, held ? 40 : 22), 5);
                list->AddRect(lo, hi, ui::bronze(0.9f), 5, 0, 1);
            }

            // Keeps the division valid when the greatest health is 0 or less; the label then shows
            // 1 as the maximum.
            const float max_health = m.max_health > 0 ? m.max_health : 1.0f;
            const float fraction = std::clamp(m.health / max_health, 0.0f, 1.0f);
            const ImU32 bar = IM_COL32(204, 33, 31, 255); // 0.8, 0.13, 0.12
            std::string name = ui::outside_line(m.name, ui::name_characters);
            if (own)
                name += " (you)";
            const ImU32 name_colour = class_colour(m.class_name);

            // Rows of 34 to under 40 have no space for two lines: the name goes on the bar,
            // without health numbers or level name. In a row of 34 the bar runs from 5 to 29, and
            // a font of 14 starts at 10.
            if (row_height < 40) {
                const ImVec2 bar_lo(lo.x + 9, lo.y + 5), bar_hi(hi.x - 9, hi.y - 5);
                ui::draw_meter(list, bar_lo, bar_hi, bar, nullptr, fraction);
                const ImVec2 at(bar_lo.x + 6, (bar_lo.y + bar_hi.y - font_size) / 2);
                const ImVec4 clip(bar_lo.x, bar_lo.y, bar_hi.x - 4, bar_hi.y);
                text_with_shadow(list, at, targeted ? IM_COL32(255, 255, 255, 255) : name_colour, 230, name, clip);
            } else {
                float name_right = hi.x - 9;
                if (elsewhere) {
                    const std::string where = "(" + ui::outside_line(m.level_name, ui::name_characters) + ")";
                    const float small = font_size * 0.82f;
                    const float width = font->CalcTextSizeA(small, 1e6f, 0, where.c_str()).x;
                    list->AddText(font, small, ImVec2(hi.x - 9 - width, lo.y + 4 + 2), ui::faded(1), where.c_str(),
                                  where.c_str() + where.size());
                    // The name is cut off 6 pixels before the level name: a level name 50 wide
                    // ends it 9 + 50 + 6 = 65 from the right edge.
                    name_right -= width + 6;
                }
                const ImVec4 clip(lo.x, lo.y, name_right, hi.y);
                text_with_shadow(list, ImVec2(lo.x + 9, lo.y + 4), name_colour, 220, name, clip);
                char label[64];
                std::snprintf(label, sizeof label, "%.0f / %.0f", m.health, max_health);
                ui::draw_meter(list, ImVec2(lo.x + 9, hi.y - 19), ImVec2(hi.x - 9, hi.y - 5), bar, label, fraction);
            }
            // Painted last so that it dims the whole row, bar and text included; the target keeps
            // its full brightness.
            if (elsewhere && !targeted)
                list->AddRectFilled(lo, hi, IM_COL32(12, 9, 6, 110), 5);
            ImGui::PopID();
        }
        // EndChild is tied to the same condition as BeginChild, whatever that returned. The leave
        // button comes after it and so does not scroll away.
        if (scrolls)
            ImGui::EndChild();
        ImGui::Spacing();
        if (ImGui::Button("leave party", ImVec2(-1, frame)))
            action = party_action::leave_party;
        drawn_bottom_ = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
    }
    ImGui::End();
    ImGui::PopStyleVar();
}

} // namespace vessarine
