/*
 * Draws the guild window and the invitation popup and sends each choice through the connection at
 * the press. The first tab shows the roll, or the founding form while the connection's guild name
 * is empty; the second hands over to draw_election. Guild data is read from the connection in
 * every frame, and the panel keeps only typed text, open questions, the last news and its own
 * measured height. After a press the roll therefore shows whatever the connection holds next, not
 * a guess made here.
 */
#include "game/ui/guild_panel.h"

#include "game/items/traders.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/net/client.h"
#include "game/net/protocol_texts.h"
#include "game/ui/panel_place.h"

#include <imgui.h>

#include <algorithm>

namespace vessarine {

namespace {

const ImVec4 own_gold{1.0f, 0.78f, 0.35f, 1.0f};
const ImVec4 white{1.0f, 1.0f, 1.0f, 1.0f};
const ImVec4 grey{0.55f, 0.55f, 0.55f, 1.0f};
const ImVec4 green{0.55f, 0.9f, 0.55f, 1.0f};
const ImVec4 warning{1.0f, 0.6f, 0.5f, 1.0f};

// The roll's width: an auto-sized window cannot size a scrolling table from its
// contents, and the election tab beside it is as wide.
constexpr float roll_width = 520; // pixels
// ScrollY turns the table into a scrolling region of fixed height, so it must be given an outer
// size; draw_roll passes roll_width by 300.
constexpr ImGuiTableFlags list_flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollY;

} // namespace

void guild_panel::clear_questions()
{
    confirm_leave = false;
    confirm_stand = false;
}

// Questions are cleared on opening as well as on closing. The window itself is handed &open and
// can close without passing through here, so the opening clears what such a closing left behind.
void guild_panel::toggle()
{
    open = !open;
    clear_questions();
}

// Asking for the state the window already has does nothing, so a question being answered is not
// dropped.
void guild_panel::set_open(bool value)
{
    if (value != open)
        toggle();
}

// The flag only asks for the tab; the next draw that shows the window's contents selects it and
// clears the flag.
void guild_panel::open_on_election()
{
    if (!open)
        toggle();
    show_election = true;
}

void guild_panel::draw(net::client& connection, bool at_guild_master, std::int64_t coins,
                       const std::string& player_name)
{
    if (!open)
        return;
    // Centred every frame, not only on opening: the window cannot be moved, and its
    // size settles over its first frames (tabs and tables fit themselves), which would
    // leave a once-centred window off the screen's middle. Raised where it would reach
    // the bar, and no taller than the room above it.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The place must be set before the window begins, when this frame's height is not yet known,
    // so the height measured in the last drawn frame is used. It is 0 the first time and right
    // itself from then on. On a work area of 1920 by 1080 starting at 0, 0 the wanted point is
    // 960, 453.6.
    hud::place_fitted_panel(
        ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.42f),
        drawn_height, 0, viewport->WorkSize.x);
    if (ui::begin_window("Guild", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
        drawn_height = ImGui::GetWindowHeight();
        if (ImGui::BeginTabBar("##guild_and_election")) {
            if (ImGui::BeginTabItem("Guild###guild")) {
                if (!connection.guild().name.empty())
                    draw_roll(connection, player_name);
                else
                    draw_founding(connection, at_guild_master, coins);
                ImGui::EndTabItem();
            }
            const ImGuiTabItemFlags election_flags = show_election ? ImGuiTabItemFlags_SetSelected : 0;
            if (ImGui::BeginTabItem("Warchief###election", nullptr, election_flags)) {
                draw_election(connection, at_guild_master, coins);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        // Cleared after a single frame: with SetSelected passed in every frame, the player could
        // not stay on the guild tab.
        show_election = false;
        if (!news.empty()) {
            ImGui::Separator();
            // A wrap position of 0 breaks lines at the window's content edge, so long news does
            // not stretch the auto-sized window.
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextUnformatted(news.c_str());
            ImGui::PopTextWrapPos();
        }
    }
    ImGui::End();
}

void guild_panel::draw_roll(net::client& connection, const std::string& player_name)
{
    // A copy of its own, so the roll and the counts taken from it agree through the whole frame,
    // whatever the sends below do. In own_rank 2 is the leader, 1 an officer and 0 a plain member.
    const net::guild_info guild = connection.guild();
    const bool leader = guild.own_rank == 2;
    const bool officer = guild.own_rank == 1;
    const int members = static_cast<int>(guild.members.size());
    const int about = static_cast<int>(
        std::count_if(guild.members.begin(), guild.members.end(), [](const net::guild_member& m) { return m.online; }));

    ImGui::TextColored(own_gold, "%s", ui::outside_text(guild.name).c_str());
    ImGui::SameLine();
    ImGui::TextDisabled("-- you are its %s", net::guild_rank_name(guild.own_rank));
    ImGui::TextDisabled("%d members, %d about", members, about);

    const bool acts = leader || officer;
    // The count must agree with the columns set up and filled below: the sixth exists only for
    // those who may act. With a wrong count TableNextColumn would spill cells into the next row.
    if (ImGui::BeginTable("##roll", acts ? 6 : 5, list_flags, ImVec2(roll_width, 300))) {
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("name");
        ImGui::TableSetupColumn("rank");
        ImGui::TableSetupColumn("class");
        ImGui::TableSetupColumn("honour");
        ImGui::TableSetupColumn("");
        if (acts)
            ImGui::TableSetupColumn("");
        ImGui::TableHeadersRow();
        int row = 0;
        for (const net::guild_member& m : guild.members) {
            // Rows go under their index: a name from outside is never an ImGui id.
            ImGui::PushID(row++);
            const bool own = m.name == player_name;
            // Being the player's own row wins over presence, so it stays gold even when marked
            // away.
            const ImVec4 colour = own ? own_gold : (m.online ? white : grey);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextColored(colour, "%s", ui::outside_text(m.name).c_str());
            ImGui::TableNextColumn();
            ImGui::TextColored(colour, "%s", net::guild_rank_name(m.rank));
            ImGui::TableNextColumn();
            ImGui::TextColored(colour, "%s %d", ui::outside_text(m.class_name).c_str(), static_cast<int>(m.level));
            ImGui::TableNextColumn();
            ImGui::TextColored(colour, "%lld", static_cast<long long>(m.honour));
            ImGui::TableNextColumn();
            if (m.online)
                ImGui::TextColored(green, "about");
            else
                ImGui::TextColored(grey, "away");
            if (acts) {
                ImGui::TableNextColumn();
                // A leader may act on everybody but themselves and rank 2, an officer only on rank
                // 0; other rows keep an empty cell. Promoting sends rank 1 and demoting sends 0,
                // so leadership is never handed over by these buttons.
                if (!own && leader && m.rank != 2) {
                    const bool is_officer = m.rank == 1;
                    if (ImGui::SmallButton(is_officer ? "demote" : "promote"))
                        connection.send_guild_promote(m.name, is_officer ? 0 : 1);
                    ImGui::SameLine();
                    if (ImGui::SmallButton("remove"))
                        connection.send_guild_kick(m.name);
                } else if (!own && officer && m.rank == 0) {
                    if (ImGui::SmallButton("remove"))
                        connection.send_guild_kick(m.name);
                }
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }

    if (acts) {
        ImGui::SetNextItemWidth(200);
        ImGui::InputTextWithHint("##asking", "somebody's name", ask_name, sizeof ask_name);
        ImGui::SameLine();
        // An empty name cannot be sent, and the field is emptied after sending, so a second press
        // does not ask the same person again.
        ImGui::BeginDisabled(ask_name[0] == '\0');
        if (ImGui::Button("Ask them in")) {
            connection.send_guild_invite(ask_name);
            ask_name[0] = '\0';
        }
        ImGui::EndDisabled();
    }

    ImGui::Spacing();
    // The first press only sets the flag; the question comes in the next frame, so one click
    // cannot both ask and confirm.
    if (!confirm_leave) {
        if (ImGui::Button("Leave the guild"))
            confirm_leave = true;
        return;
    }
    // The count includes the player. One member gives the "gone" text, even to a leader; a leader
    // among three reads that the guild passes on; an officer or member among three gets the plain
    // question, as does anyone while the list is empty.
    const char* question = "Leave the guild?";
    if (members == 1)
        question = "Leave? With nobody left, the guild is gone.";
    else if (leader && members > 1)
        question = "Leave? The guild passes to its most honoured officer.";
    ImGui::TextColored(warning, "%s", question);
    if (ImGui::Button("Yes, leave")) {
        connection.send_guild_leave();
        confirm_leave = false;
    }
    ImGui::SameLine();
    if (ImGui::Button("Stay"))
        confirm_leave = false;
}

void guild_panel::draw_founding(net::client& connection, bool at_guild_master, std::int64_t coins)
{
    ImGui::TextUnformatted("You are in no guild.");
    ImGui::TextDisabled("Somebody in one can ask you in, or you can found your own.");
    ImGui::Spacing();
    // Away from a guild master the form is not drawn, but a name already typed stays in
    // found_name.
    if (!at_guild_master) {
        ImGui::TextDisabled("Guilds are founded at a guild master.");
        return;
    }
    ImGui::SetNextItemWidth(300);
    ImGui::InputTextWithHint("##founding", "the guild's name", found_name, sizeof found_name);
    // The price itself is enough: 100000 coins enable the button, 99999 do not. The purse is shown
    // below only when coins are lacking; a missing name alone just greys the button.
    const bool short_of_coins = coins < guild_founding_price;
    const std::string label = "Found it -- " + format_thousands(guild_founding_price) + " coins";
    ImGui::BeginDisabled(short_of_coins || found_name[0] == '\0');
    if (ui::button(label.c_str(), ui::button_style::primary, 300)) {
        connection.send_guild_create(found_name);
        found_name[0] = '\0';
    }
    ImGui::EndDisabled();
    if (short_of_coins) {
        ImGui::TextDisabled("You are carrying %s.", format_thousands(coins).c_str());
        ImGui::TextDisabled("A guild is founded by a company: save for it together.");
    }
}

// An empty inviter name means that nobody is asking. The popup gets no close flag, and neither
// answer hides it here: it goes once the connection no longer holds the invitation.
void guild_panel::draw_invitation(net::client& connection)
{
    const net::guild_invitation invitation = connection.guild_invitation();
    if (invitation.inviter_name.empty())
        return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(
        ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.25f),
        ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (ui::begin_window("A guild asks", nullptr,
                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
        ImGui::Text("%s asks you to join", ui::outside_text(invitation.inviter_name).c_str());
        ImGui::TextColored(own_gold, "%s", ui::outside_text(invitation.guild_name).c_str());
        if (ui::button("Join", ui::button_style::primary, 110))
            connection.send_guild_answer(true);
        ImGui::SameLine();
        if (ui::button("No thanks", ui::button_style::secondary, 110))
            connection.send_guild_answer(false);
    }
    ImGui::End();
}

} // namespace vessarine
