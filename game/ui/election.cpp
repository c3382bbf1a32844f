/*
 * Draws the election tab from copies of the connection's state: the side's leader, the time to
 * election day, the candidates with their vote buttons, and the offer to stand. While it is drawn,
 * draw_election asks the server for news every few seconds. The buttons only send; a vote or a
 * candidacy shows once the connection reports it, and last_election_ask is set far back so that
 * the next frame asks at once. confirm_stand carries the two-step candidacy from frame to frame.
 */
#include "game/ui/election.h"

#include "game/items/traders.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_widgets.h"
#include "game/net/client.h"
#include "game/ui/guild_panel.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

namespace vessarine {

namespace {

const ImVec4 election_own_gold{1.0f, 0.78f, 0.35f, 1.0f};
const ImVec4 election_white{1.0f, 1.0f, 1.0f, 1.0f};
const ImVec4 election_green{0.55f, 0.9f, 0.55f, 1.0f};
const ImVec4 election_grey{0.55f, 0.55f, 0.55f, 1.0f};
const ImVec4 election_warning{1.0f, 0.6f, 0.5f, 1.0f};

constexpr float section_width = 520; // pixels

// Takes finished text, not a format: the percent signs that formatted has already resolved would
// be read a second time by ImGui::TextDisabled. The disabled colour is therefore pushed by hand.
void wrapped_disabled(const std::string& text)
{
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + section_width);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

// The result is cut at 511 characters. The arguments go through C varargs, so each must match its
// specifier and a std::string has to be passed as c_str().
template <class... Args>
std::string formatted(const char* format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

std::string format_duration(double seconds)
{
    // Rounding up comes before the choice of unit, so 3590 seconds are 60 minutes and read "1 h 0
    // min", never "60 min".
    const long long m = seconds > 0 ? static_cast<long long>(std::ceil(seconds / 60)) : 1;
    char text[64];
    if (m < 1440) {
        const long long h = m / 60, r = m % 60;
        if (h == 0)
            std::snprintf(text, sizeof text, "%lld min", r < 1 ? 1 : r);
        else
            std::snprintf(text, sizeof text, "%lld h %lld min", h, r);
    } else {
        const long long days = m / 1440;
        // The hours are what is left after whole days, rounded down: 3300 minutes are 55 hours,
        // less 48 for two days, which reads "2 days 7 h".
        std::snprintf(text, sizeof text, "%lld %s %lld h", days, days == 1 ? "day" : "days", m / 60 - days * 24);
    }
    return text;
}

// Runs once per frame while the tab is shown. at_guild_master and coins come from the caller and
// decide which buttons are offered; the rest is read from the connection.
void guild_panel::draw_election(net::client& connection, bool at_guild_master, std::int64_t coins)
{
    const double now = ImGui::GetTime();
    if (now - last_election_ask > election_ask_seconds) {
        last_election_ask = now;
        connection.send_election_ask();
    }
    // An empty item that holds the content at least 520 pixels wide, however short the texts are.
    ImGui::Dummy(ImVec2(section_width, 0));

    const net::warchief_state leaders = connection.warchiefs();
    const net::election_info election = connection.election();
    const std::string& own_side = connection.own_character().side;
    // Any side other than "smorcs" reads as humans, an empty one included.
    const char* side_word = own_side == "smorcs" ? "smorcs" : "humans";

    const net::warchief* leader = nullptr;
    for (const net::warchief& w : leaders.leaders)
        if (w.side == own_side) {
            leader = &w;
            break;
        }
    // No entry for the side and an entry with an empty name both mean that the seat is vacant.
    if (leader != nullptr && !leader->name.empty()) {
        // Names chosen by others go in as an argument of "%s", so a percent sign in one stays
        // plain text.
        ImGui::TextColored(election_own_gold, "%s", ui::outside_text(leader->name).c_str());
        ImGui::SameLine();
        if (!leader->guild.empty())
            ImGui::TextDisabled("of %s is %s of the %s", ui::outside_text(leader->guild).c_str(), warchief_title,
                                side_word);
        else
            ImGui::TextDisabled("is %s of the %s", warchief_title, side_word);
        if (leader->in_world)
            ImGui::TextColored(election_green, "In the world now: the whole side is the stronger for it.");
        else
            ImGui::TextColored(election_grey, "Not in the world just now.");
    } else {
        ImGui::Text("The %s have no %s.", side_word, warchief_title);
    }

    wrapped_disabled(formatted("While a %s is in the world, everybody of their side deals %d%% more, has %d%% more "
                               "health, and earns %d%% more honour. In the Combat Zone the %s has %s the health. "
                               "Each has a statue in Dorazid.",
                               warchief_title, 5, 5, 10, warchief_title, "twice"));
    ImGui::Separator();

    // Without the received test, a state not yet filled in could pass for election day, as zero
    // seconds left counts as the day itself.
    const bool election_day = leaders.received && leaders.seconds_to_election_day <= 0;
    if (leaders.received) {
        if (leaders.seconds_to_election_day > 0) {
            ImGui::Text("Election day is in %s.", format_duration(leaders.seconds_to_election_day).c_str());
        } else {
            ImGui::TextColored(election_own_gold, "Today is election day.");
            ImGui::SameLine();
            ImGui::TextDisabled("Voting closes in %s.", format_duration(leaders.seconds_to_voting_close).c_str());
        }
    } else {
        ImGui::TextDisabled("Waiting to hear when the election is.");
    }
    wrapped_disabled(formatted("A %s sits for %d days, and the last of them is election day: a whole day, by the "
                               "server's clock, in which the next is chosen.",
                               warchief_title, static_cast<int>(leaders.term_days)));
    ImGui::Spacing();

    // All four must hold for the Vote buttons to appear: the day, the place, the right to vote,
    // and no vote given yet, which voted_for tells by being 0.
    const bool may_vote_now = election_day && at_guild_master && election.may_vote && election.voted_for == 0;
    // An empty list has two meanings: before the first answer the question is still open, after it
    // nobody stands.
    if (election.candidates.empty()) {
        ImGui::TextDisabled(election.received ? "Nobody stands yet." : "Asking who stands...");
    } else if (ImGui::BeginTable("##standing", 5,
                                 ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollY,
                                 ImVec2(section_width, 200))) {
        // Keeps the header row in view while the candidates scroll under it.
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("standing", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("guild", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("class");
        ImGui::TableSetupColumn("votes");
        ImGui::TableSetupColumn("");
        ImGui::TableHeadersRow();
        for (const net::election_candidate& c : election.candidates) {
            // The Vote buttons share one label, so each row needs its own ImGui id. The mask keeps
            // the low 31 bits, which fit a non-negative int.
            ImGui::PushID(static_cast<int>(c.id & 0x7fffffff));
            const bool chosen = election.voted_for != 0 && c.id == election.voted_for;
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextColored(chosen ? election_own_gold : election_white, "%s", ui::outside_text(c.name).c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(ui::outside_text(c.guild).c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%s %d", ui::outside_text(c.class_name).c_str(), static_cast<int>(c.level));
            ImGui::TableNextColumn();
            ImGui::Text("%u", static_cast<unsigned>(c.votes));
            ImGui::TableNextColumn();
            if (chosen) {
                ImGui::TextColored(election_own_gold, "your vote");
            } else if (may_vote_now && ImGui::SmallButton("Vote")) {
                connection.send_election_vote(c.id);
                // ImGui's clock starts at 0, so the gap is then at least 1000 seconds, well over
                // the 3 that are waited for.
                last_election_ask = -1000; // ask again on the next frame
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }

    if (election.received) {
        // The order matters: a vote already given hides the requirements, and those come before
        // any hint on where and when to vote.
        if (election.voted_for != 0)
            ImGui::TextDisabled("Your vote is given. One for each account, in each election.");
        else if (!election.may_vote)
            ImGui::TextDisabled("A vote takes level %d and %lld honour.", vote_level,
                                static_cast<long long>(vote_honour));
        else if (election_day && at_guild_master && !election.candidates.empty())
            ImGui::TextColored(election_own_gold, "You have a vote: one, and it cannot be taken back.");
        else if (election_day)
            ImGui::TextColored(election_own_gold, "You have a vote. Give it at a guild master.");
        else
            ImGui::TextDisabled("You have a vote. It is given on election day, at a guild master.");
    }

    ImGui::Spacing();
    const net::guild_info guild = connection.guild();
    // Rank 2 is the one treated as the guild's leader; an empty guild name means no guild.
    const bool guild_leader = !guild.name.empty() && guild.own_rank == 2;
    const std::string price = format_thousands(standing_price);
    // Goes from the most settled state to the least: already standing, not a leader, not at a
    // guild master, asked to confirm, and last the offer itself. Only the first that fits is
    // drawn.
    if (election.standing) {
        ImGui::TextColored(election_own_gold, "You stand for %s.", warchief_title);
    } else if (!guild_leader) {
        ImGui::TextDisabled("Only the leader of a guild may stand, for %s coins.", price.c_str());
    } else if (!at_guild_master) {
        ImGui::TextDisabled("As a guild's leader you may stand, at a guild master, for %s coins.", price.c_str());
    } else if (confirm_stand) {
        ImGui::TextColored(election_warning, "Stand? The %s coins are not given back, win or lose.", price.c_str());
        if (ImGui::Button("Yes, stand")) {
            connection.send_election_stand();
            confirm_stand = false;
            last_election_ask = -1000;
        }
        ImGui::SameLine();
        if (ImGui::Button("Not now"))
            confirm_stand = false;
    } else {
        const bool short_of_coins = coins < standing_price;
        const std::string label = std::string("Stand for ") + warchief_title + " -- " + price + " coins";
        ImGui::BeginDisabled(short_of_coins);
        // This press only turns on the question, which takes the button's place from the next
        // frame; the request itself is sent by "Yes, stand".
        if (ui::button(label.c_str(), ui::button_style::primary, 360))
            confirm_stand = true;
        // Needed for each BeginDisabled, even one called with false.
        ImGui::EndDisabled();
        if (short_of_coins)
            ImGui::TextDisabled("You are carrying %s.", format_thousands(coins).c_str());
    }
}

} // namespace vessarine
